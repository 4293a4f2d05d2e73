// The window itself: its creation from the description, its messages, the count's
// tooltip and the line under the fields, the link and the buttons.
#include "Main.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComponentIds.h"
#include "FormParts.h"
#include "ResourceIds.h"
#include "camera/FieldTable.h"
#include "camera/PlatformBackend.h"
#include "ui/AboutMessage.h"
#include "ui/CountTooltip.h"
#include "ui/ShownText.h"
#include "vcl/MessageDialog.h"
#include "vcl/Screen.h"
#include "vcl/Style.h"
#include "vcl/Styled.h"
#include "vcl/Text.h"

namespace frametick::ui::win32 {
namespace {

constexpr wchar_t kGroupClassName[] = L"TGroupBox";
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;  // single border, Close only
constexpr char kMainIcon[] = "MAINICON";
constexpr char kOpenVerb[] = "Open";
constexpr int kTooltipWidth = 400;  // designed pixels; a tooltip breaks its lines at '\n' only when it has a width

HMENU idMenu(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

std::size_t indexOf(std::string_view name) {
    for (std::size_t i = 0; i < kComponents.size(); ++i)
        if (kComponents[i].name == name) return i;
    throw std::logic_error("no component " + std::string(name));
}

// The address is carried among the program's resources; empty when it is not there.
std::string webAddressResource() {
    char buffer[512]{};
    const int length = LoadStringA(GetModuleHandleW(nullptr), FRAMETICK_IDS_WEB_ADDRESS, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string captionOf(const Component& c) {
    return c.captionIsWebAddress ? webAddressResource() : std::string(c.caption);
}

// Tab stops first, in tab order; the rest after them, in the order they are declared.
// Windows walks the tab order in this creation (z-) order.
std::vector<const Component*> childrenInTabOrder(std::string_view parent) {
    std::vector<const Component*> children;
    for (const auto& c : kComponents)
        if (c.parent == parent) children.push_back(&c);
    std::stable_sort(children.begin(), children.end(), [](const Component* a, const Component* b) {
        const int ka = a->tabOrder < 0 ? INT32_MAX : a->tabOrder;
        const int kb = b->tabOrder < 0 ? INT32_MAX : b->tabOrder;
        return ka < kb;
    });
    return children;
}

HFONT createFont(const Font& font, int dpi) {
    const std::wstring face = vcl::widen(font.face);
    return CreateFontW(MulDiv(font.height, dpi, kDesignDpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
}

void registerClasses() {
    static const bool registered = [] {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = DefWindowProcW;  // replaced per window, see TForm1::TForm1
        form.hInstance = instance;
        form.hIcon = LoadIconA(instance, kMainIcon);
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        form.lpszClassName = kFormClassName;
        WNDCLASSEXW group = form;
        group.hIcon = nullptr;
        group.lpszClassName = kGroupClassName;
        return RegisterClassExW(&form) != 0 && RegisterClassExW(&group) != 0;
    }();
    if (!registered) throw std::runtime_error("The window classes could not be registered");
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

TForm1::TForm1() : readings_(*this, openableName) {
    registerClasses();
    dpi_ = screenDpi();
    formFont_ = createFont(kFormFont, dpi_);
    linkFont_ = createFont(kLinkFont, dpi_);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    statusFont_ = CreateFontIndirectW(&metrics.lfStatusFont);

    RECT frame{0, 0, scale(kMainWindow.clientWidth), scale(kMainWindow.clientHeight)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, 0);
    const std::wstring caption = vcl::widen(kMainWindow.caption);
    // Where Windows puts a new window; the designed size.
    handle_ = CreateWindowExW(0, kFormClassName, caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!handle_) throw std::runtime_error("The main window could not be created");
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::formProc));
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_), FALSE);
    createComponents();
    // Files dropped anywhere on the window come as WM_DROPFILES.
    DragAcceptFiles(handle_, TRUE);
}

TForm1::~TForm1() {
    if (handle_ && IsWindow(handle_)) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
    DeleteObject(formFont_);
    DeleteObject(linkFont_);
    DeleteObject(statusFont_);
}

int TForm1::scale(int designed) const { return scaleToDpi(designed, dpi_); }

HFONT TForm1::fontFor(const Component& component) const {
    if (component.kind == Kind::StatusBar) return statusFont_;
    return component.font == &kLinkFont ? linkFont_ : formFont_;
}

void TForm1::createComponents() {
    // The window's own children first, so the group exists before its children.
    for (const auto* c : childrenInTabOrder("")) windows_[indexOf(c->name)] = createComponent(*c, handle_);
    HWND group = component(kGroup);
    for (const auto* c : childrenInTabOrder(kGroup)) windows_[indexOf(c->name)] = createComponent(*c, group);
    // The first control in tab order has the focus when the window opens.
    for (const auto* c : childrenInTabOrder(kGroup))
        if (c->tabOrder >= 0) {
            SetFocus(component(c->name));
            break;
        }
    createMeaningLine();
    createCountTooltip();
    createGroupTooltip();
    createAccelerators();
    for (const auto& c : kComponents)
        if (c.kind == Kind::Edit)
            SetWindowSubclass(component(c.name), fieldMenuProc, kFieldMenuSubclass, reinterpret_cast<DWORD_PTR>(handle_));
}

// The group box's tooltip says how photos are read without a camera; it shares the
// count field's tooltip control, the one tooltip window the form owns.
void TForm1::createGroupTooltip() {
    HWND group = component(kGroup);
    std::wstring text = fromUtf8(std::string(menu_text::kGroupTooltip));
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(group);
    tool.uId = reinterpret_cast<UINT_PTR>(group);
    tool.lpszText = text.data();
    SendMessageW(countTooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The count field's tooltip, in this one place: one tool, the field itself, whose
// text follows what readings write.
void TForm1::createCountTooltip() {
    countTooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (!countTooltip_) throw std::runtime_error("The count field's tooltip could not be created");
    HWND count = component("Edit4");
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(count);
    tool.uId = reinterpret_cast<UINT_PTR>(count);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(countTooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(countTooltip_, TTM_SETMAXTIPWIDTH, 0, scale(kTooltipWidth));
}

void TForm1::showCountTooltip() {
    std::wstring text = vcl::widen(countTooltip(countOrigin_, countWear_));
    HWND count = component("Edit4");
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(count);
    tool.uId = reinterpret_cast<UINT_PTR>(count);
    tool.lpszText = text.data();
    SendMessageW(countTooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Under the fields: a thin bar of the wear and the lines that say what the count
// means, empty until a reading shows a count. Neither is a tab stop. The bar paints
// itself in the style (Painting.cpp); in the default look it is the system's.
void TForm1::createMeaningLine() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto create = [&](const wchar_t* className, DWORD style, const Rect& r, int id) {
        HWND window = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, scale(r.left), scale(r.top),
                                      scale(r.width), scale(r.height), handle_, idMenu(id), instance, nullptr);
        if (!window) throw std::runtime_error("The window's line under the fields could not be created");
        return window;
    };
    meaningBar_ = create(PROGRESS_CLASSW, PBS_SMOOTH, kMeaningBar, kMeaningBarId);
    SendMessageW(meaningBar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(kBarFull));
    if (vcl::StyleManager::active()) SetWindowSubclass(meaningBar_, &TForm1::meaningBarProc, 0, 0);
    meaningText_ = create(L"STATIC", SS_LEFT | SS_NOPREFIX, kMeaningText, kMeaningTextId);
    SendMessageW(meaningText_, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_), FALSE);
    vcl::styled::attach(meaningText_, vcl::styled::ControlKind::Plain);
}

void TForm1::setCountMeaning(const CountMeaning& meaning) {
    SendMessageW(meaningBar_, PBM_SETPOS, static_cast<WPARAM>(meaning.barFill()), 0);
    // A static control breaks its lines at CR LF.
    std::string text;
    for (char c : meaning.text()) {
        if (c == '\n') text += '\r';
        text += c;
    }
    SetWindowTextW(meaningText_, vcl::widen(text).c_str());
}

HWND TForm1::createComponent(const Component& c, HWND parent) {
    const int id = *componentId(c.name);
    const std::wstring text = vcl::widen(captionOf(c));
    const DWORD tabStop = c.tabOrder >= 0 && c.kind != Kind::GroupBox ? WS_TABSTOP : 0;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    int width = scale(c.rect.width);
    int height = scale(c.rect.height);
    const auto create = [&](DWORD exStyle, const wchar_t* className, DWORD style) {
        HWND window = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | tabStop | style,
                                      scale(c.rect.left), scale(c.rect.top), width, height, parent, idMenu(id),
                                      instance, nullptr);
        if (!window) throw std::runtime_error("The window's " + std::string(c.name) + " could not be created");
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(c)), FALSE);
        return window;
    };

    switch (c.kind) {
    case Kind::Label: {
        // Labels size themselves to their caption.
        HDC dc = GetDC(parent);
        HGDIOBJ old = SelectObject(dc, fontFor(c));
        RECT extent{};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(parent, dc);
        width = extent.right;
        height = extent.bottom;
        HWND label = create(0, L"STATIC", SS_LEFT | SS_NOPREFIX | (c.captionIsWebAddress ? SS_NOTIFY : 0));
        if (c.captionIsWebAddress)
            SetWindowSubclass(label, &TForm1::linkProc, 0, reinterpret_cast<DWORD_PTR>(this));
        else
            vcl::styled::attach(label, vcl::styled::ControlKind::Plain);
        return label;
    }
    case Kind::Edit: {
        HWND edit = create(WS_EX_CLIENTEDGE, L"EDIT", ES_LEFT | ES_AUTOHSCROLL | (c.readOnly ? ES_READONLY : 0));
        vcl::styled::attach(edit, vcl::styled::ControlKind::Edit);
        return edit;
    }
    case Kind::Button: {
        HWND button = create(0, L"BUTTON", vcl::styled::buttonsOwnerDrawn() ? BS_OWNERDRAW : BS_PUSHBUTTON);
        vcl::styled::attach(button, vcl::styled::ControlKind::Plain);
        return button;
    }
    case Kind::GroupBox: {
        HWND group = create(WS_EX_CONTROLPARENT, kGroupClassName, WS_CLIPCHILDREN);
        SetWindowLongPtrW(group, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::groupProc));
        SendMessageW(group, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(c)), FALSE);  // now that it keeps it
        return group;
    }
    case Kind::StatusBar: {
        // Docked along the bottom; no size grip, since the window cannot be resized.
        HWND bar = create(0, STATUSCLASSNAMEW, CCS_BOTTOM);
        int edge = scale(kMainWindow.statusPanelWidth);
        SendMessageW(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&edge));
        SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
        vcl::styled::attach(bar, vcl::styled::ControlKind::StatusBar);
        return bar;
    }
    }
    throw std::logic_error("unknown component kind");
}

HWND TForm1::component(std::string_view name) const { return windows_[indexOf(name)]; }

LRESULT CALLBACK TForm1::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    try {
        if (form) return form->onMessage(message, wParam, lParam);
    } catch (...) {
        vcl::application().handleException();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TForm1::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto painted = paintInStyle(message, wParam, lParam)) return *painted;
    switch (message) {
    case WM_COMMAND:
        // A menu item or a shortcut: no control sent it.
        if (lParam == 0) {
            const auto id = static_cast<int>(LOWORD(wParam));
            if (const auto command = menuCommandOf(id)) {
                runMenuCommand(*command);
                return 0;
            }
            if (id == kMenuKeyId) {
                showContextMenu(GetFocus(), -1);
                return 0;
            }
        }
        if (HIWORD(wParam) == BN_CLICKED) {
            const auto id = static_cast<int>(LOWORD(wParam));
            if (id == componentId("Button1")) Button1Click();
            if (id == componentId("Button2")) Button2Click();
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (vcl::Screen::applyCursor()) return TRUE;
        break;
    case WM_DROPFILES:
        dropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CONTEXTMENU:
        // The title bar keeps the system's menu.
        if (reinterpret_cast<HWND>(wParam) == handle_ && lParam != -1 &&
            DefWindowProcW(handle_, WM_NCHITTEST, 0, lParam) != HTCLIENT)
            break;
        showContextMenu(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
    case WM_NOTIFY: {
        // The status bar answers a right-click with a notification, not WM_CONTEXTMENU.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == component("StatusBar1") && header->code == NM_RCLICK) {
            const DWORD at = GetMessagePos();
            showContextMenu(header->hwndFrom, static_cast<LPARAM>(at));
            return TRUE;
        }
        break;
    }
    case kOpenFilesMessage: {
        const std::vector<std::string> paths = std::move(filesToOpen_);
        filesToOpen_.clear();
        readFiles(paths);
        return 0;
    }
    case WM_SIZE:
        // The status bar keeps itself docked along the bottom edge.
        SendMessageW(component("StatusBar1"), WM_SIZE, 0, 0);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::linkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR form) {
    try {
        return reinterpret_cast<TForm1*>(form)->onLinkMessage(window, message, wParam, lParam);
    } catch (...) {
        vcl::application().handleException();
        return 0;
    }
}

LRESULT TForm1::onLinkMessage(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        if (vcl::Screen::applyCursor()) return TRUE;
        break;
    case WM_MOUSEMOVE:
        if (!linkTracked_) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, link, 0};
            linkTracked_ = TrackMouseEvent(&track) != FALSE;
            Label10MouseEnter();
        }
        break;
    case WM_MOUSELEAVE:
        linkTracked_ = false;
        Label10MouseLeave();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A left press holds the mouse, so the release counts wherever it happens.
        SetCapture(link);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == link) ReleaseCapture();
        Label10MouseUp();
        return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Label10MouseUp();
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(link, &TForm1::linkProc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(link, message, wParam, lParam);
}

void TForm1::Button1Click() {
    auto backend = makeBackend_ ? makeBackend_() : makePlatformBackend(PlatformOptions{});
    if (!backend) throw std::runtime_error("This system has no camera SDK");
    readings_.connect(*backend);
}

void TForm1::setCountOrigin(std::string_view text) {
    countOrigin_.assign(text);
    showCountTooltip();
}

void TForm1::setCountWear(std::string_view text) {
    countWear_.assign(text);
    showCountTooltip();
}

void TForm1::Button2Click() { vcl::showMessage(aboutMessage()); }

void TForm1::Label10MouseUp() {
    const std::string address = webAddressResource();
    ShellExecuteA(handle_, kOpenVerb, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::Label10MouseEnter() { vcl::Screen::setCursor(vcl::crHandPoint); }

void TForm1::Label10MouseLeave() { vcl::Screen::setCursor(vcl::crDefault); }

void TForm1::setStatus(std::string_view text) {
    HWND bar = component("StatusBar1");
    const std::wstring wide = vcl::widen(text);
    SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    // The reading runs inside the click: paint now, so that every stage is seen.
    UpdateWindow(bar);
}

void TForm1::setField(Field field, std::string_view text) {
    for (const auto& c : kComponents)
        if (c.field == field) SetWindowTextW(component(c.name), withoutControls(vcl::widen(text)).c_str());
}

void TForm1::setConnectEnabled(bool enabled) {
    EnableWindow(component("Button1"), enabled ? TRUE : FALSE);
}

}  // namespace frametick::ui::win32
