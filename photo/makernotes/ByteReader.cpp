/*
 * Assembles one- to four-byte numbers in either byte order through a single bounds-checked
 * routine, which the typed readers narrow without loss.
 */
#include "ByteReader.h"

namespace frametick::photo {

std::optional<std::uint64_t> ByteReader::read(std::size_t offset, std::size_t width) const {
    // Subtracting, rather than adding offset and width, keeps a huge offset from wrapping past the
    // check.
    if (offset > bytes_.size() || width > bytes_.size() - offset) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Takes the most significant byte first: little-endian 34 12 is read from its end, giving
        // 0x1234.
        const std::size_t at = little_ ? offset + width - 1 - i : offset + i;
        value = (value << 8) | bytes_[at];
    }
    return value;
}

std::optional<std::uint8_t> ByteReader::u8(std::size_t offset) const {
    auto v = read(offset, 1);
    return v ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*v)) : std::nullopt;
}

std::optional<std::uint16_t> ByteReader::u16(std::size_t offset) const {
    auto v = read(offset, 2);
    return v ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*v)) : std::nullopt;
}

std::optional<std::uint32_t> ByteReader::u32(std::size_t offset) const {
    auto v = read(offset, 4);
    return v ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*v)) : std::nullopt;
}

}  // namespace frametick::photo
