#pragma once
// Finds the shutter count in the SDK's private property cache: a circular list of
// records hanging off the camera object, of which the one with code 34 holds the
// count. Reads only; every way of not finding it gives nothing.

#include <cstdint>
#include <optional>

#include "MemoryReader.h"
#include "SdkTypes.h"
#include "ShutterCountSource.h"

namespace frametick {

namespace cache_layout {
inline constexpr std::uint32_t kCameraContainer = 20;  // camera object -> cache container
inline constexpr std::uint32_t kContainerSentinel = 4;  // container -> sentinel node
inline constexpr std::uint32_t kNodeNext = 0;           // node -> next node
inline constexpr std::uint32_t kNodeRecord = 8;         // node -> property record
inline constexpr std::uint32_t kRecordCode = 0;         // record -> 16-bit code
inline constexpr std::uint32_t kRecordValue = 12;       // record -> value
inline constexpr std::uint16_t kShutterCountCode = 34;
// A list this long is taken as corrupt rather than walked for ever.
inline constexpr std::uint32_t kMaxNodes = 1u << 20;
}  // namespace cache_layout

std::optional<std::int32_t> findShutterCount(const MemoryReader& memory, SdkHandle camera);

// The lookup as a backend's shutter-count source, over the memory the SDK lives in.
class CacheShutterCountSource final : public ShutterCountSource {
public:
    explicit CacheShutterCountSource(const MemoryReader& memory) : memory_(memory) {}
    std::optional<std::int32_t> shutterCount(SdkHandle camera) override {
        return findShutterCount(memory_, camera);
    }

private:
    const MemoryReader& memory_;
};

}  // namespace frametick
