#include "PtpIpAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "Gphoto2Sdk.h"

namespace frametick::gphoto2 {
namespace {

struct AddressInfoFree {
    void operator()(addrinfo* p) const { ::freeaddrinfo(p); }
};

}  // namespace

std::optional<std::string> numericPtpIpPort(std::string_view port, std::string& error) {
    if (!port.starts_with(kPtpIpPrefix)) return std::string(port);
    const std::string_view rest = port.substr(kPtpIpPrefix.size());
    const auto colon = rest.find(':');
    const std::string host(rest.substr(0, colon));
    const std::string_view ports = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon);

    in_addr numeric{};
    if (::inet_pton(AF_INET, host.c_str(), &numeric) == 1) return std::string(port);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int r = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); r != 0 || !found) {
        error = "cannot find the address of " + host + ": " + (r != 0 ? ::gai_strerror(r) : "no IPv4 address");
        return std::nullopt;
    }
    const std::unique_ptr<addrinfo, AddressInfoFree> owner(found);
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (!::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
        error = "cannot find the address of " + host;
        return std::nullopt;
    }
    return std::string(kPtpIpPrefix) + text + std::string(ports);
}

}  // namespace frametick::gphoto2
