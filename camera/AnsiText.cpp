/*
 * Converts between Windows-1252 bytes and Unicode, with one table serving both directions. Going
 * out, each byte becomes one code point, which is stored as UTF-16 or encoded as UTF-8. Coming
 * back, takeUtf8 peels one code point at a time off the front of the text and toAnsi looks up its
 * byte; the strict conversion gives up at the first failure, while the replacing one always
 * produces a text.
 */
#include "AnsiText.h"

#include <array>
#include <cstdint>

namespace frametick {
namespace {

// Windows-1252's 0x80-0x9F; the five bytes it leaves undefined map to the same
// code point, as Windows' own conversion does.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t toUnicode(char byte) {
    // Where char is signed, bytes from 0x80 up are negative; the cast makes the range test and the
    // table index work. Byte 0x80 gives entry 0, U+20AC.
    const auto b = static_cast<std::uint8_t>(byte);
    if (b >= 0x80 && b < 0xA0) return kHighControls[b - 0x80u];
    return b;
}

}  // namespace

std::u16string ansiToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(toUnicode(c));
    return out;
}

std::string ansiToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const char16_t u = toUnicode(c);  // never a surrogate: one UTF-8 sequence of 1-3 bytes
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            // U+00E9 becomes C3 A9: the top bits go in the lead byte, the low six in the next.
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

}  // namespace frametick

namespace frametick {
namespace {

std::optional<std::uint8_t> toAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    // Code points U+0080 to U+009F pass only if the table holds them: U+0081 maps to itself,
    // U+0080 has no byte.
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    return std::nullopt;
}

}  // namespace

std::optional<char32_t> takeUtf8(std::string_view& text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<std::uint8_t>(text[0]);
    int length = 0;
    char32_t c = 0;
    // The lead byte's high bits give the length, and the mask keeps its payload. A stray
    // continuation byte (0x80-0xBF) or one from 0xF8 up matches no branch.
    if (lead < 0x80) { length = 1; c = lead; }
    else if ((lead & 0xE0) == 0xC0) { length = 2; c = lead & 0x1Fu; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; c = lead & 0x0Fu; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; c = lead & 0x07u; }
    else return std::nullopt;
    if (text.size() < static_cast<std::size_t>(length)) return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3Fu);
    }
    // Smallest code point each length may carry, indexed by length. C0 AF decodes to 0x2F, below
    // the 0x80 that two bytes need, and is refused as overlong.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(length));
    return c;
}

std::optional<std::string> utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = takeUtf8(text);
        if (!c) return std::nullopt;
        const auto byte = toAnsi(*c);
        if (!byte) return std::nullopt;
        out.push_back(static_cast<char>(*byte));
    }
    return out;
}

std::string utf8ToAnsiReplacing(std::string_view text) {
    constexpr char kReplacement = '?';
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (const auto c = takeUtf8(text)) {
            const auto byte = toAnsi(*c);
            out.push_back(byte ? static_cast<char>(*byte) : kReplacement);
        } else {
            // takeUtf8 took nothing, so one byte must be dropped here or the loop would never end.
            // E9 74 is too short for a three-byte sequence: E9 is kept as it is, and 74 is then
            // read as "t".
            out.push_back(text.front());
            text.remove_prefix(1);
        }
    }
    return out;
}

}  // namespace frametick
