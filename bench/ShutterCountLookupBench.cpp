// The cache walk over caches of 10, 1,000 and 100,000 nodes, the count in the last;
// the "per_node" counter is the time for one node.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "camera/ShutterCountLookup.h"
#include "camera/virtual/Scenario.h"
#include "camera/virtual/VirtualAddressSpace.h"
#include "camera/virtual/VirtualSdk.h"

namespace frametick {
namespace {

using virtualcam::CacheRecord;
using virtualcam::CacheSpec;
using virtualcam::Half;

// Must differ from kShutterCountCode, or the filler records would count as matches and the walk
// could end before the last node.
constexpr std::uint16_t kOtherCode = 0x0008;

// Puts the count behind nodes - 1 fillers, so that a lookup has to pass them all: 10 nodes are
// nine fillers and then the count.
virtualcam::CameraSpec cameraWithNodes(std::int64_t nodes, Half half) {
    CacheSpec cache;
    cache.half = half;
    for (std::int64_t i = 1; i < nodes; ++i) cache.records.emplace_back(CacheRecord{kOtherCode, 1});
    cache.records.emplace_back(CacheRecord{cache_layout::kShutterCountCode, 48213});
    virtualcam::CameraSpec camera;
    camera.cache = cache;
    return camera;
}

// The rate flag multiplies `nodes` by the iterations and divides by the elapsed time; kInvert
// turns nodes per second into seconds per node. A walk of 1,000 nodes taking 2 microseconds shows
// as 2 nanoseconds.
void reportPerNode(benchmark::State& state, std::int64_t nodes) {
    state.SetItemsProcessed(state.iterations() * nodes);
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(nodes),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The simulated address space the native virtual camera uses.
void BM_LookupVirtualAddressSpace(benchmark::State& state) {
    const std::int64_t nodes = state.range(0);
    const Half half = state.range(1) == 0 ? Half::Low : Half::High;
    virtualcam::VirtualAddressSpace memory;
    const std::uint32_t camera = virtualcam::layOutCamera(memory, cameraWithNodes(nodes, half));
    // Checked once before the timed loop, so that a failed lookup is reported as an error instead
    // of a fast time, and the check itself costs the measurement nothing.
    if (findShutterCount(memory, camera) != 48213) state.SkipWithError("the count was not found");
    for (auto _ : state) benchmark::DoNotOptimize(findShutterCount(memory, camera));
    reportPerNode(state, nodes);
}
// Six runs: each of the three sizes with the cache in the low half (0) and in the high half (1).
BENCHMARK(BM_LookupVirtualAddressSpace)
    ->ArgNames({"nodes", "high"})
    ->ArgsProduct({{10, 1000, 100000}, {0, 1}});

// The same walk over one flat block with a bounds check per read: what the walk
// itself costs when a read is as cheap as a guarded read can be.
class FlatMemory final : public virtualcam::VirtualMemory {
public:
    // Addresses are this base plus an offset into bytes_. One below the base wraps to a huge
    // unsigned offset, which the reads refuse: address 0 becomes 0xFFF00000.
    static constexpr std::uint32_t kBase = 0x00100000;
    // Ignores the half, since there is one block. Sizes round up to a multiple of four, so 6 bytes
    // take 8 and the next allocation starts aligned; resize fills the new bytes with zeros.
    std::uint32_t allocate(Half, std::uint32_t size) override {
        const auto at = static_cast<std::uint32_t>(bytes_.size());
        bytes_.resize(bytes_.size() + (size + 3u) / 4u * 4u);
        return kBase + at;
    }
    void write16(std::uint32_t a, std::uint16_t v) override { std::memcpy(&bytes_.at(a - kBase), &v, 2); }
    void write32(std::uint32_t a, std::uint32_t v) override { std::memcpy(&bytes_.at(a - kBase), &v, 4); }
    std::optional<std::uint16_t> read16(std::uint32_t a) const override {
        const std::uint32_t off = a - kBase;
        // The first test keeps the subtraction from wrapping. With 8 bytes held, offset 6 leaves 2
        // and is read, while offset 7 leaves 1 and is refused.
        if (off > bytes_.size() || bytes_.size() - off < 2) return std::nullopt;
        std::uint16_t v;
        std::memcpy(&v, bytes_.data() + off, 2);
        return v;
    }
    std::optional<std::uint32_t> read32(std::uint32_t a) const override {
        const std::uint32_t off = a - kBase;
        if (off > bytes_.size() || bytes_.size() - off < 4) return std::nullopt;
        std::uint32_t v;
        std::memcpy(&v, bytes_.data() + off, 4);
        return v;
    }

private:
    // May move as it grows; the addresses handed out stay good because they are offsets, not
    // pointers.
    std::vector<std::uint8_t> bytes_;
};

void BM_LookupFlatMemory(benchmark::State& state) {
    const std::int64_t nodes = state.range(0);
    FlatMemory memory;
    // The half is fixed at Low because FlatMemory's allocate pays it no heed.
    const std::uint32_t camera = virtualcam::layOutCamera(memory, cameraWithNodes(nodes, Half::Low));
    if (findShutterCount(memory, camera) != 48213) state.SkipWithError("the count was not found");
    for (auto _ : state) benchmark::DoNotOptimize(findShutterCount(memory, camera));
    reportPerNode(state, nodes);
}
BENCHMARK(BM_LookupFlatMemory)->ArgName("nodes")->Arg(10)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace frametick
