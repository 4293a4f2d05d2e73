#pragma once
// A camera backend whose count, when the body does not tell it over USB, comes from
// the newest photo on the body's card. Everything else is the wrapped backend's.

#include <memory>
#include <optional>

#include "camera/CameraBackend.h"
#include "camera/ConnectView.h"
#include "cardcount/CardCount.h"

namespace frametick::cardcount {

class CardCountingBackend final : public CameraBackend {
public:
    explicit CardCountingBackend(std::unique_ptr<CameraBackend> inner);

    CameraSdk& sdk() override { return inner_->sdk(); }
    ShutterCountSource& shutterCountSource() override { return source_; }
    std::vector<std::string> notes() const override { return inner_->notes(); }
    CountOrigin countOrigin() const override;
    CameraCard* card(SdkHandle camera) override { return inner_->card(camera); }

    CameraBackend& inner() { return *inner_; }
    // Object bytes read off the card by the last reading.
    std::uint64_t cardBytesRead() const { return cardBytesRead_; }

private:
    class Source final : public ShutterCountSource {
    public:
        explicit Source(CardCountingBackend& owner) : owner_(owner) {}
        std::optional<std::int32_t> shutterCount(SdkHandle camera) override;
        void setStageView(ConnectView* view) override { view_ = view; }

    private:
        CardCountingBackend& owner_;
        ConnectView* view_ = nullptr;
    };

    std::unique_ptr<CameraBackend> inner_;
    Source source_;
    std::optional<CountOrigin> cardOrigin_;  // set when the last reading went to the card
    std::uint64_t cardBytesRead_ = 0;
};

}  // namespace frametick::cardcount
