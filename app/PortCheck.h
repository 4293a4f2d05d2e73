#pragma once
// The camera ports --port takes, checked before the camera library sees them: it
// would read a port number past 65535 modulo 65536, a non-number as nothing at all,
// and a host it cannot parse as "no camera". On Windows a port names a camera among
// the portable devices, by number or by name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frametick::app {

// Each platform's cameras are picked in their SDK's own terms: libgphoto2's ports on
// Linux, Windows Portable Devices' numbered cameras or a camera's name on Windows.
enum class PortPlatform : std::uint8_t { kGphoto2, kWindows };
#ifdef _WIN32
inline constexpr PortPlatform kThisPlatform = PortPlatform::kWindows;
#else
inline constexpr PortPlatform kThisPlatform = PortPlatform::kGphoto2;
#endif

// The accepted forms, for messages.
inline constexpr std::string_view kPortForms =
    "usb:BUS,DEV (decimal numbers) or ptpip:HOST[:PORT[:PORT]] (HOST a name or an IPv4 address, "
    "each PORT from 1 to 65535)";
inline constexpr std::string_view kWindowsPortForms =
    "wpd:N (the N-th camera frametick-cli --list-cameras lists, from 1) or the camera's name as it lists it";
constexpr std::string_view portForms(PortPlatform platform = kThisPlatform) {
    return platform == PortPlatform::kWindows ? kWindowsPortForms : kPortForms;
}

// A camera's name as --port takes it: no longer than this.
inline constexpr std::size_t kMaxCameraNameLength = 256;

// Empty when `port` has one of the platform's accepted forms; else what is wrong with it.
std::string portProblem(std::string_view port, PortPlatform platform = kThisPlatform);

}  // namespace frametick::app
