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

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ScenarioError naming the source, the position and the problem.
Scenario parseScenario(std::string_view json, std::string_view sourceName);
Scenario loadScenarioFile(const std::string& path);

}  // namespace frametick::virtualcam
