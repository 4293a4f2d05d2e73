#pragma once
// The platform's real camera SDK, where it has one.

#include <memory>
#include <string>
#include <vector>

#include "CameraBackend.h"

namespace frametick {

struct PlatformOptions {
    // A single camera to read instead of those found on USB (the SDK's own address form);
    // empty: every camera the SDK finds.
    std::string port;
    // Let the SDK write its own log lines to standard error; else they are kept from
    // the user's terminal, and what matters of them goes into the backend's notes.
    bool libraryLog = false;
    // A reading that takes longer ends with a note that the camera answered too slowly.
    int timeoutSeconds = 60;
};

// nullptr where this platform has no real camera SDK.
std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions& options);

}  // namespace frametick

namespace frametick {

// A camera the platform's SDKs find, with the port that picks it (--list-cameras).
struct ListedCamera {
    std::string port;  // as --port takes it: "usb:001,004", "wpd:1"
    std::string name;  // the model, or the device's friendly name
    std::string via;   // the SDK that found it ("libgphoto2", "WPD", "EDSDK")
};

// Every camera found; `error` set when an SDK could not list at all.
std::vector<ListedCamera> listPlatformCameras(std::string& error);

}  // namespace frametick
