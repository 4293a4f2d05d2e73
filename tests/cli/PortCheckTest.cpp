// The port forms --port takes, and the ones it refuses before the camera library
// could misread them.

#include <gtest/gtest.h>

#include <string>

#include "app/PortCheck.h"

namespace frametick::app {
namespace {

// Shared by both tables below, so the same port text can be accepted in one and refused in the
// other, as "Nikon Z 6" is.
struct PortCase {
    const char* port;
    const char* problem;  // empty: accepted; else words of the problem
};

// Shows the port itself when a case fails, where the default output could show little more than
// pointers.
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.port; }

class PortForms : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortForms, AcceptedOrRefusedSayingWhy) {
    const auto problem = portProblem(GetParam().port);
    // Accepted ports need their own branch: find("") succeeds at position 0 in any text, so the
    // check in the other branch would pass even if the port had been refused.
    if (*GetParam().problem == '\0') {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    }
}

// USB numbers may have leading zeros but stop at 999. In an IPv4 address a leading zero is
// refused, because some parsers read 010 as octal 8; 0x7f.1 and 2130706433 are likewise other
// spellings of 127.0.0.1. A name whose last part is all digits, such as camera.42, is judged as an
// address. 18446744073709551617 is 2^64 + 1, which would wrap to the valid port 1 in 64 bits.
// Prefixes are case-sensitive, so "USB:" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, PortForms,
    ::testing::Values(
        PortCase{"usb:001,004", ""}, PortCase{"usb:1,2", ""}, PortCase{"usb:999,999", ""},
        PortCase{"usb:", "usb:BUS,DEV"}, PortCase{"usb:1", "usb:BUS,DEV"}, PortCase{"usb:1,", "usb:BUS,DEV"},
        PortCase{"usb:,2", "usb:BUS,DEV"}, PortCase{"usb:1,2,3", "usb:BUS,DEV"}, PortCase{"usb:1,x", "usb:BUS,DEV"},
        PortCase{"usb:-1,2", "usb:BUS,DEV"}, PortCase{"usb:1000,1", "usb:BUS,DEV"},
        PortCase{"usb:../../etc,1", "usb:BUS,DEV"},
        PortCase{"ptpip:192.168.1.23", ""}, PortCase{"ptpip:0.0.0.0", ""}, PortCase{"ptpip:255.255.255.255", ""},
        PortCase{"ptpip:127.0.0.1:15740", ""}, PortCase{"ptpip:127.0.0.1:1:65535", ""},
        PortCase{"ptpip:camera", ""}, PortCase{"ptpip:eos-7d.local", ""}, PortCase{"ptpip:EOS7D.example.org:15740", ""},
        PortCase{"ptpip:", "no HOST"}, PortCase{"ptpip::15740", "no HOST"},
        PortCase{"ptpip:999.1.1.1", "not an IPv4 address"}, PortCase{"ptpip:1.2.3", "not an IPv4 address"},
        PortCase{"ptpip:1.2.3.4.5", "not an IPv4 address"}, PortCase{"ptpip:010.0.0.1", "not an IPv4 address"},
        PortCase{"ptpip:0x7f.1", "not an IPv4 address"}, PortCase{"ptpip:2130706433", "not an IPv4 address"},
        PortCase{"ptpip:camera.42", "not an IPv4 address"},
        PortCase{"ptpip:[::1]", "IPv4 only"}, PortCase{"ptpip:[::1]:15740", "IPv4 only"},
        PortCase{"ptpip:-camera", "neither a host name"}, PortCase{"ptpip:camera-", "neither a host name"},
        PortCase{"ptpip:cam_era", "neither a host name"}, PortCase{"ptpip:a..b", "neither a host name"},
        PortCase{"ptpip:camera.", "neither a host name"}, PortCase{"ptpip:host/path", "neither a host name"},
        PortCase{"ptpip:127.0.0.1:abc", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:0", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:65536", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:99999", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:18446744073709551617", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:+80", "not a number from 1 to 65535"},
        PortCase{"ptpip:127.0.0.1:1:2:3", "at most two port numbers"},
        PortCase{"serial:/dev/ttyS0", "not a kind of port"}, PortCase{"nonsense", "not a kind of port"},
        PortCase{"wpd:1", "on Windows only"}, PortCase{"Nikon Z 6", "not a kind of port"},
        PortCase{"USB:1,2", "not a kind of port"}, PortCase{"disk:/mnt", "not a kind of port"}),
    [](const auto& p) {
        std::string name;
        // Test names may hold just letters, digits and underscores, so other characters are
        // replaced. The cast is needed because isalnum() is undefined for negative values, which
        // bytes above 7F can be where char is signed.
        for (const char* c = p.param.port; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        // The index keeps names apart when the replacement makes them equal: "ptpip:camera-" and
        // "ptpip:camera." both turn into "ptpip_camera_".
        return name + "_" + std::to_string(p.index);
    });

// On Windows a port is a numbered portable device or a camera's name; libgphoto2's
// forms are refused with a word on why.
class WindowsPortForms : public ::testing::TestWithParam<PortCase> {};

TEST_P(WindowsPortForms, AcceptedOrRefusedSayingWhy) {
    // The platform is named outright, so these rules are checked wherever the tests run.
    const auto problem = portProblem(GetParam().port, PortPlatform::kWindows);
    if (*GetParam().problem == '\0') {
        EXPECT_EQ(problem, "");
    } else {
        EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    }
}

// N runs from 1 to 999, and leading zeros are fine unless the value is 0. Once a port starts with
// "wpd:" it is held to that form and does not fall back to being a camera name, while "WPD:1" is
// taken as a name because the prefix is case-sensitive. Bytes above 7F are allowed in names, but
// tab, line break and DEL are not.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowsPortForms,
    ::testing::Values(
        PortCase{"wpd:1", ""}, PortCase{"wpd:2", ""}, PortCase{"wpd:999", ""}, PortCase{"wpd:010", ""},
        PortCase{"wpd:0", "wpd:N"}, PortCase{"wpd:000", "wpd:N"}, PortCase{"wpd:", "wpd:N"},
        PortCase{"wpd:1000", "wpd:N"}, PortCase{"wpd:-1", "wpd:N"}, PortCase{"wpd:+1", "wpd:N"},
        PortCase{"wpd:1 ", "wpd:N"}, PortCase{"wpd:x", "wpd:N"}, PortCase{"wpd:18446744073709551617", "wpd:N"},
        PortCase{"Nikon Z 6", ""}, PortCase{"Canon EOS 5D Mark III", ""}, PortCase{"X-T4", ""},
        PortCase{"Appareil photo \xC3\xA9t\xC3\xA9", ""}, PortCase{"WPD:1", ""},
        PortCase{"usb:001,004", "libgphoto2's"}, PortCase{"ptpip:192.168.1.23", "libgphoto2's"},
        PortCase{"Nikon\tZ 6", "control characters"}, PortCase{"Nikon\nZ 6", "control characters"},
        PortCase{"Nikon\x7F", "control characters"}),
    [](const auto& p) {
        std::string name;
        for (const char* c = p.param.port; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        // Needed here too: "Nikon Z 6" and its tab and line break variants all become "Nikon_Z_6".
        return name + "_" + std::to_string(p.index);
    });

// Tests both sides of the limit, so the longest permitted name is accepted and one more character
// is refused.
TEST(WindowsPortForms, NamesPastTheirLengthAreRefused) {
    EXPECT_EQ(portProblem(std::string(kMaxCameraNameLength, 'N'), PortPlatform::kWindows), "");
    EXPECT_NE(portProblem(std::string(kMaxCameraNameLength + 1, 'N'), PortPlatform::kWindows), "");
}

TEST(PortForms, LongHostNamesAreRefused) {
    // DNS allows 63 characters between dots, so 63 passes and 64 does not.
    EXPECT_EQ(portProblem("ptpip:" + std::string(63, 'a') + ".example"), "");
    EXPECT_NE(portProblem("ptpip:" + std::string(64, 'a') + ".example"), "");
    std::string longName;
    // Each part is short enough by itself, so the refusal has to come from the length of the whole
    // name: 64 times 4 characters plus 7.
    for (int i = 0; i < 64; ++i) longName += "abc.";
    longName += "example";  // 263 characters
    EXPECT_NE(portProblem("ptpip:" + longName), "");
}

}  // namespace
}  // namespace frametick::app
