#pragma once
// The program-wide mouse cursor, as the VCL's screen object keeps it: while it is
// not crDefault, every window of the program shows it instead of its own.

namespace frametick::vcl {

using Cursor = int;
inline constexpr Cursor crDefault = 0;
inline constexpr Cursor crHandPoint = -21;

class Screen {
public:
    static Cursor cursor() { return cursor_; }
    static void setCursor(Cursor cursor);
    // For WM_SETCURSOR: true when the program-wide cursor was shown.
    static bool applyCursor();

private:
    static inline Cursor cursor_ = crDefault;
};

}  // namespace frametick::vcl
