#pragma once
// The camera SDK seam over the vendor's library, called through its ordinals.

#include "camera/CameraSdk.h"

namespace frametick::windows {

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
};

}  // namespace frametick::windows
