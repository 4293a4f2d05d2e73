#include "UsbDevice.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "OpenFailureNotes.h"

namespace frametick::gphoto2 {
namespace {

// How long the node may outlast a device that is gone, looked at this often.
constexpr auto kNodeRemovalWait = std::chrono::milliseconds(500);
constexpr auto kNodeLook = std::chrono::milliseconds(50);
constexpr std::size_t kMaxNameLength = 126;  // a USB string descriptor's characters

std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    if (line.size() > kMaxNameLength) line.resize(kMaxNameLength);
    return line;
}

}  // namespace

std::optional<UsbDeviceNames> usbDeviceNames(std::string_view port, const std::string& sysfsDevices) {
    const std::string node = usbDeviceNode(port);  // checks the port's form
    if (node.empty()) return std::nullopt;
    const auto rest = port.substr(port.find(':') + 1);
    const auto comma = rest.find(',');
    const auto bus = number(rest.substr(0, comma));
    const auto dev = number(rest.substr(comma + 1));
    if (!bus || !dev) return std::nullopt;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sysfsDevices, error)) {
        const auto& dir = entry.path();
        if (number(firstLine(dir / "busnum")) != bus || number(firstLine(dir / "devnum")) != dev) continue;
        UsbDeviceNames names{firstLine(dir / "manufacturer"), firstLine(dir / "product")};
        if (names.manufacturer.empty() && names.product.empty()) return std::nullopt;
        return names;
    }
    return std::nullopt;
}

bool usbDeviceUnplugged(std::string_view port) {
    const std::string node = usbDeviceNode(port);
    if (node.empty()) return false;
    for (auto waited = std::chrono::milliseconds(0); waited <= kNodeRemovalWait; waited += kNodeLook) {
        if (::access(node.c_str(), F_OK) != 0 && errno == ENOENT) return true;
        std::this_thread::sleep_for(kNodeLook);
    }
    return false;
}

}  // namespace frametick::gphoto2
