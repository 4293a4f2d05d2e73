#pragma once
// How the controls look under the active style; each function does nothing and
// answers false/nullopt when the system's default look is in use.

#include <windows.h>

#include <optional>
#include <string_view>

#include "Style.h"

namespace frametick::vcl::styled {

HBRUSH brush(StyleColour colour);

// Answers a WM_CTLCOLOR* message sent to a parent about `control`.
std::optional<LRESULT> controlColour(UINT message, HDC dc, bool isLink);
bool eraseBackground(HWND window, HDC dc);
// Buttons are owner-drawn while a style is active.
bool buttonsOwnerDrawn();
void drawButton(const DRAWITEMSTRUCT& item);
// Our own group box, in either look: a frame with the caption set into its top edge.
void paintGroupBox(HWND box, HDC dc, HFONT font, std::wstring_view caption);

// Subclasses a system control so that it follows the program-wide cursor, is painted
// in the style (edits' frames, the status bar) and never lets an exception escape.
enum class ControlKind { Plain, Edit, StatusBar };
void attach(HWND control, ControlKind kind);

}  // namespace frametick::vcl::styled
