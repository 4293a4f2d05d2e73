#include "Screen.h"

#include <windows.h>

namespace frametick::vcl {
namespace {

HCURSOR systemCursor(Cursor cursor) {
    return LoadCursorW(nullptr, cursor == crHandPoint ? IDC_HAND : IDC_ARROW);
}

}  // namespace

void Screen::setCursor(Cursor cursor) {
    cursor_ = cursor;
    if (cursor == crDefault) {
        // Back to whatever the window under the pointer shows, as if the pointer had just moved there.
        POINT at{};
        GetCursorPos(&at);
        HWND under = WindowFromPoint(at);
        if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId()) {
            const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
            SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
            return;
        }
    }
    SetCursor(systemCursor(cursor));
}

bool Screen::applyCursor() {
    if (cursor_ == crDefault) return false;
    SetCursor(systemCursor(cursor_));
    return true;
}

}  // namespace frametick::vcl
