#pragma once
// A simulated 32-bit address space with one heap in each half, for the native
// virtual camera. Reads outside what was allocated are unreadable.

#include <cstdint>
#include <vector>

#include "VirtualMemory.h"

namespace frametick::virtualcam {

class VirtualAddressSpace final : public VirtualMemory {
public:
    static constexpr std::uint32_t kLowBase = 0x00100000;
    static constexpr std::uint32_t kHighBase = 0x80100000;

    std::uint32_t allocate(Half half, std::uint32_t size) override;
    void write16(std::uint32_t address, std::uint16_t value) override;
    void write32(std::uint32_t address, std::uint32_t value) override;
    std::optional<std::uint16_t> read16(std::uint32_t address) const override;
    std::optional<std::uint32_t> read32(std::uint32_t address) const override;
    MemorySpan directSpan(std::uint32_t address) const override;

private:
    struct Heap {
        std::uint32_t base;
        std::vector<std::uint8_t> bytes;
    };
    const Heap* heapFor(std::uint32_t address, std::uint32_t width) const;
    Heap* heapFor(std::uint32_t address, std::uint32_t width);

    Heap low_{kLowBase, {}};
    Heap high_{kHighBase, {}};
};

}  // namespace frametick::virtualcam
