/*
 * Builds a modal message window by hand and runs its own message loop until a button is chosen.
 * messageDialog measures the text, derives the window and control positions from it, creates the
 * controls and then pumps messages. A DialogState on its stack links it to dialogProc: the pointer
 * is handed over at creation, the procedure writes `chosen`, and the loop watches that field. The
 * window therefore has to be destroyed before messageDialog returns. Colours, cursor and button
 * drawing are passed on to Styled and Screen.
 */
#include "MessageDialog.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "Screen.h"
#include "Styled.h"
#include "Text.h"
#include "ui/AppTexts.h"

namespace frametick::vcl {
namespace {

constexpr wchar_t kClassName[] = L"TMessageForm";
// Button i has the ID 0x100 + i, which keeps clear of IDOK and IDCANCEL, the IDs that
// IsDialogMessageW generates itself.
constexpr int kFirstButtonId = 0x100;

// Layout at 96 dpi, scaled to the screen.
constexpr int kMargin = 16;
constexpr int kGap = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kIconSize = 32;

std::string_view buttonCaption(DialogButton button) {
    switch (button) {
    case DialogButton::OK: return "OK";
    case DialogButton::Close: return "Close";
    case DialogButton::Yes: return "Yes";
    case DialogButton::No: return "No";
    }
    return "OK";
}

bool offers(const std::vector<DialogButton>& buttons, DialogButton button) {
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

struct DialogState {
    std::vector<DialogButton> buttons;
    DialogButton cancel;  // what closing the dialog otherwise chooses
    // Empty while the dialog is open; setting it is what ends the modal loop.
    std::optional<DialogButton> chosen;
    HFONT font = nullptr;
};

int dpi() {
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return value;
}

LRESULT CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    try {
        switch (message) {
        case WM_NCCREATE:
            // Stores the DialogState passed to CreateWindowExW. Messages that arrive before this
            // one find a null pointer, which is why the handlers test `state`. DefWindowProcW then
            // returns TRUE, without which the creation would fail.
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
            break;
        case WM_COMMAND:
            if (state && HIWORD(wParam) == BN_CLICKED) {
                const int id = LOWORD(wParam);
                // Escape arrives here as IDCANCEL, with a zero high word that equals BN_CLICKED. A
                // click on a button carries its own ID, so 0x101 selects buttons[1].
                if (id == IDCANCEL) state->chosen = state->cancel;
                if (id == IDOK) state->chosen = state->buttons.front();
                if (id >= kFirstButtonId && id < kFirstButtonId + static_cast<int>(state->buttons.size()))
                    state->chosen = state->buttons[static_cast<std::size_t>(id - kFirstButtonId)];
                return 0;
            }
            break;
        case DM_GETDEFID:
            // IsDialogMessageW asks for this to learn what Enter should press. Owner-drawn buttons
            // cannot carry BS_DEFPUSHBUTTON, so the first button is named here explicitly.
            return MAKELRESULT(kFirstButtonId, DC_HASDEFID);
        case WM_CLOSE:
            if (state) state->chosen = state->cancel;
            // Returning without DefWindowProcW keeps the window alive; messageDialog destroys it
            // once its loop has seen the choice.
            return 0;
        case WM_SETCURSOR:
            if (Screen::applyCursor()) return TRUE;
            break;
        case WM_ERASEBKGND:
            if (styled::eraseBackground(window, reinterpret_cast<HDC>(wParam))) return TRUE;
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (auto answer = styled::controlColour(message, reinterpret_cast<HDC>(wParam), false)) return *answer;
            break;
        case WM_DRAWITEM:
            styled::drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        default:
            break;
        }
    } catch (...) {
        // C++ exceptions must not unwind through the system code that calls a window procedure, so
        // they are shown here and go no further.
        application().handleException();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerClass() {
    // The static initialiser runs the registration once, as registering the same class name again
    // would fail. A failed registration shows up later as a failed CreateWindowExW.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = dialogProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

DialogButton messageDialog(std::string_view text, DialogType type, std::initializer_list<DialogButton> buttons) {
    registerClass();
    DialogState state;
    state.buttons.assign(buttons.begin(), buttons.end());
    if (state.buttons.empty()) state.buttons.push_back(DialogButton::OK);
    // {Yes, No} gives No, {Yes, Close} gives Close and {OK} gives OK. The list is non-empty by
    // now, so back() is valid.
    state.cancel = offers(state.buttons, DialogButton::Close) ? DialogButton::Close
                   : offers(state.buttons, DialogButton::No)  ? DialogButton::No
                                                               : state.buttons.back();

    const int screenDpi = dpi();
    // MulDiv rounds to the nearest: at 144 dpi the button width of 75 becomes 113 and the gap of
    // 12 becomes 18.
    const auto scale = [screenDpi](int designed) { return MulDiv(designed, screenDpi, 96); };

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    state.font = CreateFontIndirectW(&metrics.lfMessageFont);

    // The text wraps at half the screen's width, as the VCL's dialogs do.
    const std::wstring message = widen(text);
    RECT textRect{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, state.font);
    // DT_CALCRECT only measures, changing textRect to the size the text needs, so the dialog's
    // font has to be selected first. An empty message is measured as one space to leave a line's
    // height.
    DrawTextW(dc, message.empty() ? L" " : message.c_str(), -1, &textRect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);

    const bool withIcon = type != DialogType::Custom;
    const int iconSpace = withIcon ? scale(kIconSize) + scale(kGap) : 0;
    const int buttonCount = static_cast<int>(state.buttons.size());
    // With two buttons at 96 dpi this is 2 * 75 + 6 = 156. With an icon and text 200 wide the
    // content is max(32 + 12 + 200, 156) = 244, and two margins of 16 make the client area 276
    // wide.
    const int buttonsWidth = buttonCount * scale(kButtonWidth) + (buttonCount - 1) * scale(kGap / 2);
    const int contentWidth = std::max<int>(iconSpace + textRect.right, buttonsWidth);
    const int contentHeight = std::max<int>(withIcon ? scale(kIconSize) : 0, textRect.bottom);
    RECT window{0, 0, contentWidth + 2 * scale(kMargin),
                contentHeight + scale(kGap) + scale(kButtonHeight) + 2 * scale(kMargin)};
    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
    // Turns the client size into the outer size by adding the caption and frame; left and top go
    // negative, so the size is taken as differences.
    AdjustWindowRectEx(&window, kStyle, FALSE, kExStyle);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;

    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;

    const std::wstring caption =
        widen(type == DialogType::Error ? std::string(ui::kStyleErrorCaption) : application().title());
    HWND owner = application().mainWindow();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Created without WS_VISIBLE so that the controls are in place before anything is shown.
    HWND dialog = CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle, left, top, width, height, owner,
                                  nullptr, instance, &state);
    if (!dialog) {
        DeleteObject(state.font);
        throw std::runtime_error("The message dialog could not be created");
    }
    const auto setFont = [&state](HWND control) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    };

    const int margin = scale(kMargin);
    if (withIcon) {
        HWND icon = CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin,
                                    scale(kIconSize), scale(kIconSize), dialog,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDialogIconId)), instance, nullptr);
        const auto* iconName = type == DialogType::Error ? IDI_ERROR : IDI_QUESTION;
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
    }
    HWND label = CreateWindowExW(0, L"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 margin + iconSpace, margin, textRect.right, textRect.bottom, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDialogTextId)), instance, nullptr);
    setFont(label);

    // Centres the row in the content: with the figures above, 16 + (244 - 156) / 2 = 60, and the
    // second button starts at 60 + 75 + 6 = 141.
    int buttonLeft = margin + (contentWidth - buttonsWidth) / 2;
    const int buttonTop = margin + contentHeight + scale(kGap);
    HWND firstButton = nullptr;
    for (int i = 0; i < buttonCount; ++i) {
        DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // BS_OWNERDRAW cannot be combined with the push-button styles, so the whole style is
        // replaced. It makes the buttons send WM_DRAWITEM to dialogProc.
        if (styled::buttonsOwnerDrawn()) buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
        HWND button = CreateWindowExW(0, L"BUTTON", widen(buttonCaption(state.buttons[static_cast<std::size_t>(i)])).c_str(),
                                      buttonStyle, buttonLeft, buttonTop, scale(kButtonWidth), scale(kButtonHeight),
                                      dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + i)),
                                      instance, nullptr);
        setFont(button);
        styled::attach(button, styled::ControlKind::Plain);
        if (!firstButton) firstButton = button;
        buttonLeft += scale(kButtonWidth) + scale(kGap / 2);
    }

    // Modal: the owner takes no input until the dialog is done.
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetFocus(firstButton);
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    while (!state.chosen) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // Handles Tab, Enter and Escape, and has already processed what it accepts, so such a
        // message must not be dispatched again.
        if (IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner is enabled before the dialog goes: if it were still disabled, Windows would
    // activate some other window, possibly another program's.
    if (owner) EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    // Controls only borrow a font set with WM_SETFONT, so it is deleted after they have gone with
    // the dialog.
    DeleteObject(state.font);
    if (owner) SetActiveWindow(owner);
    // The loop above has swallowed the WM_QUIT, so it is posted again for the outer message loop,
    // which would otherwise keep running.
    if (quit) PostQuitMessage(quitCode);
    return state.chosen.value_or(state.cancel);
}

void showMessage(std::string_view text) { messageDialog(text, DialogType::Custom, {DialogButton::OK}); }

}  // namespace frametick::vcl
