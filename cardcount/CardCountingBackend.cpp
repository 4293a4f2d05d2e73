#include "CardCountingBackend.h"

#include <array>
#include <cstring>

#include "camera/ConnectSequence.h"
#include "camera/StatusText.h"

namespace frametick::cardcount {
namespace {

// A text property of the open camera, as the reading itself reads it; empty when the
// SDK does not give it.
std::string textOf(CameraSdk& sdk, SdkHandle camera, PropertyId id) {
    std::uint32_t dataType = 0;
    std::uint32_t size = 0;
    if (sdk.getPropertySize(camera, id, 0, dataType, size) != kSdkOk || size == 0 || size > kMaxPropertySize) return {};
    std::array<char, kMaxPropertySize> buffer{};
    if (sdk.getPropertyData(camera, id, 0, size, buffer.data()) != kSdkOk) return {};
    const auto* end = static_cast<const char*>(std::memchr(buffer.data(), 0, size));
    return std::string(buffer.data(), end ? static_cast<std::size_t>(end - buffer.data()) : size);
}

}  // namespace

CardCountingBackend::CardCountingBackend(std::unique_ptr<CameraBackend> inner)
    : inner_(std::move(inner)), source_(*this) {}

CountOrigin CardCountingBackend::countOrigin() const {
    if (!cardOrigin_) return inner_->countOrigin();
    CountOrigin origin = *cardOrigin_;
    origin.make = inner_->countOrigin().make;
    return origin;
}

std::optional<std::int32_t> CardCountingBackend::Source::shutterCount(SdkHandle camera) {
    owner_.cardOrigin_.reset();
    owner_.cardBytesRead_ = 0;
    if (auto count = owner_.inner_->shutterCountSource().shutterCount(camera)) return count;
    CameraCard* card = owner_.inner_->card(camera);
    if (!card) return std::nullopt;
    CameraSdk& sdk = owner_.inner_->sdk();
    const BodyTexts body{owner_.inner_->countOrigin().make, textOf(sdk, camera, property::kProductName),
                         textOf(sdk, camera, property::kSerialNumber)};
    ConnectView* view = view_;
    const auto found = countFromCard(*card, body, [view](std::string_view stage) {
        if (!view) return;
        view->setStatus(stage == "card" ? status::kReadingCard : status::kReadingCardPhoto);
    });
    owner_.cardOrigin_ = found.origin;
    owner_.cardBytesRead_ = found.bytesRead;
    if (!found.count) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*found.count));
}

}  // namespace frametick::cardcount
