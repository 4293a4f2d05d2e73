// The context menu with its shortcuts, a field's own items above it, and Copy
// Reading's text on the clipboard.
#include "Main.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ComponentIds.h"
#include "FormParts.h"
#include "camera/AnsiText.h"

namespace frametick::ui::win32 {
namespace {

// The context menu's command IDs: its items in the description's order, the keys
// that open it, and a field's own two items above them.
constexpr int kFirstMenuId = 0x7100;
constexpr int kFieldCopyId = 0x7201;
constexpr int kFieldSelectAllId = 0x7202;
constexpr int kClipboardTries = 10;  // another program may hold the clipboard for a moment

int menuIdOf(MenuCommand command) {
    for (std::size_t i = 0; i < kContextMenu.size(); ++i)
        if (kContextMenu[i].command == command) return kFirstMenuId + static_cast<int>(i);
    return kFirstMenuId;
}

// "Open Photos…\tCtrl+O": the caption, then the shortcut as menus write it.
std::wstring menuText(const MenuItem& item) {
    return fromUtf8(std::string(item.caption)) + L"\t" + fromUtf8(item.shortcut.text());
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

}  // namespace

std::optional<MenuCommand> menuCommandOf(int id) {
    const int index = id - kFirstMenuId;
    if (index < 0 || index >= static_cast<int>(kContextMenu.size())) return std::nullopt;
    return kContextMenu[static_cast<std::size_t>(index)].command;
}

// A field's right-click and menu key go to the window, which shows the field's own
// items (Copy, Select All) above its menu.
LRESULT CALLBACK fieldMenuProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR form) {
    if (message == WM_CONTEXTMENU) return SendMessageW(reinterpret_cast<HWND>(form), WM_CONTEXTMENU, wParam, lParam);
    if (message == WM_NCDESTROY) RemoveWindowSubclass(field, fieldMenuProc, kFieldMenuSubclass);
    return DefSubclassProc(field, message, wParam, lParam);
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

// An item that cannot act does nothing, from the menu or by its shortcut.
void TForm1::CopyReadingClick() {
    if (!sharing_ || !isEnabled(menuItem(MenuCommand::CopyReading), menuState())) return;
    if (!putOnClipboard(handle_, clipboardText(sharing_->plainText(shown())))) {
        setStatus(menu_text::kClipboardFailed);
        return;
    }
    setStatus(menu_text::kReadingCopied);
}

}  // namespace frametick::ui::win32
