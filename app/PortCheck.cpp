/*
 * Checks the text given to --port against the forms one platform accepts and returns a description
 * of the problem, or an empty string when there is none. portProblem picks a checker by platform
 * and prefix; the checker cuts up what follows the prefix and tests the pieces, and the first
 * problem found is the one returned. Only the spelling is judged: no camera is looked up and no
 * host name is resolved.
 */
#include "PortCheck.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "camera/PrintableText.h"

namespace frametick::app {
namespace {

constexpr std::string_view kUsb = "usb:";
constexpr std::string_view kPtpIp = "ptpip:";
constexpr std::string_view kWpd = "wpd:";
// More cameras than anyone connects: wpd:N has at most three digits.
constexpr std::size_t kMaxWpdDigits = 3;
// USB bus and device numbers as Linux writes them (up to three digits).
constexpr std::size_t kMaxUsbDigits = 3;
constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxLabelLength = 63;
constexpr unsigned kMaxTcpPort = 65535;
constexpr unsigned kMaxOctet = 255;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// The digit check comes first, so signs, spaces and an empty string give nullopt. A number too
// large for unsigned fails in from_chars and gives nullopt as well, rather than wrapping round.
std::optional<unsigned> decimal(std::string_view s) {
    unsigned value = 0;
    if (!allDigits(s)) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Gives one part more than there are separators and keeps empty parts: "a..b" becomes "a", "" and
// "b", and an empty string becomes one empty part, so the result always has a first element. The
// parts are views into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// What the C library's address parser would take for a number: decimal, octal or hex.
bool numberLike(std::string_view label) {
    // A bare "0x" counts as a number too, since all_of is true for the empty rest.
    if (allDigits(label)) return true;
    return label.size() > 1 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X') &&
           std::all_of(label.begin() + 2, label.end(), isHexDigit);
}

// Four decimal numbers 0-255 without leading zeros (which some parsers read as octal).
bool isIpv4(const std::vector<std::string_view>& labels) {
    if (labels.size() != 4) return false;
    return std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
        // "0" passes, while "010" is refused for its leading zero and "256" for its size.
        const auto value = decimal(label);
        return value && *value <= kMaxOctet && (label.size() == 1 || label[0] != '0');
    });
}

bool isHostLabel(std::string_view label) {
    // Refusing an empty label also refuses "cam..lan" and a name that ends in a dot.
    if (label.empty() || label.size() > kMaxLabelLength || label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](char c) {
        return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

std::string hostProblem(std::string_view host) {
    if (host.empty()) return "no HOST after ptpip:";
    const auto labels = split(host, '.');
    // A last label of digits is enough to be treated as an address, so "cam.5" must pass isIpv4
    // and fails. So do "0x7f.1" and "1", which would otherwise pass as host names because their
    // labels hold just letters and digits.
    const bool looksNumeric = std::all_of(labels.begin(), labels.end(), numberLike) || allDigits(labels.back());
    if (looksNumeric) return isIpv4(labels) ? "" : printableQuoted(host) + " is not an IPv4 address (four numbers 0-255)";
    if (host.size() > kMaxHostLength || !std::all_of(labels.begin(), labels.end(), isHostLabel))
        return printableQuoted(host) + " is neither a host name nor an IPv4 address";
    return "";
}

std::string tcpPortProblem(std::string_view port) {
    const auto value = decimal(port);
    // 65536 is refused here as too large; a number beyond unsigned has already become nullopt.
    if (!value || *value < 1 || *value > kMaxTcpPort)
        return "port " + printableQuoted(port) + " is not a number from 1 to 65535";
    return "";
}

std::string usbProblem(std::string_view rest) {
    const auto parts = split(rest, ',');
    // The length limit counts leading zeros: "001,005" passes, "1,0005" does not.
    const auto number = [](std::string_view s) { return allDigits(s) && s.size() <= kMaxUsbDigits; };
    if (parts.size() != 2 || !number(parts[0]) || !number(parts[1]))
        return "a USB port is usb:BUS,DEV, two decimal numbers";
    return "";
}

std::string ptpIpProblem(std::string_view rest) {
    // Tested before the split, because the colons inside a bracketed IPv6 address would be taken
    // for port separators.
    if (rest.starts_with('[')) return "HOST is a name or an IPv4 address: libgphoto2 reaches cameras over IPv4 only";
    const auto parts = split(rest, ':');
    if (parts.size() > 3) return "a PTP/IP port is ptpip:HOST with at most two port numbers";
    if (auto problem = hostProblem(parts[0]); !problem.empty()) return problem;
    // Part 0 is the host. An empty port, as in "ptpip:cam:", is a part of its own and is refused.
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (auto problem = tcpPortProblem(parts[i]); !problem.empty()) return problem;
    return "";
}

std::string wpdProblem(std::string_view rest) {
    // The zero test catches "wpd:0" and "wpd:000"; "wpd:001" passes as 1.
    if (!allDigits(rest) || rest.size() > kMaxWpdDigits || decimal(rest).value_or(0) == 0)
        return "a portable device's port is wpd:N, N a number from 1 as --list-cameras numbers the cameras";
    return "";
}

// A camera's friendly name, matched exactly: printable text of a sane length.
std::string nameProblem(std::string_view name) {
    // An empty name passes here; takeBackendOption refuses an empty port before it asks
    // portProblem.
    if (name.size() > kMaxCameraNameLength)
        return "a camera's name has at most " + std::to_string(kMaxCameraNameLength) + " bytes";
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would compare below
        // 0x20, so accented names would be refused without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (control) return "a camera's name holds no control characters";
    return "";
}

std::string windowsProblem(std::string_view port) {
    // The prefixes are tested before the name, so a camera whose name starts with "wpd:" cannot be
    // picked by that name.
    if (port.starts_with(kWpd)) return wpdProblem(port.substr(kWpd.size()));
    if (port.starts_with(kUsb) || port.starts_with(kPtpIp))
        return "usb: and ptpip: ports are libgphoto2's, on Linux; Windows reads its portable devices";
    return nameProblem(port);
}

}  // namespace

std::string portProblem(std::string_view port, PortPlatform platform) {
    if (platform == PortPlatform::kWindows) return windowsProblem(port);
    if (port.starts_with(kUsb)) return usbProblem(port.substr(kUsb.size()));
    if (port.starts_with(kPtpIp)) return ptpIpProblem(port.substr(kPtpIp.size()));
    if (port.starts_with(kWpd)) return "wpd:N picks a camera among Windows' portable devices, on Windows only";
    return "not a kind of port Frametick reads";
}

}  // namespace frametick::app
