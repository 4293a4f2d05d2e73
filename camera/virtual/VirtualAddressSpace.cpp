/*
 * Keeps two byte vectors that stand for memory at 32-bit addresses, one for each value of bit 31,
 * and turns an address into an index by subtracting the heap's base. Allocation only appends, so
 * an address stays good for the life of the object. Reads and writes go through heapFor with the
 * full width of the access; when it finds no heap, a write throws and a read returns nothing.
 */
#include "VirtualAddressSpace.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace frametick::virtualcam {
namespace {

constexpr std::uint32_t kAlignment = 4;
// Each heap stays inside its half, clear of the top of the address space.
constexpr std::uint32_t kHeapLimit = 0x7F000000;

}  // namespace

// Returns the old end of the heap as the address; resize supplies the zeros. Sizes round up to a
// multiple of 4: 5 becomes (5 + 3) / 4 * 4 = 8. A size of 0 adds nothing, so the next allocation
// in that half gets the same address.
std::uint32_t VirtualAddressSpace::allocate(Half half, std::uint32_t size) {
    Heap& heap = half == Half::Low ? low_ : high_;
    const std::size_t offset = heap.bytes.size();
    const std::size_t padded = (static_cast<std::size_t>(size) + kAlignment - 1) / kAlignment * kAlignment;
    if (offset + padded > kHeapLimit) throw std::bad_alloc();
    heap.bytes.resize(offset + padded);
    return heap.base + static_cast<std::uint32_t>(offset);
}

const VirtualAddressSpace::Heap* VirtualAddressSpace::heapFor(std::uint32_t address, std::uint32_t width) const {
    const Heap& heap = (address & 0x80000000u) ? high_ : low_;
    const MemorySpan span{heap.base, heap.bytes.data(), static_cast<std::uint32_t>(heap.bytes.size())};
    return span.holds(address, width) ? &heap : nullptr;
}

// The span covers the whole heap, not just the part from the address on. Its pointer goes stale
// when a later allocate makes the vector move its bytes.
MemorySpan VirtualAddressSpace::directSpan(std::uint32_t address) const {
    const Heap* heap = heapFor(address, 1);
    if (!heap) return {};
    return {heap->base, heap->bytes.data(), static_cast<std::uint32_t>(heap->bytes.size())};
}

VirtualAddressSpace::Heap* VirtualAddressSpace::heapFor(std::uint32_t address, std::uint32_t width) {
    // as_const selects the const overload; without it this function would call itself for ever.
    return const_cast<Heap*>(std::as_const(*this).heapFor(address, width));
}

// Little-endian whatever the host, as the SDK's 32-bit x86 memory is.
void VirtualAddressSpace::write16(std::uint32_t address, std::uint16_t value) {
    Heap* heap = heapFor(address, 2);
    if (!heap) throw std::out_of_range("write outside the virtual heaps");
    std::uint8_t* p = heap->bytes.data() + (address - heap->base);
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void VirtualAddressSpace::write32(std::uint32_t address, std::uint32_t value) {
    Heap* heap = heapFor(address, 4);
    if (!heap) throw std::out_of_range("write outside the virtual heaps");
    std::uint8_t* p = heap->bytes.data() + (address - heap->base);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::optional<std::uint16_t> VirtualAddressSpace::read16(std::uint32_t address) const {
    const Heap* heap = heapFor(address, 2);
    if (!heap) return std::nullopt;
    const std::uint8_t* p = heap->bytes.data() + (address - heap->base);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::optional<std::uint32_t> VirtualAddressSpace::read32(std::uint32_t address) const {
    const Heap* heap = heapFor(address, 4);
    if (!heap) return std::nullopt;
    const std::uint8_t* p = heap->bytes.data() + (address - heap->base);
    // Widened before shifting: as an int, a byte of 0x80 or more shifted by 24 would run into the
    // sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace frametick::virtualcam
