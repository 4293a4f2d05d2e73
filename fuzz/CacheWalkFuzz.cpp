// The shutter-count lookup over memory from outside: it never reads past what the
// memory holds, always ends, and finds the same with the memory's direct spans as
// through its reads alone.
//
// Input: the camera handle (4 bytes), the memory's base address (4), the offsets
// of the one span offered (2 + 2, within the memory), then the memory's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "FuzzCheck.h"
#include "camera/MemoryReader.h"
#include "camera/ShutterCountLookup.h"

namespace {

using namespace frametick;

constexpr std::size_t kHeaderSize = 12;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Bytes at [base, base + size) of the 32-bit space; nothing else is readable.
class BytesMemory final : public MemoryReader {
public:
    BytesMemory(std::uint32_t base, std::vector<std::uint8_t> bytes, bool spans, std::uint32_t spanFirst,
                std::uint32_t spanLast)
        : base_(base), bytes_(std::move(bytes)), spans_(spans), spanFirst_(spanFirst), spanLast_(spanLast) {}

    std::optional<std::uint16_t> read16(std::uint32_t address) const override {
        const auto offset = at(address, 2);
        if (!offset) return std::nullopt;
        return le16(bytes_.data() + *offset);
    }
    std::optional<std::uint32_t> read32(std::uint32_t address) const override {
        const auto offset = at(address, 4);
        if (!offset) return std::nullopt;
        return le32(bytes_.data() + *offset);
    }
    // One span, a part of the memory, offered only for an address inside it.
    MemorySpan directSpan(std::uint32_t address) const override {
        if (!spans_) return {};
        const MemorySpan span{base_ + spanFirst_, bytes_.data() + spanFirst_, spanLast_ - spanFirst_};
        return span.holds(address, 1) ? span : MemorySpan{};
    }

private:
    std::optional<std::uint32_t> at(std::uint32_t address, std::uint32_t width) const {
        const std::uint32_t offset = address - base_;  // wraps when below base
        const auto size = static_cast<std::uint32_t>(bytes_.size());
        if (offset >= size || size - offset < width) return std::nullopt;
        return offset;
    }

    std::uint32_t base_;
    std::vector<std::uint8_t> bytes_;
    bool spans_;
    std::uint32_t spanFirst_;
    std::uint32_t spanLast_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) return 0;
    const std::uint32_t camera = le32(data);
    const std::uint32_t base = le32(data + 4);
    const std::vector<std::uint8_t> bytes(data + kHeaderSize, data + size);
    const auto memorySize = static_cast<std::uint32_t>(bytes.size());
    std::uint32_t first = le16(data + 8);
    std::uint32_t last = le16(data + 10);
    first = memorySize == 0 ? 0 : first % (memorySize + 1);
    last = memorySize == 0 ? 0 : last % (memorySize + 1);
    if (first > last) std::swap(first, last);

    const BytesMemory withSpans(base, bytes, true, first, last);
    const BytesMemory readsOnly(base, bytes, false, 0, 0);
    const auto direct = findShutterCount(withSpans, camera);
    const auto read = findShutterCount(readsOnly, camera);
    FRAMETICK_FUZZ_CHECK(direct == read);
    return 0;
}
