#pragma once
// The seam to the memory an SDK keeps its private cache in: little-endian reads at
// 32-bit addresses that answer "unreadable" (nullopt) instead of faulting.

#include <cstdint>
#include <optional>

namespace frametick {

class MemoryReader {
public:
    virtual ~MemoryReader() = default;
    virtual std::optional<std::uint16_t> read16(std::uint32_t address) const = 0;
    virtual std::optional<std::uint32_t> read32(std::uint32_t address) const = 0;
};

}  // namespace frametick
