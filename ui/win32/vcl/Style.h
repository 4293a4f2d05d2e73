#pragma once
// Visual styles carried among the program's resources (type VCLSTYLE, named by the
// style in capitals) and the one in use. A style is a small text file of colours:
//
//   FrametickStyle 1
//   Name=Auric
//   Window=1E1B16
//   ...
//
// with every colour of StyleColour present, each as RRGGBB.

#include <windows.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace frametick::vcl {

enum class StyleColour {
    Window,        // window, group and dialog background
    Field,         // read-only field background
    Text,          // labels, captions, field text
    Gold,          // edges and frames
    Button,        // button face
    ButtonText,    // button caption
    ButtonHot,     // button face while pressed
    DisabledText,  // a switched-off button's caption
    StatusBar,     // status bar background
    Link,          // the web link
    Selection,     // selected text background
};
inline constexpr std::array<std::string_view, 11> kStyleColourNames{
    "Window", "Field", "Text", "Gold", "Button", "ButtonText", "ButtonHot", "DisabledText", "StatusBar", "Link",
    "Selection"};

struct Style {
    std::string name;
    std::array<COLORREF, kStyleColourNames.size()> colours{};
    COLORREF operator[](StyleColour c) const { return colours[static_cast<std::size_t>(c)]; }
};

class StyleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws StyleError when the data is not a complete style.
Style parseStyle(std::string_view data);

class StyleManager {
public:
    // Applies the named style from the resources. A missing one is reported in the
    // "Error" dialog when asked to and gives false; one that is found but cannot be
    // loaded throws StyleError.
    static bool trySetStyle(std::string_view name, bool showErrorDialog);
    // nullptr: the system's default look.
    static const Style* active() { return active_ ? &*active_ : nullptr; }

private:
    static inline std::optional<Style> active_;
};

}  // namespace frametick::vcl
