/*
 * Converts text from the ANSI code page to UTF-16, measuring first and then filling; empty input
 * returns early because MultiByteToWideChar rejects a zero length.
 */
#include "Text.h"

#include <windows.h>

namespace frametick::vcl {

std::wstring widen(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int length = static_cast<int>(ansi.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, text.data(), wide);
    return text;
}

}  // namespace frametick::vcl
