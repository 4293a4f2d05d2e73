#include "ShutterCountLookup.h"

#include <limits>

namespace frametick {
namespace {

constexpr std::uint32_t kHalfBit = 0x80000000u;

// The cache's pointers are trusted only while they stay in the container's half of
// the address space: that is where the SDK allocates them.
struct HalfTest {
    std::uint32_t half;
    // Bit 31 alone: lets a null pointer through when the container is in the low half.
    bool bitOnly(std::uint32_t p) const { return (p & kHalfBit) == half; }
    bool sameHalf(std::uint32_t p) const { return p != 0 && bitOnly(p); }
};

// Reads through the spans the memory offers (one per half, as the walk stays in
// one half but for the odd record or value), and through the reader elsewhere: a
// walk of a long list then costs no call per word.
class SpanReader {
public:
    explicit SpanReader(const MemoryReader& memory) : memory_(memory) {}

    std::optional<std::uint16_t> read16(std::uint32_t address) {
        if (const std::uint8_t* p = direct(address, 2)) return static_cast<std::uint16_t>(p[0] | p[1] << 8);
        return memory_.read16(address);
    }

    std::optional<std::uint32_t> read32(std::uint32_t address) {
        if (const std::uint8_t* p = direct(address, 4))
            return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        return memory_.read32(address);
    }

private:
    const std::uint8_t* direct(std::uint32_t address, std::uint32_t width) {
        MemorySpan& span = spans_[address >> 31];
        if (!span.holds(address, width)) {
            if (span.bytes == nullptr && asked_[address >> 31]) return nullptr;  // this half offers none
            asked_[address >> 31] = true;
            span = memory_.directSpan(address);
            if (!span.holds(address, width)) return nullptr;
        }
        return span.bytes + (address - span.base);
    }

    const MemoryReader& memory_;
    MemorySpan spans_[2];
    bool asked_[2] = {false, false};
};

}  // namespace

std::optional<std::int32_t> findShutterCount(const MemoryReader& reader, SdkHandle camera) {
    using namespace cache_layout;
    SpanReader memory(reader);
    if (camera == kNullHandle || camera > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const auto cameraObject = static_cast<std::uint32_t>(camera);

    const auto container = memory.read32(cameraObject + kCameraContainer);
    if (!container || *container == 0) return std::nullopt;
    const HalfTest test{*container & kHalfBit};

    const auto sentinel = memory.read32(*container + kContainerSentinel);
    if (!sentinel || *sentinel == 0) return std::nullopt;
    auto node = memory.read32(*sentinel + kNodeNext);

    for (std::uint32_t visited = 0; visited < kMaxNodes; ++visited) {
        if (!node || *node == 0 || !test.bitOnly(*node) || *node == *sentinel) return std::nullopt;
        const auto next = memory.read32(*node + kNodeNext);
        if (!next) return std::nullopt;

        const std::uint32_t recordSlot = *node + kNodeRecord;
        if (test.bitOnly(*next) && test.sameHalf(recordSlot)) {
            const auto record = memory.read32(recordSlot);
            if (!record) return std::nullopt;
            if (test.sameHalf(*record)) {
                const auto code = memory.read16(*record + kRecordCode);
                if (!code) return std::nullopt;
                const std::uint32_t valueSlot = *record + kRecordValue;
                if (*code == kShutterCountCode && valueSlot != 0) {
                    // The first match decides, whatever its value pointer holds.
                    const auto value = memory.read32(valueSlot);
                    if (!value || !test.sameHalf(*value)) return std::nullopt;
                    const auto count = memory.read32(*value);
                    if (!count) return std::nullopt;
                    return static_cast<std::int32_t>(*count);
                }
            }
        }
        node = next;
    }
    return std::nullopt;
}

}  // namespace frametick
