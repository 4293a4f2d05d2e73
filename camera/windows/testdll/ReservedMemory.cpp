/*
 * Hands out 32-bit addresses of real memory, cut one after another from chunks that each lie
 * wholly in one half of the 4 GiB space. allocate() takes room from a chunk of the right half or
 * has reserve() search for a new one; reads and writes then go through bytesAt(), which accepts
 * only bytes already handed out. Single allocations are not given back: chunks stay until the
 * destructor. Sums of address and size are made in 64 bits, as they can reach 4 GiB exactly.
 */
#include "ReservedMemory.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace frametick::windows {
namespace {

using virtualcam::Half;

constexpr std::uint32_t kChunkSize = 0x10000;     // the system's allocation granularity
constexpr std::uint64_t kHalfBoundary = 0x80000000u;
constexpr std::uint64_t kTop = 0x100000000u;      // 4 GiB
constexpr std::uint32_t kAlignment = 4;

// A multiple of `step` stays as it is; 0x12345 with step 0x10000 gives 0x20000.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; }

void* toPointer(std::uint64_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

// Reserves and commits `size` bytes at the first free place in [from, to).
std::uint32_t reserveBetween(std::uint64_t from, std::uint64_t to, std::uint32_t size) {
    std::uint64_t at = roundUp(from, kChunkSize);
    while (at + size <= to) {
        MEMORY_BASIC_INFORMATION info{};
        if (VirtualQuery(toPointer(at), &info, sizeof info) == 0) break;  // beyond the process's address space
        const auto regionBase = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
        const std::uint64_t regionEnd = std::uint64_t{regionBase} + info.RegionSize;
        // The place can be taken between the query and the allocation; VirtualAlloc then fails and
        // the search moves on.
        if (info.State == MEM_FREE && regionEnd >= at + size &&
            VirtualAlloc(toPointer(at), size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) == toPointer(at))
            return static_cast<std::uint32_t>(at);
        // Goes on at the first chunk boundary past this region: one ending at 0x15000 leads to
        // 0x20000.
        at = roundUp(regionEnd > at ? regionEnd : at + kChunkSize, kChunkSize);
    }
    throw std::bad_alloc();
}

}  // namespace

ReservedMemory::~ReservedMemory() {
    // MEM_RELEASE frees the whole reservation and requires size 0 and its original base.
    for (const auto& chunk : chunks_) VirtualFree(toPointer(chunk.base), 0, MEM_RELEASE);
}

// The reference holds only until the next reserve(), as push_back may move the chunks.
ReservedMemory::Chunk& ReservedMemory::reserve(Half half, std::uint32_t size) {
    const auto chunkSize = static_cast<std::uint32_t>(roundUp(size, kChunkSize));
    // The low half starts one chunk up, so address 0 is never handed out; VirtualAlloc would read
    // it as "place it anywhere".
    const std::uint64_t from = half == Half::Low ? kChunkSize : kHalfBoundary;
    const std::uint64_t to = half == Half::Low ? kHalfBoundary : kTop;
    const std::uint32_t base = reserveBetween(from, to, chunkSize);
    chunks_.push_back(Chunk{half, base, chunkSize, 0});
    return chunks_.back();
}

std::uint32_t ReservedMemory::allocate(Half half, std::uint32_t size) {
    // Size 0 still takes 4 bytes, so no two allocations share an address; size 5 takes 8.
    const auto needed = static_cast<std::uint32_t>(roundUp(size == 0 ? 1 : size, kAlignment));
    Chunk* chunk = nullptr;
    for (auto& c : chunks_)
        if (c.half == half && c.size - c.used >= needed) chunk = &c;
    if (!chunk) chunk = &reserve(half, needed);
    const std::uint32_t address = chunk->base + chunk->used;  // committed pages arrive zero-filled
    chunk->used += needed;
    return address;
}

// With base 0x10000 and 8 bytes used, 4 bytes at 0x10004 pass, but at 0x10006 they would end past
// 0x10008 and give nullptr.
unsigned char* ReservedMemory::bytesAt(std::uint32_t address, std::uint32_t width) const {
    for (const auto& c : chunks_)
        if (address >= c.base && std::uint64_t{address} + width <= std::uint64_t{c.base} + c.used)
            return static_cast<unsigned char*>(toPointer(address));
    return nullptr;
}

void ReservedMemory::write16(std::uint32_t address, std::uint16_t value) {
    auto* bytes = bytesAt(address, sizeof value);
    if (!bytes) throw std::out_of_range("write outside the test library's memory");
    // memcpy, because the address need not be aligned for the value's type.
    std::memcpy(bytes, &value, sizeof value);
}

void ReservedMemory::write32(std::uint32_t address, std::uint32_t value) {
    auto* bytes = bytesAt(address, sizeof value);
    if (!bytes) throw std::out_of_range("write outside the test library's memory");
    std::memcpy(bytes, &value, sizeof value);
}

std::optional<std::uint16_t> ReservedMemory::read16(std::uint32_t address) const {
    const auto* bytes = bytesAt(address, 2);
    if (!bytes) return std::nullopt;
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::optional<std::uint32_t> ReservedMemory::read32(std::uint32_t address) const {
    const auto* bytes = bytesAt(address, 4);
    if (!bytes) return std::nullopt;
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace frametick::windows
