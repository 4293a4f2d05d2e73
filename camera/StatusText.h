#pragma once
// The texts a reading shows in the status bar, exactly as the user sees them.

#include <string_view>

namespace frametick::status {

inline constexpr std::string_view kInitialized = "Initializing Canon EDSDK Ok!";
inline constexpr std::string_view kGettingCameraList = "Getting Camera List...";
inline constexpr std::string_view kCameraFound = "Camera Found...";
inline constexpr std::string_view kNoCamera = "Error! No Camera Connected...";
inline constexpr std::string_view kConnecting = "Connecting to Camera";
inline constexpr std::string_view kConnectError = "Error Connecting Camera";
inline constexpr std::string_view kConnected = "Camera Connected...";
inline constexpr std::string_view kSessionClosed = "Camera Session Closed";
inline constexpr std::string_view kDisconnected = "Camera Disconnected Ok";
inline constexpr std::string_view kDone = "Shutter Count Done!";
// A body that does not tell its count over USB: the newest photo on its card, then
// that photo (in the dropped photo's words).
inline constexpr std::string_view kReadingCard = "Reading Camera Card...";
inline constexpr std::string_view kReadingCardPhoto = "Reading Photo...";

// What a fresh window shows before any reading.
inline constexpr std::string_view kPleaseConnect = "Please Connect Camera To USB ...";

}  // namespace frametick::status
