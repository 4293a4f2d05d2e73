#pragma once
// Wraps a backend and writes every SDK call, with its arguments and result, one a
// line: "sdk <ordinal> <role>(<arguments>) -> 0x<result>". Out-arguments show the
// value the call left in them, after an "&".

#include <ostream>

#include "camera/CameraBackend.h"

namespace frametick::app {

class TracingBackend final : public CameraBackend, private CameraSdk {
public:
    TracingBackend(CameraBackend& inner, std::ostream& out) : inner_(inner), out_(out) {}

    CameraSdk& sdk() override { return *this; }
    ShutterCountSource& shutterCountSource() override { return inner_.shutterCountSource(); }
    std::vector<std::string> notes() const override { return inner_.notes(); }
    CountOrigin countOrigin() const override { return inner_.countOrigin(); }
    CameraCard* card(SdkHandle camera) override { return inner_.card(camera); }

private:
    SdkResult initialize() override;
    SdkResult terminate() override;
    SdkResult release(SdkHandle object) override;
    SdkResult getChildCount(SdkHandle list, std::uint32_t& count) override;
    SdkResult getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) override;
    SdkResult getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                              std::uint32_t& size) override;
    SdkResult getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                              void* buffer) override;
    SdkResult getCameraList(SdkHandle& list) override;
    SdkResult openSession(SdkHandle camera) override;
    SdkResult closeSession(SdkHandle camera) override;

    CameraBackend& inner_;
    std::ostream& out_;
};

}  // namespace frametick::app
