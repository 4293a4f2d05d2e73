#pragma once
// Real memory for the test library's camera objects and caches, reserved at
// addresses below 4 GiB in the half of the 32-bit space that a scenario asks for,
// so the program's cache walk follows real pointers through ReadProcessMemory.

#include <vector>

#include "camera/virtual/VirtualMemory.h"

namespace frametick::windows {

class ReservedMemory final : public virtualcam::VirtualMemory {
public:
    ReservedMemory() = default;
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;
    ~ReservedMemory() override;

    // Throws std::bad_alloc when the half has no room: a 32-bit process that is not
    // large-address-aware has no high half at all.
    std::uint32_t allocate(virtualcam::Half half, std::uint32_t size) override;
    void write16(std::uint32_t address, std::uint16_t value) override;
    void write32(std::uint32_t address, std::uint32_t value) override;
    std::optional<std::uint16_t> read16(std::uint32_t address) const override;
    std::optional<std::uint32_t> read32(std::uint32_t address) const override;

private:
    struct Chunk {
        virtualcam::Half half;
        std::uint32_t base;
        std::uint32_t size;
        std::uint32_t used;
    };
    Chunk& reserve(virtualcam::Half half, std::uint32_t size);
    unsigned char* bytesAt(std::uint32_t address, std::uint32_t width) const;

    std::vector<Chunk> chunks_;
};

}  // namespace frametick::windows
