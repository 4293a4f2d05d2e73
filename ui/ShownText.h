#pragma once
// A camera's text as a window shows it: control characters (a line break, an escape)
// and the bidirectional controls, which could make one text read as another, each
// become U+FFFD; everything else is shown as it is.

#include <string>

#include "ui/CharacterClasses.h"

namespace frametick::ui {

template <typename Char>
std::basic_string<Char> withoutControls(std::basic_string<Char> text) {
    constexpr Char kReplacement = static_cast<Char>(0xFFFD);
    for (Char& c : text) {
        const auto code = static_cast<unsigned long>(c);
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        const bool bidi = isBidiControl(static_cast<char32_t>(code));
        if (control || bidi) c = kReplacement;
    }
    return text;
}

}  // namespace frametick::ui
