#pragma once
// The camera SDK seam over the vendor's library, called through its ordinals. The
// library is loaded by the first initialize(); without it every call fails.

#include <memory>
#include <string>

#include "EdsdkLibrary.h"
#include "camera/CameraSdk.h"

namespace frametick::windows {

// What every call answers when the library could not be loaded: the SDK's own
// "internal error", which the reading treats as any failure.
inline constexpr SdkResult kLibraryUnavailable = 0x00000002;

class EdsdkSdk final : public CameraSdk {
public:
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

    // Why the library is not there, once initialize() failed to load it; else empty.
    const std::string& unavailable() const { return unavailable_; }

private:
    std::shared_ptr<const EdsdkLibrary> library_;
    std::string unavailable_;
};

}  // namespace frametick::windows
