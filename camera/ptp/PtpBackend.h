#pragma once
// A camera backend over any carrier of PTP operations (PtpTransport.h): the ten SDK
// operations, the makers' counters and the card, read in the camera's own language
// with this folder's decoders. The WPD backend on Windows is this over WPD's device
// list; the tests drive it over PTP/IP.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "PtpTransport.h"
#include "camera/CameraBackend.h"

namespace frametick::ptp {

struct PtpBackendOptions {
    // Empty: the first camera listed. Else "<prefix>N" (the N-th camera as
    // --list-cameras numbers them, from 1) or a camera's friendly name.
    std::string port;
    std::string portPrefix = "wpd:";
    // A reading that takes longer ends with a note that the camera answered too slowly.
    std::chrono::seconds timeout{60};
    // Said when the list holds no camera (which USB mode each maker's bodies need).
    std::vector<std::string> noCameraNotes;
};

std::unique_ptr<CameraBackend> makePtpBackend(std::unique_ptr<PtpDeviceList> devices, PtpBackendOptions options);

}  // namespace frametick::ptp
