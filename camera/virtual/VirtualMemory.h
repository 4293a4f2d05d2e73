#pragma once
// Memory a virtual camera lays its objects out in: 32-bit addresses in the low half
// (bit 31 clear) or the high half (bit 31 set). The native build keeps a simulated
// address space; the Windows test library keeps real memory below 4 GiB.

#include <cstdint>

#include "Scenario.h"
#include "camera/MemoryReader.h"

namespace frametick::virtualcam {

class VirtualMemory : public MemoryReader {
public:
    // Zero-filled, 4-byte aligned, never 0; throws std::bad_alloc when exhausted.
    virtual std::uint32_t allocate(Half half, std::uint32_t size) = 0;
    virtual void write16(std::uint32_t address, std::uint16_t value) = 0;
    virtual void write32(std::uint32_t address, std::uint32_t value) = 0;
};

}  // namespace frametick::virtualcam
