#pragma once
// The seam to the window beyond what a camera reading writes: the count field's
// tooltip, which says where the number came from and how worn the body is, and the
// line under the fields that says the same without a hover.

#include <string_view>

#include "camera/ConnectView.h"
#include "ui/CountMeaning.h"

namespace frametick::ui {

class WindowView : public ConnectView {
public:
    // The origin sentence of the count field's tooltip, in the same 8-bit text as the
    // fields; empty when the field shows no count of a reading.
    virtual void setCountOrigin(std::string_view text) = 0;
    // The wear sentence that follows it ("Wear: 32.1% of 150,000 rated (source: maker)");
    // empty when nothing is claimed.
    virtual void setCountWear(std::string_view text) = 0;
    // The line under the fields; an empty meaning (not shown) empties it.
    virtual void setCountMeaning(const CountMeaning& meaning) = 0;
};

}  // namespace frametick::ui
