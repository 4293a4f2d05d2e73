// The window painted in the style: the controls' colours, the owner-drawn buttons,
// the background and the group box, which paints itself in either look.
#include "Main.h"

#include <commctrl.h>

#include <optional>

#include "vcl/Application.h"
#include "vcl/Screen.h"
#include "vcl/Styled.h"

namespace frametick::ui::win32 {

std::optional<LRESULT> TForm1::paintInStyle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        const bool isLink = reinterpret_cast<HWND>(lParam) == component("Label10");
        return vcl::styled::controlColour(message, reinterpret_cast<HDC>(wParam), isLink);
    }
    case WM_DRAWITEM:
        vcl::styled::drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_ERASEBKGND:
        if (vcl::styled::eraseBackground(handle_, reinterpret_cast<HDC>(wParam))) return TRUE;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}
LRESULT CALLBACK TForm1::groupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            const int length = GetWindowTextLengthW(window);
            std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
            GetWindowTextW(window, caption.data(), length + 1);
            caption.resize(static_cast<std::size_t>(length));
            vcl::styled::paintGroupBox(window, dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)),
                                       caption);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return TRUE;  // WM_PAINT fills it
        case WM_SETFONT:
            SetPropW(window, L"FrametickFont", reinterpret_cast<HANDLE>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(GetPropW(window, L"FrametickFont"));
        case WM_NCDESTROY:
            RemovePropW(window, L"FrametickFont");
            break;
        case WM_SETCURSOR:
            if (vcl::Screen::applyCursor()) return TRUE;
            break;
        // What the group's controls tell their parent is the window's business.
        case WM_COMMAND:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_DRAWITEM:
            return SendMessageW(GetParent(window), message, wParam, lParam);
        default:
            break;
        }
    } catch (...) {
        vcl::application().handleException();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The wear's bar in the style: the fields' colour inside a gold edge, filled with gold
// as far as the bar's position; the progress control keeps the position.
LRESULT CALLBACK TForm1::meaningBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(bar, &paint);
        RECT whole{};
        GetClientRect(bar, &whole);
        FillRect(dc, &whole, vcl::styled::brush(vcl::StyleColour::Field));
        FrameRect(dc, &whole, vcl::styled::brush(vcl::StyleColour::Gold));
        const auto position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
        const auto full = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
        RECT filled = whole;
        InflateRect(&filled, -1, -1);
        if (full > 0) filled.right = filled.left + MulDiv(filled.right - filled.left, position, full);
        if (filled.right > filled.left) FillRect(dc, &filled, vcl::styled::brush(vcl::StyleColour::Gold));
        EndPaint(bar, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;  // WM_PAINT fills it
    case WM_NCDESTROY:
        RemoveWindowSubclass(bar, &TForm1::meaningBarProc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(bar, message, wParam, lParam);
}

}  // namespace frametick::ui::win32
