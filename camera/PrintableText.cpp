/*
 * Consumes the text from the front, one UTF-8 character at a time, in a loop both public functions
 * share; they differ in whether backslash and double quote are escaped.
 */
#include "PrintableText.h"

#include <array>
#include <cstdint>

#include "AnsiText.h"

namespace frametick {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Takes decoded code points: U+0085 counts as a control here, while a lone byte 0x85 fails to
// decode and becomes \x85.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void appendEscaped(std::string& out, char32_t c) {
    switch (c) {
    case U'\n': out += "\\n"; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    default:
        out += "\\u00";
        out += kHexDigits[(c >> 4) & 0xF];
        out += kHexDigits[c & 0xF];
    }
}

std::string escape(std::string_view text, bool inQuotes) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::string_view before = text;
        const auto c = takeUtf8(text);
        if (!c) {
            const auto byte = static_cast<std::uint8_t>(text.front());
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
            // Drops one byte only, so decoding resumes at the very next: 0xC3 followed by A gives
            // \xc3A.
            text.remove_prefix(1);
        } else if (isControl(*c)) {
            appendEscaped(out, *c);
        } else if (inQuotes && (*c == U'\\' || *c == U'"')) {
            out += '\\';
            out += static_cast<char>(*c);
        } else {
            out.append(before.substr(0, before.size() - text.size()));
        }
    }
    return out;
}

}  // namespace

std::string printable(std::string_view text) { return escape(text, false); }

std::string printableQuoted(std::string_view text) { return '"' + escape(text, true) + '"'; }

}  // namespace frametick
