#include "Main.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ComponentIds.h"
#include "ResourceIds.h"
#include "camera/AnsiText.h"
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
// Files named at start, read once the message loop runs and the window shows.
constexpr UINT kOpenFilesMessage = WM_APP + 1;
constexpr int kTooltipWidth = 400;  // designed pixels; a tooltip breaks its lines at '\n' only when it has a width

// The context menu's command IDs: its items in the description's order, the keys
// that open it, and a field's own two items above them.
constexpr int kFirstMenuId = 0x7100;
constexpr int kMenuKeyId = 0x7200;
constexpr int kFieldCopyId = 0x7201;
constexpr int kFieldSelectAllId = 0x7202;
constexpr UINT_PTR kFieldMenuSubclass = 1;
// Room for the names Open Photos returns, in UTF-16 units: the dialog's own limit.
constexpr DWORD kChosenFilesBuffer = 1 << 16;
constexpr int kClipboardTries = 10;  // another program may hold the clipboard for a moment

std::optional<MenuCommand> menuCommandOf(int id) {
    const int index = id - kFirstMenuId;
    if (index < 0 || index >= static_cast<int>(kContextMenu.size())) return std::nullopt;
    return kContextMenu[static_cast<std::size_t>(index)].command;
}

int menuIdOf(MenuCommand command) {
    for (std::size_t i = 0; i < kContextMenu.size(); ++i)
        if (kContextMenu[i].command == command) return kFirstMenuId + static_cast<int>(i);
    return kFirstMenuId;
}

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

// A path as the system gave it, in UTF-8 for the reader.
std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring fromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// The text in the ANSI code page; nullopt when a character is not in it.
std::optional<std::string> toAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, &lossy);
    if (size <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, &lossy);
    return out;
}

// The photo reader opens files through the C runtime, which takes names in the ANSI
// code page: a name with a character outside it is opened by its short (8.3) name.
std::string openableName(const std::string& utf8Path) {
    const std::wstring path = fromUtf8(utf8Path);
    if (auto ansi = toAnsi(path)) return *ansi;
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring shortPath(size, L'\0');
        const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), size);
        shortPath.resize(length < size ? length : 0);
        if (auto ansi = toAnsi(shortPath); ansi && !ansi->empty()) return *ansi;
    }
    return utf8Path;  // the reader cannot open it, and says so
}

// "Open Photos…\tCtrl+O": the caption, then the shortcut as menus write it.
std::wstring menuText(const MenuItem& item) {
    return fromUtf8(std::string(item.caption)) + L"\t" + fromUtf8(item.shortcut.text());
}

// A common dialog's filter: pairs of a name and its patterns, each ended by '\0',
// the list by one more. The dialog matches names whatever their case.
std::wstring photoFilter() {
    std::wstring patterns;
    for (const auto extension : menu_text::kPhotoExtensions) {
        if (!patterns.empty()) patterns += L';';
        patterns += L"*." + fromUtf8(std::string(extension));
    }
    std::wstring filter = fromUtf8(std::string(menu_text::kPhotoTypesName));
    filter += L'\0' + patterns + L'\0';
    filter += fromUtf8(std::string(menu_text::kAllFilesName)) + L'\0' + L"*.*" + L'\0';
    return filter;
}

std::wstring reportFilter() {
    std::wstring filter = fromUtf8(std::string(menu_text::kReportTypeName));
    filter += L'\0' + (L"*." + fromUtf8(std::string(menu_text::kReportExtension))) + L'\0';
    return filter;
}

// A folder of the user's (Documents, Pictures); empty when the system has none.
std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) folder = path;
    CoTaskMemFree(path);
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? folder : std::wstring();
}

// What Open Photos returns: one full path, or a folder followed by the names chosen
// in it, each ended by '\0', the list by one more.
std::vector<std::string> chosenFiles(const std::vector<wchar_t>& buffer) {
    std::vector<std::wstring> parts;
    for (const wchar_t* at = buffer.data(); *at; at += parts.back().size() + 1) parts.emplace_back(at);
    std::vector<std::string> paths;
    if (parts.size() == 1) {
        paths.push_back(toUtf8(parts.front()));
        return paths;
    }
    std::wstring folder = parts.empty() ? std::wstring() : parts.front();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(toUtf8(folder + parts[i]));
    return paths;
}

// Clipboard text ends its lines with CR LF, as Windows' programs paste it.
std::wstring clipboardText(const std::string& utf8) {
    std::string text;
    text.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
        text += c;
    }
    return fromUtf8(text);
}

bool putOnClipboard(HWND owner, const std::wstring& text) {
    bool opened = false;
    for (int i = 0; i < kClipboardTries && !(opened = OpenClipboard(owner) != FALSE); ++i) Sleep(20);
    if (!opened) return false;
    bool placed = false;
    if (EmptyClipboard()) {
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* target = GlobalLock(memory)) {
                std::memcpy(target, text.c_str(), bytes);
                GlobalUnlock(memory);
                // The clipboard owns the memory once it takes it.
                placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            }
            if (!placed) GlobalFree(memory);
        }
    }
    CloseClipboard();
    return placed;
}

bool isField(HWND window) {
    for (const auto& c : kComponents)
        if (c.kind == Kind::Edit && GetDlgCtrlID(window) == *componentId(c.name) && GetParent(window) &&
            GetDlgCtrlID(GetParent(window)) == *componentId(c.parent))
            return true;
    return false;
}

// A field's right-click and menu key go to the window, which shows the field's own
// items (Copy, Select All) above its menu.
LRESULT CALLBACK fieldMenuProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR form) {
    if (message == WM_CONTEXTMENU) return SendMessageW(reinterpret_cast<HWND>(form), WM_CONTEXTMENU, wParam, lParam);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(field, fieldMenuProc, kFieldMenuSubclass);
    return DefSubclassProc(field, message, wParam, lParam);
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

// The menu's shortcuts, and Shift+F10 and the menu key, which open the menu: taken
// before the focused control sees them, so they work wherever the focus is. Ctrl+C
// is not among them: the fields copy a selection with it.
void TForm1::createAccelerators() {
    std::vector<ACCEL> keys;
    for (const auto& item : kContextMenu) {
        const BYTE modifiers = FVIRTKEY | FCONTROL | (item.shortcut.shift ? FSHIFT : 0);
        keys.push_back({modifiers, static_cast<WORD>(item.shortcut.key), static_cast<WORD>(menuIdOf(item.command))});
    }
    keys.push_back({FVIRTKEY | FSHIFT, VK_F10, kMenuKeyId});
    keys.push_back({FVIRTKEY, VK_APPS, kMenuKeyId});
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    if (!accelerators_) throw std::runtime_error("The window's shortcuts could not be created");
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

// Under the fields: a thin bar of the wear and the two lines that say what the count
// means, empty until a reading shows a count. Neither is a tab stop. In the style the
// bar is gold on the fields' colour; in the default look, the system's.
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
    if (const auto* style = vcl::StyleManager::active()) {
        SetWindowTheme(meaningBar_, L"", L"");  // the colours below are ignored under a theme
        SendMessageW(meaningBar_, PBM_SETBARCOLOR, 0, static_cast<LPARAM>((*style)[vcl::StyleColour::Gold]));
        SendMessageW(meaningBar_, PBM_SETBKCOLOR, 0, static_cast<LPARAM>((*style)[vcl::StyleColour::Field]));
    }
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
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        const bool isLink = reinterpret_cast<HWND>(lParam) == component("Label10");
        if (auto answer = vcl::styled::controlColour(message, reinterpret_cast<HDC>(wParam), isLink)) return *answer;
        break;
    }
    case WM_DRAWITEM:
        vcl::styled::drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_ERASEBKGND:
        if (vcl::styled::eraseBackground(handle_, reinterpret_cast<HDC>(wParam))) return TRUE;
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

// Dropped, chosen in Open Photos or named at start, alike.
void TForm1::readFiles(const std::vector<std::string>& paths) { readings_.dropFiles(paths); }

void TForm1::runMenuCommand(MenuCommand command) {
    switch (command) {
    case MenuCommand::OpenPhotos: OpenPhotosClick(); break;
    case MenuCommand::CopyReading: CopyReadingClick(); break;
    case MenuCommand::SaveReport: SaveReportClick(); break;
    }
}

// At the point clicked, or (from the keyboard: -1) under the focused control. A
// field's menu has the field's own Copy and Select All first.
void TForm1::showContextMenu(HWND target, LPARAM screenPoint) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    const bool onField = target && isField(target);
    if (onField) {
        DWORD start = 0, end = 0;
        SendMessageW(target, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        AppendMenuW(menu, MF_STRING | (start != end ? 0 : MF_GRAYED), kFieldCopyId, L"Copy\tCtrl+C");
        AppendMenuW(menu, MF_STRING | (GetWindowTextLengthW(target) > 0 ? 0 : MF_GRAYED), kFieldSelectAllId,
                    L"Select All");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    const MenuState state = menuState();
    for (const auto& item : kContextMenu)
        AppendMenuW(menu, MF_STRING | (isEnabled(item, state) ? MF_ENABLED : MF_GRAYED), menuIdOf(item.command),
                    menuText(item).c_str());

    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (screenPoint == -1) {
        RECT rect{};
        GetWindowRect(target && IsChild(handle_, target) ? target : handle_, &rect);
        at = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, handle_, nullptr));
    DestroyMenu(menu);
    if (chosen == kFieldCopyId) {
        SendMessageW(target, WM_COPY, 0, 0);
    } else if (chosen == kFieldSelectAllId) {
        SendMessageW(target, EM_SETSEL, 0, -1);
    } else if (const auto command = menuCommandOf(static_cast<int>(chosen))) {
        runMenuCommand(*command);
    }
}

void TForm1::OpenPhotosClick() {
    const std::wstring filter = photoFilter();
    const std::wstring title = fromUtf8(std::string(menu_text::kOpenTitle));
    const std::wstring pictures = knownFolder(FOLDERID_Pictures);
    std::vector<wchar_t> chosen(kChosenFilesBuffer, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = kChosenFilesBuffer;
    dialog.lpstrInitialDir = pictures.empty() ? nullptr : pictures.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return;  // cancelled
    chosen.back() = L'\0';
    readFiles(chosenFiles(chosen));
}

// An item that cannot act does nothing, from the menu or by its shortcut.
void TForm1::CopyReadingClick() {
    if (!sharing_ || !isEnabled(menuItem(MenuCommand::CopyReading), menuState())) return;
    if (!putOnClipboard(handle_, clipboardText(sharing_->plainText(shown())))) {
        setStatus(menu_text::kClipboardFailed);
        return;
    }
    setStatus(menu_text::kReadingCopied);
}

void TForm1::SaveReportClick() {
    if (!sharing_ || !isEnabled(menuItem(MenuCommand::SaveReport), menuState())) return;
    const std::wstring proposed = fromUtf8(sharing_->proposedReportName(shown()));
    const std::wstring filter = reportFilter();
    const std::wstring title = fromUtf8(std::string(menu_text::kSaveTitle));
    const std::wstring extension = fromUtf8(std::string(menu_text::kReportExtension));
    const std::wstring documents = knownFolder(FOLDERID_Documents);
    std::vector<wchar_t> chosen(MAX_PATH * 4, L'\0');
    proposed.copy(chosen.data(), std::min(proposed.size(), chosen.size() - 1));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = documents.empty() ? nullptr : documents.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) return;  // cancelled
    chosen.back() = L'\0';
    const std::wstring path = chosen.data();
    const std::string error = sharing_->saveReport(shown(), toUtf8(path));
    if (!error.empty()) {
        setStatus(utf8ToAnsiReplacing(menu_text::reportNotSaved(error)));
        return;
    }
    const std::wstring name = dialog.nFileOffset < path.size() ? path.substr(dialog.nFileOffset) : path;
    setStatus(utf8ToAnsiReplacing(menu_text::reportSaved(toUtf8(name))));
    const auto answer = vcl::messageDialog(menu_text::kOpenReportQuestion, vcl::DialogType::Confirmation,
                                           {vcl::DialogButton::Yes, vcl::DialogButton::No});
    if (answer == vcl::DialogButton::Yes) ShellExecuteW(handle_, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::openFiles(std::vector<std::string> paths) {
    filesToOpen_ = std::move(paths);
    if (!filesToOpen_.empty()) PostMessageW(handle_, kOpenFilesMessage, 0, 0);
}

// The paths go to the reading in the order the drop lists them; the drop's memory is
// given back whatever the reading does.
void TForm1::dropFiles(HDROP drop) {
    std::vector<std::string> paths;
    try {
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
            const UINT copied = DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(copied);
            if (!path.empty()) paths.push_back(toUtf8(path));
        }
    } catch (...) {
        DragFinish(drop);
        throw;
    }
    DragFinish(drop);
    readFiles(paths);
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
