#pragma once
// The seam to the window beyond what a camera reading writes: the count field's
// tooltip, which says where the number came from.

#include <string_view>

#include "camera/ConnectView.h"

namespace frametick::ui {

class WindowView : public ConnectView {
public:
    // The origin sentence of the count field's tooltip, in the same 8-bit text as the
    // fields; empty when the field shows no count of a reading.
    virtual void setCountOrigin(std::string_view text) = 0;
};

}  // namespace frametick::ui
