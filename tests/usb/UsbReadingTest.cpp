// Cameras on a real USB stack: run inside the machine of tests/usb/vm.sh, where each
// body is a USB gadget (the emulator on FunctionFS) on Linux's dummy host controller,
// and frametick-cli reads it through libgphoto2's USB port driver, libusb and usbfs.
// The same bodies over PTP/IP on the machine's loopback give the readings to match.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "PtpIpFixture.h"

namespace frametick::ptpip::testing {
namespace {

constexpr const char* kPlug = "/bin/frametick-usb-plug";
constexpr auto kPlugTimeout = 60s;
constexpr int kFirstController = 0;
constexpr int kSecondController = 1;
// A camera gone quiet on a cable is found out by libgphoto2's USB timeouts, not by a
// closed connection: the reading's own deadline (60 s) ends it, and this bounds that.
constexpr auto kUsbReadingTimeout = 90s;

bool plugCommand(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kPlug};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess plug(argv, {});
    const auto outcome = plug.wait(kPlugTimeout);
    if (!outcome.finished || outcome.exitCode != 0)
        ADD_FAILURE() << "frametick-usb-plug " << args.front() << ": " << outcome.out << outcome.err;
    return outcome.finished && outcome.exitCode == 0;
}

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A body plugged into controller `n` while it lives; unplugged and taken apart after.
class Gadget {
public:
    Gadget(int n, const std::string& bodyFile, const std::vector<std::string>& emulatorOptions = {})
        : n_(n) {
        std::vector<std::string> args{std::to_string(n), bodyFile, FRAMETICK_PHOTO_FIXTURES};
        args.insert(args.end(), emulatorOptions.begin(), emulatorOptions.end());
        plugged_ = plugCommand(args);
    }
    ~Gadget() { plugCommand({"--remove", std::to_string(n_)}); }
    Gadget(const Gadget&) = delete;
    Gadget& operator=(const Gadget&) = delete;

    bool plugged() const { return plugged_; }
    void unplug() const { plugCommand({"--unplug", std::to_string(n_)}); }

    // libgphoto2's name for the device: "usb:BBB,DDD".
    std::string port() const {
        const fs::path device = "/sys/bus/usb/devices/" + std::to_string(n_ + 1) + "-1";
        char name[16];
        std::snprintf(name, sizeof name, "usb:%03d,%03d", std::stoi(firstLine(device / "busnum")),
                      std::stoi(firstLine(device / "devnum")));
        return name;
    }
    // What the emulator logged (with --verbose: a line per operation).
    std::string log() const {
        std::ifstream in("/run/gadget" + std::to_string(n_) + ".log");
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    int n_;
    bool plugged_ = false;
};

class UsbReading : public PtpIpReading {
protected:
    void SetUp() override {
        PtpIpReading::SetUp();
        if (!fs::exists(kPlug)) GTEST_SKIP() << "runs inside the machine of tests/usb/vm.sh";
    }
};

// A reading with what depends on the way the camera came left out: the words of
// libgphoto2's result in a note, which name the port driver's error (a closed
// connection over PTP/IP, an I/O error on a cable).
json comparable(json reading) {
    if (reading["note"].is_string()) {
        static const std::regex kResultWords(R"( \([^()]*\)(: no count))");
        reading["note"] = std::regex_replace(reading["note"].get<std::string>(), kResultWords, "$1");
    }
    return reading;
}

// Every body file, and the EOS bodies of the virtual camera's scenarios the emulator
// plays (their values come through Canon's GetEvent).
std::vector<std::string> everyBody() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(FRAMETICK_PTPIP_BODY_DIR))
        if (entry.path().extension() == ".json") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    files.emplace_back("scenario:good.json");
    files.emplace_back("scenario:ptpip/no-serial-owner-fails.json");
    return files;
}

std::string bodyPath(const std::string& name) {
    if (name.starts_with("scenario:")) return scenario(name.substr(9));
    return body(name);
}

class EveryBody : public UsbReading, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryBody, ReadsOverUsbAsOverPtpIp) {
    const std::string file = bodyPath(GetParam());
    ChildProcess::Outcome overIp;
    const std::uint16_t ipPort = startEmulator(file, {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(ipPort, 0);
    const json expected = readJson({"--port=" + ptpipPort(ipPort)}, &overIp);

    Gadget camera(kFirstController, file);
    ASSERT_TRUE(camera.plugged());
    ChildProcess::Outcome overUsb;
    const json reading = readJson({"--port=" + camera.port()}, &overUsb, kUsbReadingTimeout);
    EXPECT_EQ(overUsb.exitCode, overIp.exitCode) << overUsb.err;
    EXPECT_EQ(comparable(reading), comparable(expected)) << "over USB: " << overUsb.err;
}

INSTANTIATE_TEST_SUITE_P(Bodies, EveryBody, ::testing::ValuesIn(everyBody()), [](const auto& param) {
    std::string name = param.param.substr(0, param.param.rfind('.'));
    for (auto& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace
}  // namespace frametick::ptpip::testing
