#pragma once
// Memory for the cache walk built word by word at any 32-bit address, for layouts
// the virtual camera never makes: address 0, the top of the address space, links
// that cross halves. Bytes nobody wrote are unreadable. Counts the reads it serves.

#include <cstdint>
#include <map>
#include <optional>

#include "camera/MemoryReader.h"

namespace frametick::test {

class SparseMemory final : public MemoryReader {
public:
    void put16(std::uint32_t address, std::uint16_t value) {
        for (std::uint32_t i = 0; i < 2; ++i) bytes_[address + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void put32(std::uint32_t address, std::uint32_t value) {
        for (std::uint32_t i = 0; i < 4; ++i) bytes_[address + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    std::optional<std::uint16_t> read16(std::uint32_t address) const override {
        ++reads;
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < 2; ++i) {
            const auto it = bytes_.find(address + i);
            if (it == bytes_.end()) return std::nullopt;
            v |= static_cast<std::uint32_t>(it->second) << (8 * i);
        }
        return static_cast<std::uint16_t>(v);
    }
    std::optional<std::uint32_t> read32(std::uint32_t address) const override {
        ++reads;
        std::uint32_t v = 0;
        for (std::uint32_t i = 0; i < 4; ++i) {
            const auto it = bytes_.find(address + i);
            if (it == bytes_.end()) return std::nullopt;
            v |= static_cast<std::uint32_t>(it->second) << (8 * i);
        }
        return v;
    }

    mutable std::uint64_t reads = 0;

private:
    std::map<std::uint32_t, std::uint8_t> bytes_;  // address + i wraps, as the SDK's pointers would
};

}  // namespace frametick::test
