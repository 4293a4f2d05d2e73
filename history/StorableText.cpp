#include "StorableText.h"

namespace frametick::history {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed sequence at `at` (RFC 3629's table: the second
// byte's range rules out overlongs, surrogates and code points past U+10FFFF), or 0.
std::size_t sequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto within = [&](std::size_t i, unsigned lo, unsigned hi) { return i < text.size() && byte(i) >= lo && byte(i) <= hi; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return within(at + 1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80, hi = lead == 0xED ? 0x9F : 0xBF;
        return within(at + 1, lo, hi) && within(at + 2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned lo = lead == 0xF0 ? 0x90 : 0x80, hi = lead == 0xF4 ? 0x8F : 0xBF;
        return within(at + 1, lo, hi) && within(at + 2, 0x80, 0xBF) && within(at + 3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace

std::string storableText(std::string_view text) {
    std::string out;
    out.reserve(text.size() < kMaxStoredTextBytes ? text.size() : kMaxStoredTextBytes);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceAt(text, at);
        const std::string_view piece = length ? text.substr(at, length) : kReplacement;
        if (out.size() + piece.size() > kMaxStoredTextBytes) break;
        out += piece;
        at += length ? length : 1;
    }
    return out;
}

Reading storableReading(const Reading& reading) {
    Reading r = reading;
    for (std::string* text : {&r.make, &r.model, &r.serial, &r.origin, &r.countSource, &r.recordedAt, &r.readAt,
                              &r.firmwareVersion, &r.ownerName, &r.artistName, &r.copyright})
        *text = storableText(*text);
    return r;
}

}  // namespace frametick::history
