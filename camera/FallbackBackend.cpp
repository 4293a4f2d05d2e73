#include "FallbackBackend.h"

namespace frametick {

FallbackBackend::FallbackBackend(std::unique_ptr<CameraBackend> first, std::function<bool()> absent, Maker second)
    : first_(std::move(first)), absent_(std::move(absent)), makeSecond_(std::move(second)) {}

bool FallbackBackend::haveSecond() {
    if (!second_ && makeSecond_) second_ = makeSecond_();
    if (!second_) return false;
    second_->shutterCountSource().setStageView(source_.view());
    return true;
}

std::vector<std::string> FallbackBackend::notes() const {
    auto notes = first_->notes();
    if (usingSecond_) {
        const auto more = second_->notes();
        notes.insert(notes.end(), more.begin(), more.end());
    }
    return notes;
}

CountOrigin FallbackBackend::countOrigin() const {
    if (!usingSecond_) return first_->countOrigin();
    CountOrigin origin = second_->countOrigin();
    // No camera at all: why the first was not there belongs to the answer too. Once
    // the second found one, the first has nothing to do with how its reading went.
    const std::string why = first_->countOrigin().note;
    if (origin.source.empty() && !secondFoundCamera_ && !why.empty())
        origin.note = origin.note.empty() ? why : origin.note + "; " + why;
    return origin;
}

SdkResult FallbackBackend::Sdk::initialize() {
    owner_.usingSecond_ = false;
    owner_.secondStarted_ = false;
    owner_.secondFoundCamera_ = false;
    counted_ = false;
    const SdkResult result = owner_.first_->sdk().initialize();
    if (result == kSdkOk || !owner_.absent_ || !owner_.absent_() || !owner_.haveSecond()) return result;
    owner_.usingSecond_ = true;
    const SdkResult second = owner_.second_->sdk().initialize();
    owner_.secondStarted_ = second == kSdkOk;
    return second;
}

SdkResult FallbackBackend::Sdk::terminate() {
    if (!owner_.usingSecond_) return owner_.first_->sdk().terminate();
    if (!owner_.secondStarted_) return kSdkOk;  // the first has already been terminated
    owner_.secondStarted_ = false;
    return owner_.second_->sdk().terminate();
}

SdkResult FallbackBackend::Sdk::getCameraList(SdkHandle& list) {
    if (owner_.usingSecond_) return owner_.second_->sdk().getCameraList(list);
    CameraSdk& first = owner_.first_->sdk();
    SdkHandle firstList = kNullHandle;
    const SdkResult listed = first.getCameraList(firstList);
    // A failure of the first's own stands, as it does without a second.
    if (listed != kSdkOk) return listed;
    std::uint32_t count = 0;
    countResult_ = first.getChildCount(firstList, count);
    if (countResult_ != kSdkOk || count > 0 || !owner_.haveSecond()) {
        countedList_ = firstList;
        count_ = count;
        counted_ = true;
        list = firstList;
        return kSdkOk;
    }
    // The first lists no camera: it stands down before the second starts.
    first.release(firstList);
    first.terminate();
    owner_.usingSecond_ = true;
    const SdkResult started = owner_.second_->sdk().initialize();
    if (started != kSdkOk) return started;
    owner_.secondStarted_ = true;
    return owner_.second_->sdk().getCameraList(list);
}

SdkResult FallbackBackend::Sdk::getChildCount(SdkHandle list, std::uint32_t& count) {
    if (!owner_.usingSecond_ && counted_ && list == countedList_) {
        counted_ = false;
        if (countResult_ == kSdkOk) count = count_;
        return countResult_;
    }
    const SdkResult result = sdk().getChildCount(list, count);
    if (owner_.usingSecond_ && result == kSdkOk && count > 0) owner_.secondFoundCamera_ = true;
    return result;
}

}  // namespace frametick
