#pragma once
// The program's and the camera's 8-bit texts, as Qt shows them.

#include <QString>
#include <string_view>

#include "camera/AnsiText.h"

namespace frametick::ui::qt {

inline QString fromAnsi(std::string_view text) { return QString::fromStdU16String(ansiToUtf16(text)); }

}  // namespace frametick::ui::qt
