#pragma once
// Stands in for a camera SDK this platform does not have: initialise fails, so a
// reading ends on "Error Connecting Camera" and every later call fails too.

#include "camera/CameraBackend.h"

namespace frametick::app {

// What every operation answers.
inline constexpr SdkResult kNoCameraSdk = 0x00000001;

class UnavailableBackend final : public CameraBackend, private CameraSdk, private ShutterCountSource {
public:
    CameraSdk& sdk() override { return *this; }
    ShutterCountSource& shutterCountSource() override { return *this; }
    std::vector<std::string> notes() const override;

private:
    SdkResult initialize() override { return kNoCameraSdk; }
    SdkResult terminate() override { return kNoCameraSdk; }
    SdkResult release(SdkHandle) override { return kNoCameraSdk; }
    SdkResult getChildCount(SdkHandle, std::uint32_t&) override { return kNoCameraSdk; }
    SdkResult getChildAtIndex(SdkHandle, std::int32_t, SdkHandle&) override { return kNoCameraSdk; }
    SdkResult getPropertySize(SdkHandle, PropertyId, std::int32_t, std::uint32_t&, std::uint32_t&) override {
        return kNoCameraSdk;
    }
    SdkResult getPropertyData(SdkHandle, PropertyId, std::int32_t, std::uint32_t, void*) override {
        return kNoCameraSdk;
    }
    SdkResult getCameraList(SdkHandle&) override { return kNoCameraSdk; }
    SdkResult openSession(SdkHandle) override { return kNoCameraSdk; }
    SdkResult closeSession(SdkHandle) override { return kNoCameraSdk; }
    std::optional<std::int32_t> shutterCount(SdkHandle) override { return std::nullopt; }
};

}  // namespace frametick::app
