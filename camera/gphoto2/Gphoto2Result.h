#pragma once
// The result codes of the libgphoto2 camera SDK. Failures of our own have fixed
// codes; a failure libgphoto2 reports is passed on as kLibraryError plus the
// magnitude of libgphoto2's (negative) code, so a trace still shows which one it was.

#include <cstdint>

#include "camera/SdkTypes.h"

namespace frametick::gphoto2::result {

inline constexpr SdkResult kNotInitialized = 0x00000007;
inline constexpr SdkResult kAlreadyInitialized = 0x00000008;
inline constexpr SdkResult kDriverMissing = 0x00000009;   // no ptp2 camera driver to load
inline constexpr SdkResult kInvalidParameter = 0x00000060;
inline constexpr SdkResult kInvalidHandle = 0x00000061;
inline constexpr SdkResult kBufferTooSmall = 0x00000063;
inline constexpr SdkResult kIndexOutOfRange = 0x00000064;
inline constexpr SdkResult kPropertyUnavailable = 0x00000050;
inline constexpr SdkResult kUnknownPort = 0x000000C0;     // not a usb: or ptpip: port
inline constexpr SdkResult kSessionNotOpen = 0x00002003;
inline constexpr SdkResult kSessionAlreadyOpen = 0x0000201E;

inline constexpr SdkResult kLibraryError = 0x00010000;

// A libgphoto2 result (negative on failure) as ours.
constexpr SdkResult fromLibrary(int gpResult) {
    if (gpResult >= 0) return kSdkOk;
    const auto magnitude = static_cast<std::uint32_t>(-static_cast<std::int64_t>(gpResult)) & 0xFFFFu;
    return kLibraryError | magnitude;
}

}  // namespace frametick::gphoto2::result
