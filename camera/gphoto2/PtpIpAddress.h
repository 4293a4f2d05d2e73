#pragma once
// libgphoto2's PTP/IP transport takes only a numeric IPv4 address; a camera named
// on the network (ptpip:camera.local) is looked up here first.

#include <optional>
#include <string>
#include <string_view>

namespace frametick::gphoto2 {

// `port` ("ptpip:HOST[:PORT[:PORT]]") with HOST as a numeric IPv4 address: as it is
// when it already has one, else with the first IPv4 address the name has. nullopt,
// with `error` saying why, when the name has none.
std::optional<std::string> numericPtpIpPort(std::string_view port, std::string& error);

}  // namespace frametick::gphoto2
