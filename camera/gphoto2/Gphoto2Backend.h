#pragma once
// The libgphoto2 SDK as a complete backend: the shutter count is a camera setting
// there (Canon's shutter counter), not something kept in a private cache.

#include <string>
#include <vector>

#include "Gphoto2Sdk.h"
#include "camera/CameraBackend.h"
#include "camera/ShutterCountSource.h"

namespace frametick::gphoto2 {

class ShutterCounterSource final : public ShutterCountSource {
public:
    explicit ShutterCounterSource(Gphoto2Sdk& sdk) : sdk_(sdk) {}
    std::optional<std::int32_t> shutterCount(SdkHandle camera) override { return sdk_.shutterCounter(camera); }

private:
    Gphoto2Sdk& sdk_;
};

class Gphoto2Backend final : public CameraBackend {
public:
    explicit Gphoto2Backend(std::string port, bool libraryLog = false,
                            std::chrono::seconds timeout = std::chrono::seconds{60})
        : sdk_(std::move(port), libraryLog, timeout), counts_(sdk_) {}

    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return counts_; }
    std::vector<std::string> notes() const override { return sdk_.notes(); }
    CountOrigin countOrigin() const override {
        CountOrigin origin = sdk_.countOrigin();
        if (origin.note.empty()) origin.note = sdk_.readingNote();
        return origin;
    }
    CameraCard* card(SdkHandle camera) override { return sdk_.card(camera); }
    Gphoto2Sdk& gphoto2Sdk() { return sdk_; }

private:
    Gphoto2Sdk sdk_;
    ShutterCounterSource counts_;
};

}  // namespace frametick::gphoto2
