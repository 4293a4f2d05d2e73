#pragma once
// The result codes of the PTP reader's SDK. A body's own refusal passes on as
// kBodyAnswer plus its PTP response code, so that a trace still shows which it was.

#include <cstdint>

#include "camera/SdkTypes.h"

namespace frametick::ptp::result {

inline constexpr SdkResult kNotInitialized = 0x00000007;
inline constexpr SdkResult kAlreadyInitialized = 0x00000008;
inline constexpr SdkResult kPropertyUnavailable = 0x00000050;
inline constexpr SdkResult kInvalidParameter = 0x00000060;
inline constexpr SdkResult kInvalidHandle = 0x00000061;
inline constexpr SdkResult kBufferTooSmall = 0x00000063;
inline constexpr SdkResult kIndexOutOfRange = 0x00000064;
inline constexpr SdkResult kListFailed = 0x000000C1;     // the platform could not list its devices
inline constexpr SdkResult kOpenFailed = 0x000000C2;     // the device could not be opened
inline constexpr SdkResult kNoAnswer = 0x000000C3;       // the body did not answer (the carrier failed)
inline constexpr SdkResult kBadAnswer = 0x000000C4;      // the body's answer could not be decoded
inline constexpr SdkResult kSessionNotOpen = 0x00002003;
inline constexpr SdkResult kSessionAlreadyOpen = 0x0000201E;

inline constexpr SdkResult kBodyAnswer = 0x00020000;

constexpr SdkResult fromResponse(std::uint16_t code) { return kBodyAnswer | code; }

}  // namespace frametick::ptp::result
