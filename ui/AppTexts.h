#pragma once
// The program's own texts outside the window's components.

#include <array>
#include <string_view>

namespace frametick::ui {

// Captions the About box and the exception box.
inline constexpr std::string_view kApplicationTitle = "Frametick v1.0 for Canon EOS DSLR";

inline constexpr std::string_view kStyleName = "Auric";
// The message the "Error" dialog shows when the style is not among the resources;
// %s stands for the style's name.
inline constexpr std::string_view kStyleNotFoundFormat = "Style '%s' not found";
inline constexpr std::string_view kStyleErrorCaption = "Error";

inline constexpr std::array<std::string_view, 5> kAboutLines{
    "Frametick v1.0 for Canon EOS DSLR",
    "It's a Free Educational Purpose Tool to read your Canon EOS Camera Shutter Count",
    "",
    "",
    "",
};

}  // namespace frametick::ui
