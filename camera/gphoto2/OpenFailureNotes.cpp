#include "OpenFailureNotes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "LoadedGphoto2.h"
#include "camera/PrintableText.h"

namespace frametick::gphoto2 {
namespace {

// Words in libgphoto2's messages (and those of libusb it passes on) that name a cause.
struct MessageSign {
    std::string_view words;
    OpenFailureCause cause;
};
constexpr std::array<MessageSign, 7> kMessageSigns{{
    {"could not claim", OpenFailureCause::DeviceBusy},
    {"libusb_error_busy", OpenFailureCause::DeviceBusy},
    {"device or resource busy", OpenFailureCause::DeviceBusy},
    {"libusb_error_access", OpenFailureCause::NoPermission},
    {"permission denied", OpenFailureCause::NoPermission},
    {"access denied", OpenFailureCause::NoPermission},
    {"connection refused", OpenFailureCause::Unreachable},
}};

struct Remedy {
    OpenFailureCause cause;
    std::string_view text;
};
constexpr std::array<Remedy, 3> kRemedies{{
    {OpenFailureCause::DeviceBusy,
     "Another program holds the camera's USB device, most often the desktop's camera mounter "
     "(gvfs-gphoto2-volume-monitor), which takes a camera as it is plugged in. Close the program that shows the "
     "camera; on a GNOME desktop, unmount the camera in the file manager (the eject button beside its name) or "
     "with 'gio mount -u' and the gphoto2:// location 'gio mount -l' lists for it, or stop the mounter for the "
     "session with 'systemctl --user stop gvfs-gphoto2-volume-monitor'; then read again."},
    {OpenFailureCause::NoPermission,
     "You may not use the camera's USB device. libgphoto2's udev rules "
     "(/lib/udev/rules.d/60-libgphoto2-6.rules, in the package libgphoto2-6) give it to the user at the desk "
     "(the seat's access) and to the group plugdev: run 'sudo adduser $USER plugdev', log out and in again, "
     "and plug the camera in again."},
    {OpenFailureCause::Unreachable,
     "Nothing answered at that address as a camera does. Check that the camera is switched on, joined to the same network "
     "and waiting for a computer (its Wi-Fi remote-control mode), and that the address is the camera's."},
}};

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isDecimal(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

OpenFailureCause classify(const OpenFailure& failure) {
    if (failure.gpResult == GP_ERROR_IO_USB_CLAIM || failure.gpResult == GP_ERROR_IO_LOCK ||
        failure.gpResult == GP_ERROR_CAMERA_BUSY)
        return OpenFailureCause::DeviceBusy;
    if (failure.deviceNodeDenied) return OpenFailureCause::NoPermission;
    // libgphoto2's PTP/IP transport reports a refused or unanswered connection as a
    // bare I/O failure; a camera that answers and fails says so in PTP's words.
    if (failure.network && failure.messages.empty() &&
        (failure.gpResult == GP_ERROR_IO || failure.gpResult == GP_ERROR_TIMEOUT))
        return OpenFailureCause::Unreachable;
    for (const auto* lines : {&failure.messages, &failure.driverOutput}) {
        for (const auto& message : *lines) {
            const std::string text = lower(message);
            for (const auto& sign : kMessageSigns)
                if (text.find(sign.words) != std::string::npos) return sign.cause;
        }
    }
    return OpenFailureCause::Unknown;
}

std::vector<std::string> openFailureNotes(const OpenFailure& failure) {
    std::vector<std::string> notes;
    std::string head = "libgphoto2 could not open the camera";
    if (!failure.model.empty()) head += " \"" + failure.model + "\"";
    head += " at " + failure.port + ": " + gp_result_as_string(failure.gpResult);
    notes.push_back(std::move(head));
    // The library's words may carry what a camera or the network sent.
    for (const auto& message : failure.messages) notes.push_back("libgphoto2: " + printable(message));
    for (const auto& line : failure.driverOutput) notes.push_back("libgphoto2 printed: " + printable(line));
    if (const auto text = remedy(classify(failure)); !text.empty()) notes.emplace_back(text);
    return notes;
}

std::string_view remedy(OpenFailureCause cause) {
    for (const auto& r : kRemedies)
        if (r.cause == cause) return r.text;
    return {};
}

std::string usbDeviceNode(std::string_view port) {
    constexpr std::string_view kPrefix = "usb:";
    if (!port.starts_with(kPrefix)) return {};
    const std::string_view rest = port.substr(kPrefix.size());
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view bus = rest.substr(0, comma);
    const std::string_view dev = rest.substr(comma + 1);
    if (!isDecimal(bus) || !isDecimal(dev) || bus.size() > 3 || dev.size() > 3) return {};
    const auto pad = [](std::string_view digits) { return std::string(3 - digits.size(), '0') + std::string(digits); };
    return "/dev/bus/usb/" + pad(bus) + "/" + pad(dev);
}

}  // namespace frametick::gphoto2
