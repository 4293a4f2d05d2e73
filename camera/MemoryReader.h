#pragma once
// The seam to the memory an SDK keeps its private cache in: little-endian reads at
// 32-bit addresses that answer "unreadable" (nullopt) instead of faulting.

#include <cstdint>
#include <optional>

namespace frametick {

// A block of memory that may be read directly, starting at address `base`.
struct MemorySpan {
    std::uint32_t base = 0;
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;

    bool holds(std::uint32_t address, std::uint32_t width) const {
        const std::uint32_t offset = address - base;  // wraps past `size` when below base
        return offset < size && size - offset >= width;
    }
};

class MemoryReader {
public:
    virtual ~MemoryReader() = default;
    virtual std::optional<std::uint16_t> read16(std::uint32_t address) const = 0;
    virtual std::optional<std::uint32_t> read32(std::uint32_t address) const = 0;

    // A block around `address` that stays valid while the memory is not changed, for
    // a walk that reads many words; empty where the memory offers none, and reads
    // then go through read16 and read32.
    virtual MemorySpan directSpan(std::uint32_t /*address*/) const { return {}; }
};

}  // namespace frametick
