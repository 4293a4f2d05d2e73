#include "ReaderText.h"

#include <algorithm>

namespace frametick::ptp {

std::string asciiAsLibgphoto2(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            out.push_back(ch);
        } else if (byte >= 0xF0) {
            out += "??";  // a character beyond U+FFFF came as two UTF-16 units
        } else if (byte >= 0xC0) {
            out.push_back('?');
        }
        // Continuation bytes belong to the character already counted.
    }
    return out;
}

std::string bytesUpToZero(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

}  // namespace frametick::ptp
