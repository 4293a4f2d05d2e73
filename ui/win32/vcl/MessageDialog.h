#pragma once
// The VCL's message dialogs: a small modal window of our own, centred on the
// screen, with an optional icon, the text, and a row of buttons.

#include <initializer_list>
#include <string_view>

namespace frametick::vcl {

// Custom: no icon, captioned with the application title. Error: the error icon,
// captioned "Error". Confirmation: the question icon, captioned with the title.
enum class DialogType { Custom, Error, Confirmation };
enum class DialogButton { OK, Close, Yes, No };

// The button the user chose. Escape or the title bar's Close choose Close, else No,
// else the last button.
DialogButton messageDialog(std::string_view text, DialogType type, std::initializer_list<DialogButton> buttons);

// The simple message dialog: the text and an OK button, captioned with the application title.
void showMessage(std::string_view text);

// Control IDs inside the dialog, for whoever drives it.
inline constexpr int kDialogTextId = 0xFF01;
inline constexpr int kDialogIconId = 0xFF02;

}  // namespace frametick::vcl
