// The PTP reader (makePtpBackend) over a carrier whose every answer comes from the
// input: a body's DeviceInfo, property descriptions, Canon's events, the card's
// listings and the photo's bytes, or the carrier failing at any point. The reading
// ends, re-enables Connect and gives back every handle, whatever it was sent.
//
// The input is a run of answers, one per operation the reader sends, in order:
//   u8 kind (0: the body answers, 1: the carrier fails), u16 response code, u16 length,
//   then that many bytes of data (a length past the input takes what is left).
// Once the input is used up, the carrier fails as lost.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "camera/ConnectSequence.h"
#include "camera/ptp/PtpSdk.h"
#include "ui/RecordingView.h"
#ifdef FRAMETICK_FUZZ_CARD_COUNT
#include "cardcount/CardCountingBackend.h"
#endif

namespace {

using namespace frametick;

class InputTransport final : public ptp::PtpTransport {
public:
    explicit InputTransport(std::span<const std::uint8_t> input) : input_(input) {}

    std::optional<ptp::OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params, bool,
                                            std::size_t) override {
        // The carrier owns the session: the reader must never send it.
        FRAMETICK_FUZZ_CHECK(operation != 0x1002 && operation != 0x1003);
        FRAMETICK_FUZZ_CHECK(params.size() <= ptp::kMaxOperationParams);
        constexpr std::size_t kHead = 5;
        if (input_.size() < kHead) return fail(ptp::TransportFailure::kLost);
        const std::uint8_t kind = input_[0];
        const auto code = static_cast<std::uint16_t>(input_[1] | (input_[2] << 8));
        std::size_t length = static_cast<std::size_t>(input_[3] | (input_[4] << 8));
        input_ = input_.subspan(kHead);
        length = std::min(length, input_.size());
        const auto data = input_.first(length);
        input_ = input_.subspan(length);
        if (kind % 2 == 1) return fail(static_cast<ptp::TransportFailure>(1 + code % 5));
        failure_ = ptp::TransportFailure::kNone;
        // Data beyond the caller's bound is passed on as it came: the reader must refuse it.
        return ptp::OperationResult{code, {}, {data.begin(), data.end()}};
    }
    ptp::TransportFailure failure() const override { return failure_; }
    std::string error() const override { return failure_ == ptp::TransportFailure::kNone ? "" : "from the input"; }

private:
    std::nullopt_t fail(ptp::TransportFailure why) {
        failure_ = why;
        return std::nullopt;
    }
    std::span<const std::uint8_t> input_;
    ptp::TransportFailure failure_ = ptp::TransportFailure::kNone;
};

class OneDevice final : public ptp::PtpDeviceList {
public:
    explicit OneDevice(std::span<const std::uint8_t> input) : input_(input) {}
    std::vector<ptp::PtpDeviceEntry> cameras(std::string&) override { return {{"fuzz", "Fuzzed body", "", ""}}; }
    std::unique_ptr<ptp::PtpTransport> open(const ptp::PtpDeviceEntry&, std::string&, ptp::OpenFailure&) override {
        return std::make_unique<InputTransport>(input_);
    }

private:
    std::span<const std::uint8_t> input_;
};

class Backend final : public CameraBackend {
public:
    explicit Backend(std::span<const std::uint8_t> input)
        : sdk_(std::make_unique<OneDevice>(input), {}), counts_(sdk_) {}
    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return counts_; }
    CountOrigin countOrigin() const override { return sdk_.countOrigin(); }
    CameraCard* card(SdkHandle camera) override { return sdk_.card(camera); }
    ptp::PtpSdk& ptpSdk() { return sdk_; }

private:
    struct Counts final : ShutterCountSource {
        explicit Counts(ptp::PtpSdk& s) : sdk(s) {}
        std::optional<std::int32_t> shutterCount(SdkHandle camera) override { return sdk.shutterCounter(camera); }
        ptp::PtpSdk& sdk;
    };
    ptp::PtpSdk sdk_;
    Counts counts_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto owned = std::make_unique<Backend>(std::span<const std::uint8_t>(data, size));
    Backend& backend = *owned;
    ui::RecordingView view;
#ifdef FRAMETICK_FUZZ_CARD_COUNT
    cardcount::CardCountingBackend counting(std::move(owned));
    runConnectSequence(counting, view);
#else
    runConnectSequence(backend, view);
#endif
    FRAMETICK_FUZZ_CHECK(view.connectEnabled);
    FRAMETICK_FUZZ_CHECK(backend.ptpSdk().liveHandles() == 0);
    return 0;
}
