#pragma once
// The vocabulary shared by every camera SDK backend and the code that drives it.

#include <cstdint>

namespace frametick {

// An opaque reference to an object the SDK owns (a camera list, a camera).
// Pointer-sized, so it is 32 bits in the 32-bit Windows program.
using SdkHandle = std::uintptr_t;
inline constexpr SdkHandle kNullHandle = 0;

// 0 is success; every other value is a failure whose meaning belongs to the SDK.
using SdkResult = std::uint32_t;
inline constexpr SdkResult kSdkOk = 0;

using PropertyId = std::uint32_t;

// The camera's text properties that a reading fills in.
namespace property {
inline constexpr PropertyId kProductName = 2;
inline constexpr PropertyId kOwnerName = 4;
inline constexpr PropertyId kFirmwareVersion = 7;
inline constexpr PropertyId kSerialNumber = 21;
inline constexpr PropertyId kArtist = 1048;
inline constexpr PropertyId kCopyright = 1049;
}  // namespace property

}  // namespace frametick
