#include "ShutterCountLookup.h"

#include <bit>
#include <cstring>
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
// walk of a long list then costs a compare and a load per word, not a call.
class SpanReader {
public:
    explicit SpanReader(const MemoryReader& memory) : memory_(memory) {}

    bool read16(std::uint32_t address, std::uint16_t& value) {
        const Window& w = windows_[address >> 31];
        if (address - w.base < w.limit16) {
            value = load16(w.bytes + (address - w.base));
            return true;
        }
        return slowRead(address, value);
    }

    bool read32(std::uint32_t address, std::uint32_t& value) {
        const Window& w = windows_[address >> 31];
        if (address - w.base < w.limit32) {
            value = load32(w.bytes + (address - w.base));
            return true;
        }
        return slowRead(address, value);
    }

    // A span as the fast path wants it: the offsets at which a whole word still fits.
    struct Window {
        std::uint32_t base = 0;
        const std::uint8_t* bytes = nullptr;
        std::uint32_t limit16 = 0;
        std::uint32_t limit32 = 0;
    };

    // The window of the half `address` lies in (empty until a read there asked for it).
    const Window& windowOf(std::uint32_t address) const { return windows_[address >> 31]; }

    static std::uint32_t load32(const std::uint8_t* p) {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint32_t value;
            std::memcpy(&value, p, sizeof value);
            return value;
        } else {
            return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        }
    }
    static std::uint16_t load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

private:

    // Outside the half's window: ask the memory for a span around the address (once
    // per half while it has none), else read through the reader.
    template <typename T>
    bool slowRead(std::uint32_t address, T& value) {
        const std::uint32_t half = address >> 31;
        if (!asked_[half] || windows_[half].bytes != nullptr) {
            asked_[half] = true;
            const MemorySpan span = memory_.directSpan(address);
            Window& w = windows_[half];
            w = Window{span.base, span.bytes, span.size >= 2 ? span.size - 1 : 0, span.size >= 4 ? span.size - 3 : 0};
            if (span.bytes != nullptr && span.holds(address, sizeof(T))) {
                std::memcpy(&value, span.bytes + (address - span.base), sizeof(T));
                if constexpr (std::endian::native != std::endian::little) value = byteswap(value);
                return true;
            }
        }
        std::optional<T> read;
        if constexpr (sizeof(T) == 2) read = memory_.read16(address);
        else read = memory_.read32(address);
        if (read) value = *read;
        return read.has_value();
    }

    template <typename T>
    static T byteswap(T v) {
        T out = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) out = static_cast<T>((out << 8) | ((v >> (8 * i)) & 0xFF));
        return out;
    }

    const MemoryReader& memory_;
    Window windows_[2];
    bool asked_[2] = {false, false};
};

}  // namespace

std::optional<std::int32_t> findShutterCount(const MemoryReader& reader, SdkHandle camera) {
    using namespace cache_layout;
    SpanReader memory(reader);
    if (camera == kNullHandle || camera > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const auto cameraObject = static_cast<std::uint32_t>(camera);

    std::uint32_t container = 0;
    if (!memory.read32(cameraObject + kCameraContainer, container) || container == 0) return std::nullopt;
    const HalfTest test{container & kHalfBit};

    std::uint32_t sentinel = 0;
    if (!memory.read32(container + kContainerSentinel, sentinel) || sentinel == 0) return std::nullopt;
    std::uint32_t node = 0;
    if (!memory.read32(sentinel + kNodeNext, node)) return std::nullopt;

    // The walk's own half, read directly while a node's words lie inside it; the
    // window is filled by the sentinel read above when the memory offers one. A copy,
    // so that it stays in registers: spans stay valid while the memory is unchanged.
    const SpanReader::Window home = memory.windowOf(container);
    const std::uint32_t nodeLimit = home.limit32 > kNodeRecord ? home.limit32 - kNodeRecord : 0;

    for (std::uint32_t visited = 0; visited < kMaxNodes; ++visited) {
        if (node == 0 || !test.bitOnly(node) || node == sentinel) return std::nullopt;
        std::uint32_t next = 0;
        std::uint32_t record = 0;
        const std::uint32_t recordSlot = node + kNodeRecord;
        const std::uint32_t offset = node - home.base;
        const bool direct = offset < nodeLimit;  // both of the node's words inside the window
        if (direct) {
            next = SpanReader::load32(home.bytes + offset + kNodeNext);
        } else if (!memory.read32(node + kNodeNext, next)) {
            return std::nullopt;
        }

        if (test.bitOnly(next) && test.sameHalf(recordSlot)) {
            if (direct) {
                record = SpanReader::load32(home.bytes + offset + kNodeRecord);
            } else if (!memory.read32(recordSlot, record)) {
                return std::nullopt;
            }
            if (test.sameHalf(record)) {
                std::uint16_t code = 0;
                if (record - home.base < home.limit16) {
                    code = SpanReader::load16(home.bytes + (record - home.base));
                } else if (!memory.read16(record + kRecordCode, code)) {
                    return std::nullopt;
                }
                const std::uint32_t valueSlot = record + kRecordValue;
                if (code == kShutterCountCode && valueSlot != 0) {
                    // The first match decides, whatever its value pointer holds.
                    std::uint32_t value = 0;
                    std::uint32_t count = 0;
                    if (!memory.read32(valueSlot, value) || !test.sameHalf(value) || !memory.read32(value, count))
                        return std::nullopt;
                    return static_cast<std::int32_t>(count);
                }
            }
        }
        node = next;
    }
    return std::nullopt;
}

}  // namespace frametick
