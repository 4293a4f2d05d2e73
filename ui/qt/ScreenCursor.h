#pragma once
// The program-wide mouse pointer: one shape over every window of the program until
// it is set back to the default.

namespace frametick::ui::qt {

enum class ScreenCursor { Default, HandPoint };

void setScreenCursor(ScreenCursor cursor);
ScreenCursor screenCursor();

}  // namespace frametick::ui::qt
