#include "Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace frametick::photo {
namespace {

// Unicode's table of well-formed sequences: by lead byte, the sequence's length and
// the range its second byte must lie in (the later ones are always 80..BF). The
// narrowed ranges keep out overlong forms (E0, F0), surrogates (ED) and code points
// past U+10FFFF (F4); C0, C1 and F5..FF lead nothing.
struct LeadByte {
    std::uint8_t first, last;
    std::uint8_t length;
    std::uint8_t secondLow, secondHigh;
};
constexpr std::array<LeadByte, 9> kLeadBytes{{
    {0x00, 0x7F, 1, 0x00, 0x00},
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

constexpr bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed sequence at `text[at]`, or 0.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[at + k]); };
    const auto lead = std::find_if(kLeadBytes.begin(), kLeadBytes.end(),
                                   [b = byte(0)](const LeadByte& l) { return b >= l.first && b <= l.last; });
    if (lead == kLeadBytes.end() || at + lead->length > text.size()) return 0;
    if (lead->length > 1 && (byte(1) < lead->secondLow || byte(1) > lead->secondHigh)) return 0;
    for (std::size_t k = 2; k < lead->length; ++k)
        if (!isContinuation(byte(k))) return 0;
    return lead->length;
}

}  // namespace

std::size_t validUtf8Length(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceAt(text, at);
        if (length == 0) break;
        at += length;
    }
    return at;
}

std::size_t utf8CutPoint(std::string_view text, std::size_t bound) {
    if (text.size() <= bound) return text.size();
    std::size_t end = bound;
    while (end > 0 && isContinuation(static_cast<std::uint8_t>(text[end]))) --end;
    return end;
}

}  // namespace frametick::photo
