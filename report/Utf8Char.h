#pragma once
// One character of UTF-8 text, as the report's texts and names take them apart.

#include <cstddef>
#include <string_view>

namespace frametick::app {

struct Utf8Char {
    std::size_t length = 0;  // 0: the byte at that place starts no valid sequence
    char32_t code = 0;
};

// The well-formed sequence at `text[at]`: no overlong forms, no surrogates, nothing
// past U+10FFFF, nothing cut short by the text's end.
inline Utf8Char utf8CharAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return {};
    }
    if (at + length > text.size() || byte(1) < low || byte(1) > high) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) return {};
        code = (code << 6) | (byte(k) & 0x3Fu);
    }
    return {length, code};
}

}  // namespace frametick::app
