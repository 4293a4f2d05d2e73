#pragma once
// The wear sentence for the count field's tooltip, from what one reading wrote: the
// product name and the count of the same body. A field a reading left alone still
// shows the last body's text, so it counts for nothing here.

#include <string>
#include <string_view>

#include "camera/ConnectView.h"
#include "camera/FieldTable.h"
#include "wear/Wear.h"

namespace frametick::ui {

class ReadingWear {
public:
    // A reading begins: nothing of it is known yet.
    void start() { *this = ReadingWear(); }

    // A field the reading wrote; true when it is one the sentence is made from.
    bool take(Field field, std::string_view text) {
        if (field == kProductNameField) {
            productName_.assign(text);
            haveProductName_ = true;
        } else if (field == kShutterCountField) {
            count_.assign(text);
            haveCount_ = true;
        } else {
            return false;
        }
        return true;
    }

    // Empty while the reading lacks either, or the body is not in the table.
    std::string sentence() const {
        if (!haveProductName_ || !haveCount_) return {};
        return wear::wearSentence(wear::wearOfReading(productName_, count_));
    }

private:
    static constexpr Field kProductNameField = Field::Edit1;
    // Plain strings with flags: GCC 12 warns falsely of optional strings here.
    std::string productName_;
    std::string count_;
    bool haveProductName_ = false;
    bool haveCount_ = false;
};

}  // namespace frametick::ui
