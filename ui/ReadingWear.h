#pragma once
// The wear sentence for the count field's tooltip. The window keeps a field a reading
// left alone, so the product name and the count shown may come from two bodies: the
// sentence is made only when the same reading wrote both.

#include <cstdint>
#include <string>
#include <string_view>

#include "camera/ConnectView.h"
#include "camera/FieldTable.h"
#include "wear/Wear.h"

namespace frametick::ui {

class ReadingWear {
public:
    // A reading begins.
    void start() { ++reading_; }

    // A field the reading wrote; true when it is one the sentence is made from.
    bool take(Field field, std::string_view text) {
        if (field == kProductNameField) {
            productName_.assign(text);
            productNameReading_ = reading_;
        } else if (field == kShutterCountField) {
            count_.assign(text);
            countReading_ = reading_;
        } else {
            return false;
        }
        return true;
    }

    // Empty unless one reading wrote both and the body is in the table.
    std::string sentence() const { return wear::wearSentence(wear()); }
    // No rating unless one reading wrote both.
    wear::Wear wear() const {
        if (productNameReading_ == kNone || productNameReading_ != countReading_) return {};
        return wear::wearOfReading(productName_, count_);
    }

private:
    static constexpr Field kProductNameField = Field::Edit1;
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    std::uint64_t reading_ = 0;
    std::string productName_;
    std::string count_;
    std::uint64_t productNameReading_ = kNone;
    std::uint64_t countReading_ = kNone;
};

}  // namespace frametick::ui
