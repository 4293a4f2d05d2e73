#pragma once
// What a virtual camera is: the cameras connected, their properties and caches, and
// the SDK operations that fail instead of working. Read from a scenario file, or
// the built-in one.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "camera/SdkOperation.h"
#include "camera/SdkTypes.h"

namespace frametick::virtualcam {

enum class Half { Low, High };

struct PropertyValue {
    // Set: get-size fails with this code.
    std::optional<SdkResult> sizeFailure;
    std::uint32_t reportedSize = 0;
    // Exactly reportedSize bytes, as get-data delivers them.
    std::string bytes;

    static PropertyValue text(std::string_view value);  // with its zero byte
};

struct CacheRecord {
    std::uint16_t code = 0;
    std::optional<std::uint32_t> value;  // nullopt: the record's value pointer is null
    bool recordInOtherHalf = false;
    bool valueInOtherHalf = false;
};

struct CacheSpec {
    bool nullContainer = false;
    Half half = Half::Low;
    // In list order; nullopt: a node whose record pointer is null.
    std::vector<std::optional<CacheRecord>> records;
};

struct CameraSpec {
    std::map<PropertyId, PropertyValue> properties;
    std::optional<std::uint32_t> shutterCount;
    // Replaces the cache shutterCount would build.
    std::optional<CacheSpec> cache;

    // The cache this camera's object points to.
    CacheSpec effectiveCache() const;
};

struct Scenario {
    std::map<SdkOperation, SdkResult> results;
    std::vector<CameraSpec> cameras;
};

// One camera with all six texts, a plausible count, and texts that say it is virtual.
Scenario builtinScenario();

// What a scenario may ask the virtual camera to hold: a file can be small and still
// ask for gigabytes, so each kind of thing has a budget over the whole scenario.
namespace scenario_limit {
inline constexpr std::size_t kFileBytes = 16u << 20;     // read no more of a file
inline constexpr std::size_t kJsonDepth = 32;            // nesting of arrays and objects
inline constexpr std::size_t kJsonValues = 1u << 18;     // values of any kind in the file
inline constexpr std::size_t kCameras = 64;
inline constexpr std::size_t kProperties = 4096;         // over all cameras
inline constexpr std::size_t kPropertySize = 1u << 20;   // one property's reported size
inline constexpr std::size_t kTextBytes = 4u << 20;      // every property's bytes together
inline constexpr std::size_t kCacheRecords = 1u << 16;   // over all cameras
}  // namespace scenario_limit

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ScenarioError naming the source, the position and the problem, and for a
// scenario beyond a limit above, the limit.
Scenario parseScenario(std::string_view json, std::string_view sourceName);

// A regular file of at most scenario_limit::kFileBytes, read whole; anything else
// (missing, a directory, a device, a FIFO, larger) throws ScenarioError saying so.
std::string readScenarioFile(const std::string& path);

// readScenarioFile, then parseScenario.
Scenario loadScenarioFile(const std::string& path);

}  // namespace frametick::virtualcam
