#pragma once
// The seam to a camera SDK: the ten operations a reading calls, each returning the
// SDK's result code. Out-parameters are written only on success unless the SDK says
// otherwise; callers must not rely on them after a failure.

#include <cstdint>

#include "SdkTypes.h"

namespace frametick {

class CameraSdk {
public:
    virtual ~CameraSdk() = default;

    virtual SdkResult initialize() = 0;                                                  // 1
    virtual SdkResult terminate() = 0;                                                   // 2
    virtual SdkResult release(SdkHandle object) = 0;                                     // 4
    virtual SdkResult getChildCount(SdkHandle list, std::uint32_t& count) = 0;           // 5
    virtual SdkResult getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) = 0;  // 6
    virtual SdkResult getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param,
                                      std::uint32_t& dataType, std::uint32_t& size) = 0;  // 8
    // Writes at most `size` bytes into `buffer`.
    virtual SdkResult getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param,
                                      std::uint32_t size, void* buffer) = 0;              // 9
    virtual SdkResult getCameraList(SdkHandle& list) = 0;                                // 12
    virtual SdkResult openSession(SdkHandle camera) = 0;                                 // 14
    virtual SdkResult closeSession(SdkHandle camera) = 0;                                // 15
};

}  // namespace frametick
