#pragma once
// The emulated body as a USB device: a still-image interface (class 6, subclass 1,
// protocol 1) with bulk-in, bulk-out and interrupt-in endpoints on a mounted
// FunctionFS instance, serving PTP's bulk containers through a UsbSession. The
// configfs gadget around it (IDs, strings, binding to a device controller) is made
// by whoever mounted the instance; the body's IDs are given for that.

#include <cstdint>
#include <ostream>
#include <string>

#include "EmulatedCamera.h"

namespace frametick::ptpip {

struct UsbIdentity {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
};

// The maker's USB vendor ID, and a product ID of the body's own that no model
// libgphoto2 lists has, so that it takes the body as any PTP camera by its interface.
UsbIdentity usbIdentity(const EmulatedCamera& camera);

// Writes the descriptors into `functionFsDir`, calls `ready` once the endpoints are
// there, and serves the host until the process is ended; each time the host enables
// the function (the cable plugged in), the body starts anew. Returns an error text
// when the instance cannot be set up.
std::string serveFunctionFs(const EmulatedCamera& camera, const std::string& functionFsDir,
                            void (*ready)(const EmulatedCamera&), std::ostream* log);

}  // namespace frametick::ptpip
