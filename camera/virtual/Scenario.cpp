#include "Scenario.h"

namespace frametick::virtualcam {
namespace {

// Records a real cache holds beside the shutter count; the lookup must pass them by.
constexpr std::uint16_t kBatteryLevelCode = 0x0008;
constexpr std::uint16_t kImageQualityCode = 0x0100;
constexpr std::uint16_t kDriveModeCode = 0x0401;
constexpr std::uint16_t kShutterCountCode = 34;

}  // namespace

PropertyValue PropertyValue::text(std::string_view value) {
    PropertyValue v;
    v.bytes.assign(value);
    v.bytes.push_back('\0');
    v.reportedSize = static_cast<std::uint32_t>(v.bytes.size());
    return v;
}

CacheSpec CameraSpec::effectiveCache() const {
    if (cache) return *cache;
    CacheSpec built;
    built.records.push_back(CacheRecord{kBatteryLevelCode, 100});
    built.records.push_back(CacheRecord{kImageQualityCode, 0x00130F0F});
    if (shutterCount) built.records.push_back(CacheRecord{kShutterCountCode, *shutterCount});
    built.records.push_back(CacheRecord{kDriveModeCode, 0});
    return built;
}

Scenario builtinScenario() {
    CameraSpec camera;
    camera.properties = {
        {property::kProductName, PropertyValue::text("Canon EOS 5D Mark III (virtual)")},
        {property::kSerialNumber, PropertyValue::text("VC0000000001")},
        {property::kFirmwareVersion, PropertyValue::text("1.3.3-virtual")},
        {property::kOwnerName, PropertyValue::text("Virtual camera")},
        {property::kArtist, PropertyValue::text("Frametick demo")},
        {property::kCopyright, PropertyValue::text("No real camera connected")},
    };
    camera.shutterCount = 48213;
    Scenario scenario;
    scenario.cameras.push_back(std::move(camera));
    return scenario;
}

}  // namespace frametick::virtualcam
