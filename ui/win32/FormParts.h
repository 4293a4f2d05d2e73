#pragma once
// What the window's files share: the IDs its messages and commands are known by, the
// text conversions its file names and menus need, the field's menu hook.

#include <windows.h>

#include <optional>
#include <string>

#include "ui/ContextMenu.h"

namespace frametick::ui::win32 {

// Files named at start, read once the message loop runs and the window shows.
inline constexpr UINT kOpenFilesMessage = WM_APP + 1;
// The command of Shift+F10 and the menu key, which open the context menu.
inline constexpr int kMenuKeyId = 0x7200;
// The fields' hook that sends their right-click to the window.
inline constexpr UINT_PTR kFieldMenuSubclass = 1;

// Between UTF-8 and the system's UTF-16 (DropsAndDialogs.cpp).
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
// The name the photo reader opens a UTF-8 path by (DropsAndDialogs.cpp).
std::string openableName(const std::string& utf8Path);

// The menu item a command ID stands for (MenuAndClipboard.cpp).
std::optional<MenuCommand> menuCommandOf(int id);
// Sends a field's right-click and menu key to the window (MenuAndClipboard.cpp).
LRESULT CALLBACK fieldMenuProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR form);

}  // namespace frametick::ui::win32
