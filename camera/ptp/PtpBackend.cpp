#include "PtpBackend.h"

#include "PtpSdk.h"

namespace frametick::ptp {
namespace {

class CounterSource final : public ShutterCountSource {
public:
    explicit CounterSource(PtpSdk& sdk) : sdk_(sdk) {}
    std::optional<std::int32_t> shutterCount(SdkHandle camera) override { return sdk_.shutterCounter(camera); }

private:
    PtpSdk& sdk_;
};

class PtpBackend final : public CameraBackend {
public:
    PtpBackend(std::unique_ptr<PtpDeviceList> devices, PtpBackendOptions options)
        : sdk_(std::move(devices), std::move(options)), counts_(sdk_) {}

    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return counts_; }
    std::vector<std::string> notes() const override { return sdk_.notes(); }
    CountOrigin countOrigin() const override { return sdk_.countOrigin(); }
    CameraCard* card(SdkHandle camera) override { return sdk_.card(camera); }

private:
    PtpSdk sdk_;
    CounterSource counts_;
};

}  // namespace

std::unique_ptr<CameraBackend> makePtpBackend(std::unique_ptr<PtpDeviceList> devices, PtpBackendOptions options) {
    return std::make_unique<PtpBackend>(std::move(devices), std::move(options));
}

}  // namespace frametick::ptp
