#pragma once
// Bounded reads of numbers inside a maker-note block: every read past the end gives
// nothing instead of touching memory the block does not hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace frametick::photo {

class ByteReader {
public:
    ByteReader(std::span<const std::uint8_t> bytes, bool littleEndian) : bytes_(bytes), little_(littleEndian) {}

    std::size_t size() const { return bytes_.size(); }
    std::optional<std::uint8_t> u8(std::size_t offset) const;
    std::optional<std::uint16_t> u16(std::size_t offset) const;
    std::optional<std::uint32_t> u32(std::size_t offset) const;

private:
    std::optional<std::uint64_t> read(std::size_t offset, std::size_t width) const;

    std::span<const std::uint8_t> bytes_;
    bool little_;
};

}  // namespace frametick::photo
