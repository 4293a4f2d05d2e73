#pragma once
// The wear sentence for the count field's tooltip, from what one reading wrote: the
// product name and the count of the same body. A field a reading left alone still
// shows the last body's text, so it counts for nothing here.

#include <optional>
#include <string>
#include <string_view>

#include "camera/ConnectView.h"
#include "camera/FieldTable.h"
#include "wear/Wear.h"

namespace frametick::ui {

class ReadingWear {
public:
    // A reading begins: nothing of it is known yet.
    void start() {
        productName_.reset();
        count_.reset();
    }

    // A field the reading wrote; true when it is one the sentence is made from.
    bool take(Field field, std::string_view text) {
        if (field == kProductNameField) productName_ = std::string(text);
        else if (field == kShutterCountField) count_ = std::string(text);
        else return false;
        return true;
    }

    // Empty while the reading lacks either, or the body is not in the table.
    std::string sentence() const {
        if (!productName_ || !count_) return {};
        return wear::wearSentence(wear::wearOfReading(*productName_, *count_));
    }

private:
    static constexpr Field kProductNameField = Field::Edit1;
    std::optional<std::string> productName_;
    std::optional<std::string> count_;
};

}  // namespace frametick::ui
