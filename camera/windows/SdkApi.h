#pragma once
// Our declarations of the ten operations of the camera SDK library (EDSDK.DLL).
// The program finds them by ordinal when it loads the library (EdsdkLibrary.cpp),
// and takes only their types from here; the names below are ours and never reach
// the library. The test library defines them, exported by ordinal (edsdk.def).
// The 32-bit library uses __stdcall, so the i686 build must call it that way;
// x86-64 has one calling convention.

#include <cstdint>

#if defined(__i386__) || defined(_M_IX86)
#define FRAMETICK_SDKAPI __stdcall
#else
#define FRAMETICK_SDKAPI
#endif

extern "C" {

// An object the SDK owns (a camera list, a camera): pointer-sized.
typedef void* FrametickSdkRef;
typedef std::uint32_t FrametickSdkResult;

// Stack bytes in the comments are the i686 decoration in edsdk.def.
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_initialize(void);  // 1, @0
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_terminate(void);   // 2, @0
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_release(FrametickSdkRef object);  // 4, @4
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_child_count(FrametickSdkRef list,
                                                                                       std::uint32_t* count);  // 5, @8
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_child(FrametickSdkRef list,
                                                                                 std::int32_t index,
                                                                                 FrametickSdkRef* child);  // 6, @12
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_property_size(
    FrametickSdkRef camera, std::uint32_t propertyId, std::int32_t param, std::uint32_t* dataType,
    std::uint32_t* size);  // 8, @20
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_property_data(
    FrametickSdkRef camera, std::uint32_t propertyId, std::int32_t param, std::uint32_t size,
    void* buffer);  // 9, @20
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_get_camera_list(FrametickSdkRef* list);  // 12, @4
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_open_session(FrametickSdkRef camera);   // 14, @4
FrametickSdkResult FRAMETICK_SDKAPI frametick_sdk_close_session(FrametickSdkRef camera);  // 15, @4

}  // extern "C"
