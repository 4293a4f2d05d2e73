#pragma once
// One reading of the first connected camera: bring the SDK up, open a session,
// fetch the shutter count and the six texts into the window, give everything back.

#include <cstdint>

#include "CameraBackend.h"
#include "ConnectView.h"

namespace frametick {

// The step result the sequence uses of its own when the list holds no camera.
inline constexpr SdkResult kNoCameraConnected = 0x80;

// Values are read into a buffer of the size the SDK reports, up to this; a larger
// one is not read, and its field keeps its text.
inline constexpr std::uint32_t kMaxPropertySize = 4096;

// Runs synchronously. Every session it opened is closed and every handle it got is
// released, also when a call throws; the exception then goes on to the caller.
void runConnectSequence(CameraBackend& backend, ConnectView& view);

}  // namespace frametick
