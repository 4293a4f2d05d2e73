#pragma once
// Reads this process's own memory through ReadProcessMemory, which answers a read
// of an unmapped or protected page with a failure instead of a fault: what the
// cache walk needs for pointers it cannot trust.

#include "camera/MemoryReader.h"

namespace frametick::windows {

class ProcessMemoryReader final : public MemoryReader {
public:
    std::optional<std::uint16_t> read16(std::uint32_t address) const override;
    std::optional<std::uint32_t> read32(std::uint32_t address) const override;
};

}  // namespace frametick::windows
