#pragma once
// What Linux tells of the USB device behind libgphoto2's port "usb:BBB,DDD": the
// names in its descriptors (sysfs, readable by anyone, even where the device node is
// not) and whether it is still plugged in.

#include <optional>
#include <string>
#include <string_view>

namespace frametick::gphoto2 {

inline constexpr const char* kSysfsUsbDevices = "/sys/bus/usb/devices";

struct UsbDeviceNames {
    std::string manufacturer;
    std::string product;
};

// The device's manufacturer and product strings; nullopt for a port not on USB, a
// device not there, or one that names itself with neither.
std::optional<UsbDeviceNames> usbDeviceNames(std::string_view port, const std::string& sysfsDevices = kSysfsUsbDevices);

// True when the port names a USB device whose node has gone: the camera was unplugged
// (the kernel takes the node away a moment after the device, so this waits that long).
bool usbDeviceUnplugged(std::string_view port);

}  // namespace frametick::gphoto2
