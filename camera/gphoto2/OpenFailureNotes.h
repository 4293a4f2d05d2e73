#pragma once
// What to tell the user when libgphoto2 could not open a camera: what it reported,
// and, where the cause is known, what to do about it.

#include <string>
#include <string_view>
#include <vector>

namespace frametick::gphoto2 {

enum class OpenFailureCause { Unknown, DeviceBusy, NoPermission, Unreachable };

struct OpenFailure {
    std::string port;
    std::string model;
    int gpResult = 0;                   // libgphoto2's code, negative
    std::vector<std::string> messages;  // what libgphoto2 reported through its context
    bool deviceNodeDenied = false;      // the USB device node exists and we may not open it
    bool network = false;               // a PTP/IP address
    std::vector<std::string> driverOutput;  // what libgphoto2 printed to standard error meanwhile
};

OpenFailureCause classify(const OpenFailure& failure);

// The lines to show: libgphoto2's report first, then the remedy, if any.
std::vector<std::string> openFailureNotes(const OpenFailure& failure);

// What to do about a cause; empty for an unknown one.
std::string_view remedy(OpenFailureCause cause);

// "/dev/bus/usb/BBB/DDD" for a port "usb:BBB,DDD"; empty for any other port.
std::string usbDeviceNode(std::string_view port);

}  // namespace frametick::gphoto2
