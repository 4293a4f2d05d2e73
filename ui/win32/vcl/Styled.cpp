/*
 * Paints windows and controls in the colours of the active style, and stands aside when there is
 * none. controlColour, eraseBackground and drawButton answer messages that a parent window
 * receives, while attach puts controlProc in front of a control's own procedure to paint what the
 * parent cannot reach: edit frames and the status bar. The helpers for those two dereference
 * style() without testing it, so controlProc checks it first. paintGroupBox draws both looks
 * itself.
 */
#include "Styled.h"

#include <commctrl.h>

#include <array>
#include <string>

#include "Application.h"
#include "Screen.h"

namespace frametick::vcl::styled {
namespace {

const Style* style() { return StyleManager::active(); }

// The stock DC_BRUSH takes its colour from the DC, so no brush has to be created or deleted. The
// colour stays set on the DC afterwards.
void fillRect(HDC dc, const RECT& rect, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void frameRect(HDC dc, const RECT& rect, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A read-only edit's frame: a gold line around the field colour.
void paintEditFrame(HWND edit) {
    HDC dc = GetWindowDC(edit);
    RECT rect{};
    GetWindowRect(edit, &rect);
    // A window DC has its origin at the window's outer corner, so the screen rectangle is moved to
    // (0, 0). The two frames then cover the two outermost pixel rings.
    OffsetRect(&rect, -rect.left, -rect.top);
    frameRect(dc, rect, (*style())[StyleColour::Gold]);
    InflateRect(&rect, -1, -1);
    frameRect(dc, rect, (*style())[StyleColour::Field]);
    ReleaseDC(edit, dc);
}

void paintStatusBar(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    RECT client{};
    GetClientRect(bar, &client);
    fillRect(dc, client, (*style())[StyleColour::StatusBar]);
    RECT edge = client;
    edge.bottom = edge.top + 1;
    fillRect(dc, edge, (*style())[StyleColour::Gold]);

    RECT part{};
    // Part 0 is the only one drawn, with a divider along its right edge.
    SendMessageW(bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    // One extra character makes room for the terminator that SB_GETTEXTW writes; the resize drops
    // it again.
    std::wstring text(length + 1u, L'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);

    RECT divider{part.right, part.top + 2, part.right + 1, part.bottom - 2};
    fillRect(dc, divider, (*style())[StyleColour::Gold]);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, (*style())[StyleColour::Text]);
    RECT textRect = part;
    textRect.left += 4;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    EndPaint(bar, &paint);
}

LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    const auto kind = static_cast<ControlKind>(data);
    try {
        switch (message) {
        case WM_SETCURSOR:
            if (Screen::applyCursor()) return TRUE;
            break;
        case WM_NCPAINT:
            if (kind == ControlKind::Edit && style()) {
                // The default painting goes first, because it would otherwise cover the styled
                // frame.
                DefSubclassProc(window, message, wParam, lParam);
                paintEditFrame(window);
                return 0;
            }
            break;
        case WM_PAINT:
            if (kind == ControlKind::StatusBar && style()) {
                paintStatusBar(window);
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // paintStatusBar fills the whole client area, so claiming the erase is done avoids a
            // flash of the default background.
            if (kind == ControlKind::StatusBar && style()) return TRUE;
            break;
        case WM_NCDESTROY:
            // A subclass must be taken off before its window is gone; the procedure and ID 0 are
            // the pair that attach used. DefSubclassProc still passes the message on.
            RemoveWindowSubclass(window, controlProc, 0);
            break;
        default:
            break;
        }
        return DefSubclassProc(window, message, wParam, lParam);
    } catch (...) {
        application().handleException();
        return 0;
    }
}

}  // namespace

// Creates a brush on the first request while a style is active and keeps it, so a handle returned
// from a WM_CTLCOLOR* answer stays valid and callers must not delete it. With no style and nothing
// kept yet, the result is null.
HBRUSH brush(StyleColour colour) {
    static std::array<HBRUSH, kStyleColourNames.size()> brushes{};
    auto& slot = brushes[static_cast<std::size_t>(colour)];
    if (!slot && style()) slot = CreateSolidBrush((*style())[colour]);
    return slot;
}

// nullopt tells the caller to leave the message to default handling. The background colour set on
// the DC matches the returned brush, because text is drawn on its own background box, which would
// otherwise show as a patch.
std::optional<LRESULT> controlColour(UINT message, HDC dc, bool isLink) {
    if (!style()) return std::nullopt;
    switch (message) {
    case WM_CTLCOLOREDIT:
        SetTextColor(dc, (*style())[StyleColour::Text]);
        SetBkColor(dc, (*style())[StyleColour::Field]);
        return reinterpret_cast<LRESULT>(brush(StyleColour::Field));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
        SetTextColor(dc, (*style())[isLink ? StyleColour::Link : StyleColour::Text]);
        SetBkColor(dc, (*style())[StyleColour::Window]);
        return reinterpret_cast<LRESULT>(brush(StyleColour::Window));
    default:
        return std::nullopt;
    }
}

bool eraseBackground(HWND window, HDC dc) {
    if (!style()) return false;
    RECT rect{};
    GetClientRect(window, &rect);
    FillRect(dc, &rect, brush(StyleColour::Window));
    return true;
}

bool buttonsOwnerDrawn() { return style() != nullptr; }

void drawButton(const DRAWITEMSTRUCT& item) {
    if (!style()) return;
    const Style& s = *style();
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;

    // RoundRect leaves the corners untouched, so they get the window colour first. This also has
    // to precede SetDCBrushColor below, since fillRect changes the same DC brush colour.
    fillRect(dc, rect, s[StyleColour::Window]);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCPenColor(dc, disabled ? s[StyleColour::DisabledText] : s[StyleColour::Gold]);
    SetDCBrushColor(dc, pressed ? s[StyleColour::ButtonHot] : s[StyleColour::Button]);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 6, 6);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    // Holds 63 characters and the terminator; a longer caption is cut.
    wchar_t caption[64]{};
    GetWindowTextW(item.hwndItem, caption, 64);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? s[StyleColour::DisabledText] : s[StyleColour::ButtonText]);
    RECT textRect = rect;
    if (pressed) OffsetRect(&textRect, 1, 1);
    DrawTextW(dc, caption, -1, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // Windows sets ODS_NOFOCUSRECT while keyboard focus cues are hidden.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        InflateRect(&rect, -3, -3);
        SetTextColor(dc, s[StyleColour::Gold]);
        DrawFocusRect(dc, &rect);
    }
}

void paintGroupBox(HWND box, HDC dc, HFONT font, std::wstring_view caption) {
    const Style* s = style();
    RECT client{};
    GetClientRect(box, &client);
    FillRect(dc, &client, s ? brush(StyleColour::Window) : GetSysColorBrush(COLOR_BTNFACE));

    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.data(), static_cast<int>(caption.size()), &extent);

    RECT frame = client;
    // Lowering the top edge by half the text height runs the line through the middle of the
    // caption: with a height of 16 it lies at 8.
    frame.top += metrics.tmHeight / 2;
    if (s) {
        frameRect(dc, frame, (*s)[StyleColour::Gold]);
    } else {
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }
    if (!caption.empty()) {
        const int inset = MulDiv(8, GetDeviceCaps(dc, LOGPIXELSX), 96);  // as designed at 96 dpi
        // Blanks the frame line behind the caption, with two spare pixels on either side. At 96
        // dpi a caption 50 wide gets a gap from 8 to 62 and its text starts at 10; at 144 dpi the
        // inset is 12.
        RECT textRect{inset, 0, inset + extent.cx + 4, metrics.tmHeight};
        FillRect(dc, &textRect, s ? brush(StyleColour::Window) : GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, s ? (*s)[StyleColour::Text] : GetSysColor(COLOR_WINDOWTEXT));
        textRect.left += 2;
        DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &textRect, DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

void attach(HWND control, ControlKind kind) {
    // The kind travels as the subclass's reference data. Attaching again with the same procedure
    // and ID replaces that value instead of stacking a second subclass.
    SetWindowSubclass(control, controlProc, 0, static_cast<DWORD_PTR>(kind));
}

}  // namespace frametick::vcl::styled
