#include "EdsdkSdk.h"

#include "SdkApi.h"

namespace frametick::windows {
namespace {

FrametickSdkRef toRef(SdkHandle handle) { return reinterpret_cast<FrametickSdkRef>(handle); }
SdkHandle toHandle(FrametickSdkRef ref) { return reinterpret_cast<SdkHandle>(ref); }

}  // namespace

SdkResult EdsdkSdk::initialize() { return frametick_sdk_initialize(); }

SdkResult EdsdkSdk::terminate() { return frametick_sdk_terminate(); }

SdkResult EdsdkSdk::release(SdkHandle object) { return frametick_sdk_release(toRef(object)); }

SdkResult EdsdkSdk::getChildCount(SdkHandle list, std::uint32_t& count) {
    return frametick_sdk_get_child_count(toRef(list), &count);
}

SdkResult EdsdkSdk::getChildAtIndex(SdkHandle list, std::int32_t index, SdkHandle& child) {
    FrametickSdkRef ref = nullptr;
    const SdkResult result = frametick_sdk_get_child(toRef(list), index, &ref);
    if (result == kSdkOk) child = toHandle(ref);
    return result;
}

SdkResult EdsdkSdk::getPropertySize(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t& dataType,
                                    std::uint32_t& size) {
    return frametick_sdk_get_property_size(toRef(camera), id, param, &dataType, &size);
}

SdkResult EdsdkSdk::getPropertyData(SdkHandle camera, PropertyId id, std::int32_t param, std::uint32_t size,
                                    void* buffer) {
    return frametick_sdk_get_property_data(toRef(camera), id, param, size, buffer);
}

SdkResult EdsdkSdk::getCameraList(SdkHandle& list) {
    FrametickSdkRef ref = nullptr;
    const SdkResult result = frametick_sdk_get_camera_list(&ref);
    if (result == kSdkOk) list = toHandle(ref);
    return result;
}

SdkResult EdsdkSdk::openSession(SdkHandle camera) { return frametick_sdk_open_session(toRef(camera)); }

SdkResult EdsdkSdk::closeSession(SdkHandle camera) { return frametick_sdk_close_session(toRef(camera)); }

}  // namespace frametick::windows
