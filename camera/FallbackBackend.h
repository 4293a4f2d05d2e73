#pragma once
// Two camera backends tried in turn within one reading: the first where it is there
// and lists a camera, else the second. On Windows the first is Canon's EDSDK, which
// reads the EOS bodies it knows, and the second WPD, which reads any camera.
//
// The choice is made inside the SDK calls the reading makes anyway, so that its
// steps and status texts are those of whichever backend reads: the first stands
// down (its list given back, the SDK terminated) before the second starts, and every
// handle the reading holds is the backend's that reads.

#include <functional>
#include <memory>

#include "CameraBackend.h"

namespace frametick {

class FallbackBackend final : public CameraBackend {
public:
    using Maker = std::function<std::unique_ptr<CameraBackend>()>;
    // `absent`: whether the first's failed initialize means it is not there at all
    // (its library missing) rather than a failure of its own, which stands.
    FallbackBackend(std::unique_ptr<CameraBackend> first, std::function<bool()> absent, Maker second);

    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return source_; }
    std::vector<std::string> notes() const override;
    CountOrigin countOrigin() const override;
    CameraCard* card(SdkHandle camera) override { return active().card(camera); }

    // Whether the last reading went to the second backend.
    bool fellBack() const { return second_ && usingSecond_; }

private:
    class Sdk final : public CameraSdk {
    public:
        explicit Sdk(FallbackBackend& owner) : owner_(owner) {}
        SdkResult initialize() override;
        SdkResult terminate() override;
        SdkResult release(SdkHandle object) override { return sdk().release(object); }
        SdkResult getChildCount(SdkHandle list, std::uint32_t& count) override;
        SdkResult getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) override {
            return sdk().getChildAtIndex(list, index, child);
        }
        SdkResult getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                                  std::uint32_t& size) override {
            return sdk().getPropertySize(camera, id, param, dataType, size);
        }
        SdkResult getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                  void* buffer) override {
            return sdk().getPropertyData(camera, id, param, size, buffer);
        }
        SdkResult getCameraList(SdkHandle& list) override;
        SdkResult openSession(SdkHandle camera) override { return sdk().openSession(camera); }
        SdkResult closeSession(SdkHandle camera) override { return sdk().closeSession(camera); }

    private:
        CameraSdk& sdk() { return owner_.active().sdk(); }
        FallbackBackend& owner_;
        // The first's count of the list it handed out, asked once to decide.
        SdkHandle countedList_ = kNullHandle;
        SdkResult countResult_ = kSdkOk;
        std::uint32_t count_ = 0;
        bool counted_ = false;
    };

    class Source final : public ShutterCountSource {
    public:
        explicit Source(FallbackBackend& owner) : owner_(owner) {}
        std::optional<std::int32_t> shutterCount(SdkHandle camera) override {
            return owner_.active().shutterCountSource().shutterCount(camera);
        }
        void setStageView(ConnectView* view) override {
            view_ = view;
            owner_.active().shutterCountSource().setStageView(view);
        }
        ConnectView* view() const { return view_; }

    private:
        FallbackBackend& owner_;
        ConnectView* view_ = nullptr;
    };

    CameraBackend& active() { return usingSecond_ ? *second_ : *first_; }
    const CameraBackend& active() const { return usingSecond_ ? *second_ : *first_; }
    // Makes the second backend (once); false when it cannot be made.
    bool haveSecond();

    std::unique_ptr<CameraBackend> first_;
    std::function<bool()> absent_;
    Maker makeSecond_;
    std::unique_ptr<CameraBackend> second_;
    bool usingSecond_ = false;
    bool secondStarted_ = false;  // its initialize succeeded and is not yet terminated
    bool secondFoundCamera_ = false;  // the second listed a camera in this reading
    Sdk sdk_{*this};
    Source source_{*this};
};

}  // namespace frametick
