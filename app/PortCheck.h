#pragma once
// The camera ports --port takes, checked before the camera library sees them: it
// would read a port number past 65535 modulo 65536, a non-number as nothing at all,
// and a host it cannot parse as "no camera".

#include <string>
#include <string_view>

namespace frametick::app {

// The accepted forms, for messages.
inline constexpr std::string_view kPortForms =
    "usb:BUS,DEV (decimal numbers) or ptpip:HOST[:PORT[:PORT]] (HOST a name or an IPv4 address, "
    "each PORT from 1 to 65535)";

// Empty when `port` has one of the accepted forms; else what is wrong with it.
std::string portProblem(std::string_view port);

}  // namespace frametick::app
