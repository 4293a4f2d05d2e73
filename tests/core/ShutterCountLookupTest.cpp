// The cache walk over caches the virtual camera lays out, and over hand-built memory
// for the faults it never makes. Every case runs in both halves of the address space.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "SparseMemory.h"
#include "camera/ShutterCountLookup.h"
#include "camera/virtual/Scenario.h"
#include "camera/virtual/VirtualAddressSpace.h"
#include "camera/virtual/VirtualSdk.h"

namespace frametick {
namespace {

using test::SparseMemory;
using virtualcam::CacheRecord;
using virtualcam::CacheSpec;
using virtualcam::Half;
namespace layout = cache_layout;

constexpr std::uint16_t kCount = layout::kShutterCountCode;
constexpr std::uint16_t kOther = 0x0008;

std::string halfName(Half half) { return half == Half::Low ? "Low" : "High"; }

// Counts the reads the walk makes, to tell one pass from a walk that runs on.
class CountingReader final : public MemoryReader {
public:
    explicit CountingReader(const MemoryReader& inner) : inner_(inner) {}
    std::optional<std::uint16_t> read16(std::uint32_t a) const override { ++reads; return inner_.read16(a); }
    std::optional<std::uint32_t> read32(std::uint32_t a) const override { ++reads; return inner_.read32(a); }
    mutable std::uint64_t reads = 0;

private:
    const MemoryReader& inner_;
};

// ---- Caches the virtual camera lays out ----------------------------------------

struct LaidOutCase {
    std::string name;
    std::vector<std::optional<CacheRecord>> records;
    std::optional<std::int32_t> expected;
    bool nullContainer = false;
};

CacheRecord rec(std::uint16_t code, std::optional<std::uint32_t> value) { return CacheRecord{code, value}; }

const std::vector<LaidOutCase> kLaidOutCases{
    {"NullContainer", {rec(kCount, 5)}, std::nullopt, true},
    {"EmptyList", {}, std::nullopt},
    {"NoCountRecord", {rec(kOther, 1), rec(0x0100, 2), rec(0x0401, 3)}, std::nullopt},
    // A code that only shares a byte with 34 is not 34.
    {"CodeSharingOneByte", {rec(0x0122, 1), rec(0x2200, 2), rec(0x2222, 3)}, std::nullopt},
    {"OnlyRecordIsTheCount", {rec(kCount, 48213)}, 48213},
    {"CountAfterOthers", {rec(kOther, 1), rec(0x0100, 2), rec(0x0401, 3), rec(kCount, 77)}, 77},
    {"FirstMatchWins", {rec(kCount, 111), rec(kCount, 222)}, 111},
    {"NullValuePointerDecides", {rec(kOther, 1), rec(kCount, std::nullopt), rec(kCount, 5)}, std::nullopt},
    {"ValueZero", {rec(kCount, 0)}, 0},
    {"NullRecordPassedOver", {std::nullopt, rec(kOther, 1), std::nullopt, rec(kCount, 9)}, 9},
    {"RecordInOtherHalfPassedOver", {CacheRecord{kCount, 1, true, false}, rec(kCount, 7)}, 7},
    {"ValueInOtherHalfDecides", {CacheRecord{kCount, 1, false, true}, rec(kCount, 7)}, std::nullopt},
    {"Bit31IsNegative", {rec(kCount, 0x80000000u)}, std::numeric_limits<std::int32_t>::min()},
    {"AllBitsIsMinusOne", {rec(kCount, 0xFFFFFFFFu)}, -1},
    {"LargestPositive", {rec(kCount, 0x7FFFFFFFu)}, std::numeric_limits<std::int32_t>::max()},
};

void PrintTo(const LaidOutCase& c, std::ostream* os) { *os << c.name; }

class LaidOutCache : public ::testing::TestWithParam<std::tuple<Half, LaidOutCase>> {};

TEST_P(LaidOutCache, GivesTheFirstCountOrNothing) {
    const auto& [half, c] = GetParam();
    virtualcam::VirtualAddressSpace memory;
    virtualcam::CameraSpec camera;
    camera.cache = CacheSpec{c.nullContainer, half, c.records};
    const std::uint32_t object = virtualcam::layOutCamera(memory, camera);
    ASSERT_EQ(object & 0x80000000u, half == Half::High ? 0x80000000u : 0u);

    const CountingReader reader(memory);
    EXPECT_EQ(findShutterCount(reader, object), c.expected);
    // One pass at most: a walk that ran past the sentinel would read without end.
    EXPECT_LE(reader.reads, 8u * (c.records.size() + 2));
}

INSTANTIATE_TEST_SUITE_P(
    BothHalves, LaidOutCache, ::testing::Combine(::testing::Values(Half::Low, Half::High), ::testing::ValuesIn(kLaidOutCases)),
    [](const auto& p) { return halfName(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name; });

TEST(LaidOutCacheSource, TheBackendSourceWalksTheSameCache) {
    virtualcam::VirtualAddressSpace memory;
    virtualcam::CameraSpec camera;
    camera.shutterCount = 1234;
    const std::uint32_t object = virtualcam::layOutCamera(memory, camera);
    CacheShutterCountSource source(memory);
    EXPECT_EQ(source.shutterCount(object), 1234);
    EXPECT_EQ(source.shutterCount(kNullHandle), std::nullopt);
}

// ---- Hand-built caches -----------------------------------------------------------

// A well-formed cache at fixed offsets from a base in one half, which each test then
// breaks in one place. Nodes in list order; each node's record has the given code.
class HandBuiltCache {
public:
    struct Entry {
        std::uint16_t code;
        std::uint32_t value;
    };

    HandBuiltCache(Half half, const std::vector<Entry>& entries)
        : base_(half == Half::High ? 0x80010000u : 0x00010000u), size_(static_cast<std::uint32_t>(entries.size())) {
        mem.put32(camera() + layout::kCameraContainer, container());
        mem.put32(container() + layout::kContainerSentinel, sentinel());
        mem.put32(sentinel() + layout::kNodeNext, entries.empty() ? sentinel() : node(0));
        for (std::uint32_t i = 0; i < size_; ++i) {
            mem.put32(node(i) + layout::kNodeNext, i + 1 < size_ ? node(i + 1) : sentinel());
            mem.put32(node(i) + layout::kNodeRecord, record(i));
            mem.put16(record(i) + layout::kRecordCode, entries[i].code);
            mem.put32(record(i) + layout::kRecordValue, value(i));
            mem.put32(value(i), entries[i].value);
        }
    }

    std::uint32_t camera() const { return base_; }
    std::uint32_t container() const { return base_ + 0x100; }
    std::uint32_t sentinel() const { return base_ + 0x200; }
    std::uint32_t node(std::uint32_t i) const { return base_ + 0x1000 + 0x10 * i; }
    std::uint32_t record(std::uint32_t i) const { return base_ + 0x2000 + 0x20 * i; }
    std::uint32_t value(std::uint32_t i) const { return base_ + 0x3000 + 0x10 * i; }
    // An address in the other half that holds nothing.
    std::uint32_t otherHalf() const { return (base_ ^ 0x80000000u) + 0x5000; }

    std::optional<std::int32_t> find() const { return findShutterCount(mem, camera()); }

    SparseMemory mem;

private:
    std::uint32_t base_;
    std::uint32_t size_;
};

// Lays a cache that would give `count` out at address 0 onwards: whatever follows a
// null pointer into it finds a count that is not there.
void plantDecoyAtZero(SparseMemory& mem, std::uint32_t count) {
    mem.put32(0x0, 0x40);          // as a sentinel or node: next -> 0x40
    mem.put32(0x8, 0x60);          // as a node: record -> 0x60
    mem.put32(0x40, 0x0);          // node 0x40 leads back to 0
    mem.put32(0x48, 0x60);
    mem.put16(0x60, kCount);       // record: code 34, value at 0x80
    mem.put32(0x60 + 12, 0x80);
    mem.put32(0x80, count);
}

constexpr std::uint32_t kDecoy = 666;

class HandBuilt : public ::testing::TestWithParam<Half> {
protected:
    Half half() const { return GetParam(); }
    bool low() const { return GetParam() == Half::Low; }
};

TEST_P(HandBuilt, UnbrokenCacheGivesItsCount) {
    const HandBuiltCache cache(half(), {{kOther, 1}, {kCount, 5}});
    EXPECT_EQ(cache.find(), 5);
}

TEST_P(HandBuilt, NullHandleIsNeverFollowed) {
    HandBuiltCache cache(half(), {{kCount, 5}});
    plantDecoyAtZero(cache.mem, kDecoy);
    cache.mem.put32(layout::kCameraContainer, cache.container());  // a camera object at 0 would point here
    EXPECT_EQ(findShutterCount(cache.mem, kNullHandle), std::nullopt);
    EXPECT_EQ(cache.mem.reads, 0u);
}

TEST_P(HandBuilt, UnreadableHandleGivesNothing) {
    const HandBuiltCache cache(half(), {{kCount, 5}});
    EXPECT_EQ(findShutterCount(cache.mem, cache.otherHalf()), std::nullopt);
    EXPECT_EQ(findShutterCount(cache.mem, 0xFFFFFFF0u), std::nullopt);
}

TEST_P(HandBuilt, HandleWiderThan32BitsIsNotTruncated) {
    if constexpr (sizeof(SdkHandle) <= 4) {
        GTEST_SKIP() << "handles are 32 bits here";
    } else {
        const HandBuiltCache cache(half(), {{kCount, 5}});
        const SdkHandle wide = (SdkHandle{1} << 32) | cache.camera();
        EXPECT_EQ(findShutterCount(cache.mem, wide), std::nullopt);
        EXPECT_EQ(cache.mem.reads, 0u);
    }
}

TEST_P(HandBuilt, UnreadableContainerGivesNothing) {
    HandBuiltCache cache(half(), {{kCount, 5}});
    cache.mem.put32(cache.camera() + layout::kCameraContainer, cache.otherHalf());
    EXPECT_EQ(cache.find(), std::nullopt);
}

TEST_P(HandBuilt, NullSentinelIsNeverFollowed) {
    HandBuiltCache cache(half(), {{kCount, 5}});
    plantDecoyAtZero(cache.mem, kDecoy);
    cache.mem.put32(cache.container() + layout::kContainerSentinel, 0);
    EXPECT_EQ(cache.find(), std::nullopt);
}

TEST_P(HandBuilt, UnreadableSentinelGivesNothing) {
    HandBuiltCache cache(half(), {{kCount, 5}});
    cache.mem.put32(cache.container() + layout::kContainerSentinel, cache.otherHalf());
    EXPECT_EQ(cache.find(), std::nullopt);
    cache.mem.put32(cache.container() + layout::kContainerSentinel, 0xFFFFFFFEu);
    EXPECT_EQ(cache.find(), std::nullopt);
}

TEST_P(HandBuilt, NodeWhoseNextLeavesTheHalfIsNotAMatchAndEndsTheWalk) {
    {
        HandBuiltCache cache(half(), {{kCount, 5}});
        cache.mem.put32(cache.node(0) + layout::kNodeNext, cache.otherHalf());
        EXPECT_EQ(cache.find(), std::nullopt);
    }
    {
        // Past the bad link the list comes back to a count; the walk never gets there.
        HandBuiltCache cache(half(), {{kOther, 1}, {kCount, 5}});
        const std::uint32_t stray = cache.otherHalf();
        cache.mem.put32(cache.node(0) + layout::kNodeNext, stray);
        cache.mem.put32(stray + layout::kNodeNext, cache.node(1));
        EXPECT_EQ(cache.find(), std::nullopt);
    }
}

TEST_P(HandBuilt, NullNextLinkPassesOnlyTheBitTestThenEndsTheWalk) {
    {
        // In the low half a null next link passes the bit-only test, so the node matches.
        HandBuiltCache cache(half(), {{kCount, 5}});
        cache.mem.put32(cache.node(0) + layout::kNodeNext, 0);
        EXPECT_EQ(cache.find(), low() ? std::optional<std::int32_t>(5) : std::nullopt);
    }
    {
        // Not matching, the walk moves to the null link and stops there.
        HandBuiltCache cache(half(), {{kOther, 1}, {kCount, 5}});
        plantDecoyAtZero(cache.mem, kDecoy);
        cache.mem.put32(cache.node(0) + layout::kNodeNext, 0);
        EXPECT_EQ(cache.find(), std::nullopt);
    }
}

TEST_P(HandBuilt, UnreadableNextLinkGivesNothing) {
    HandBuiltCache cache(half(), {{kOther, 1}, {kCount, 5}});
    cache.mem.put32(cache.node(0) + layout::kNodeNext, cache.node(0) + 0x800);  // same half, nothing there
    EXPECT_EQ(cache.find(), std::nullopt);
}

TEST_P(HandBuilt, CycleThatMissesTheSentinelEnds) {
    // Laid out by the virtual camera (its reads are quick), then the second node led
    // back to the first.
    virtualcam::VirtualAddressSpace memory;
    virtualcam::CameraSpec camera;
    camera.cache = CacheSpec{false, half(), {rec(kOther, 1), rec(kOther, 2)}};
    const std::uint32_t object = virtualcam::layOutCamera(memory, camera);
    const auto container = memory.read32(object + layout::kCameraContainer).value();
    const auto sentinel = memory.read32(container + layout::kContainerSentinel).value();
    const auto first = memory.read32(sentinel + layout::kNodeNext).value();
    const auto second = memory.read32(first + layout::kNodeNext).value();
    ASSERT_EQ(memory.read32(second + layout::kNodeNext), sentinel);
    memory.write32(second + layout::kNodeNext, first);
    EXPECT_EQ(findShutterCount(memory, object), std::nullopt);
}

TEST_P(HandBuilt, RecordSlotAcrossTheHalvesIsPassedOver) {
    // A node four bytes below the top of its half: its record slot lies in the other.
    HandBuiltCache cache(half(), {{kOther, 1}, {kCount, 7}});
    const std::uint32_t edge = low() ? 0x7FFFFFF8u : 0xFFFFFFF8u;
    cache.mem.put32(cache.sentinel() + layout::kNodeNext, edge);
    cache.mem.put32(edge + layout::kNodeNext, cache.node(0));
    cache.mem.put32(edge + layout::kNodeRecord, cache.record(0) + 0x100);  // a count record, in the right half
    cache.mem.put16(cache.record(0) + 0x100, kCount);
    cache.mem.put32(cache.record(0) + 0x100 + layout::kRecordValue, cache.value(0));
    EXPECT_EQ(cache.find(), 7);
}

TEST_P(HandBuilt, UnreadableRecordSlotGivesNothing) {
    HandBuiltCache cache(half(), {{kCount, 5}});
    const std::uint32_t bare = cache.node(0) + 0x800;  // a node with only its next link
    cache.mem.put32(cache.sentinel() + layout::kNodeNext, bare);
    cache.mem.put32(bare + layout::kNodeNext, cache.node(0));
    EXPECT_EQ(cache.find(), std::nullopt);
}

TEST_P(HandBuilt, UnreadableCodeGivesNothing) {
    HandBuiltCache cache(half(), {{kCount, 5}});
    cache.mem.put32(cache.node(0) + layout::kNodeRecord, cache.record(0) + 0x800);
    EXPECT_EQ(cache.find(), std::nullopt);
}

TEST_P(HandBuilt, UnreadableValueGivesNothing) {
    HandBuiltCache cache(half(), {{kCount, 5}, {kCount, 6}});
    cache.mem.put32(cache.record(0) + layout::kRecordValue, cache.value(0) + 0x800);
    EXPECT_EQ(cache.find(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothHalves, HandBuilt, ::testing::Values(Half::Low, Half::High),
                         [](const auto& p) { return halfName(p.param); });

TEST(HandBuiltHigh, ValueSlotWrappingToZeroIsPassedOver) {
    // Record at 0xFFFFFFF4: its value slot is address 0, which is never read.
    HandBuiltCache cache(Half::High, {{kOther, 1}, {kCount, 7}});
    const std::uint32_t record = 0xFFFFFFF4u;
    cache.mem.put32(cache.node(0) + layout::kNodeRecord, record);
    cache.mem.put16(record + layout::kRecordCode, kCount);
    cache.mem.put32(0x0, cache.value(0) + 0x100);  // what a read of the slot would find
    cache.mem.put32(cache.value(0) + 0x100, kDecoy);
    EXPECT_EQ(cache.find(), 7);
}

// ---- The walk's length limit -------------------------------------------------------

// A list of `length` nodes that never comes back to the sentinel, computed rather
// than stored; the node at `countAt` holds the count record.
class EndlessList final : public MemoryReader {
public:
    EndlessList(std::uint32_t length, std::uint32_t countAt) : length_(length), countAt_(countAt) {}

    static constexpr std::uint32_t kCamera = 0x1000, kContainer = 0x1100, kSentinel = 0x1200;
    static constexpr std::uint32_t kOtherRecord = 0x1300, kCountRecord = 0x1400, kValue = 0x1500;
    static constexpr std::uint32_t kFirstNode = 0x10000, kNodeStride = 16;
    static constexpr std::int32_t kValueHeld = 42;

    std::optional<std::uint16_t> read16(std::uint32_t a) const override {
        if (a == kOtherRecord) return kOther;
        if (a == kCountRecord) return kCount;
        return std::nullopt;
    }
    std::optional<std::uint32_t> read32(std::uint32_t a) const override {
        switch (a) {
            case kCamera + layout::kCameraContainer: return kContainer;
            case kContainer + layout::kContainerSentinel: return kSentinel;
            case kSentinel + layout::kNodeNext: return kFirstNode;
            case kCountRecord + layout::kRecordValue: return kValue;
            case kValue: return static_cast<std::uint32_t>(kValueHeld);
            default: break;
        }
        if (a < kFirstNode || (a - kFirstNode) / kNodeStride >= length_) return std::nullopt;
        const std::uint32_t index = (a - kFirstNode) / kNodeStride;
        switch ((a - kFirstNode) % kNodeStride) {
            case layout::kNodeNext: return kFirstNode + kNodeStride * (index + 1);
            case layout::kNodeRecord: return index == countAt_ ? kCountRecord : kOtherRecord;
            default: return std::nullopt;
        }
    }

private:
    std::uint32_t length_;
    std::uint32_t countAt_;
};

TEST(WalkLimit, CountAtTheLastAllowedNodeIsFound) {
    const EndlessList list(layout::kMaxNodes + 1, layout::kMaxNodes - 1);
    EXPECT_EQ(findShutterCount(list, EndlessList::kCamera), EndlessList::kValueHeld);
}

TEST(WalkLimit, CountOneNodeFurtherIsNotReached) {
    ASSERT_EQ(layout::kMaxNodes, 1u << 20);
    const EndlessList list(layout::kMaxNodes + 1, layout::kMaxNodes);
    EXPECT_EQ(findShutterCount(list, EndlessList::kCamera), std::nullopt);
}

}  // namespace
}  // namespace frametick
