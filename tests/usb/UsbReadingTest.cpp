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

namespace frametick::ptpip::testing {
namespace {

json parsed(const ChildProcess::Outcome& outcome) {
    const json reading = json::parse(outcome.out, nullptr, false);
    if (reading.is_discarded()) ADD_FAILURE() << "no JSON: " << outcome.out << "\n" << outcome.err;
    return reading.is_discarded() ? json::object() : reading;
}

std::string noteOf(const json& reading) { return reading.value("note", json()).is_string() ? reading["note"].get<std::string>() : ""; }

TEST_F(UsbReading, ListCamerasNamesEachPluggedBodyAndPortPicksEither) {
    Gadget nikon(kFirstController, body("nikon-d5300-card.json"));
    Gadget fujifilm(kSecondController, body("fujifilm-x-t3.json"));
    ASSERT_TRUE(nikon.plugged() && fujifilm.plugged());
    const auto listed = runCli({"--list-cameras"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(nikon.port() + "\tNikon Corporation D5300\tlibgphoto2"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(fujifilm.port() + "\tFUJIFILM X-T3\tlibgphoto2"), std::string::npos) << listed.out;
    for (const auto& [gadget, serial] : {std::pair{&nikon, "0002567806"}, std::pair{&fujifilm, "94A51234"}}) {
        const json reading = readJson({"--port=" + gadget->port()});
        EXPECT_EQ(reading["serial_number"], serial) << gadget->port();
    }
}

struct UnplugCase {
    const char* name;
    const char* operation;     // the body goes quiet there, and is unplugged once asked it
    const char* logged;        // how the emulator logs being asked it
    const char* noteWords;
};

void PrintTo(const UnplugCase& c, std::ostream* os) { *os << c.name; }

class Unplugged : public UsbReading, public ::testing::WithParamInterface<UnplugCase> {};

TEST_P(Unplugged, EndsWithJsonAndANoteThatSaysSo) {
    const auto& c = GetParam();
    const std::string changes = std::string(R"({"hostile": {"drop_at": ")") + c.operation + "\"}}";
    Gadget camera(kFirstController, nikonCardWith(home_, changes.c_str()), {"--verbose"});
    ASSERT_TRUE(camera.plugged());
    ChildProcess cli({FRAMETICK_CLI, "--json", "--port=" + camera.port()}, env());
    const auto until = std::chrono::steady_clock::now() + kReadingTimeout;
    while (camera.log().find(c.logged) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(camera.log().find(c.logged), std::string::npos) << camera.log();
    camera.unplug();
    const auto outcome = cli.wait(kReadingTimeout);
    ASSERT_TRUE(outcome.finished) << "frametick-cli did not finish after the camera was unplugged";
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    const json reading = parsed(outcome);
    EXPECT_TRUE(reading["shutter_count"].is_null()) << reading;
    EXPECT_NE(noteOf(reading).find(c.noteWords), std::string::npos) << reading;
}

INSTANTIATE_TEST_SUITE_P(
    Cable, Unplugged,
    ::testing::Values(
        UnplugCase{"WhileTheCardIsListed", "get_object_handles", "operation 0x1007",
                   "The camera was unplugged while its card was listed"},
        UnplugCase{"WhileAPhotoIsRead", "get_partial_object", "operation 0x101B",
                   "The camera was unplugged while DSC_7757.JPG was read off its card"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(UsbReading, AnInterfaceAnotherProgramHoldsIsNamedWithWhatToDo) {
    Gadget camera(kFirstController, body("nikon-d5300-card.json"));
    ASSERT_TRUE(camera.plugged());
    const std::string node = "/dev/bus/usb/" + camera.port().substr(4, 3) + "/" + camera.port().substr(8, 3);
    ChildProcess holder({FRAMETICK_USB_CLAIM, node}, {});
    ASSERT_EQ(holder.readLine(kStartTimeout), "claimed") << holder.wait(1s).err;
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=" + camera.port()}, &outcome);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    const std::string note = noteOf(reading);
    EXPECT_NE(note.find("Another program holds the camera"), std::string::npos) << reading;
    EXPECT_NE(note.find("gio mount -u"), std::string::npos) << reading;
}

TEST_F(UsbReading, ADeviceNodeTheUserMayNotOpenIsNamedWithTheFix) {
    Gadget camera(kFirstController, body("nikon-d5300-card.json"));
    ASSERT_TRUE(camera.plugged());
    // The machine has no udev: the node is root's alone, as where no rule gave it to the user.
    ChildProcess cli({"/bin/su", "user", "-c", std::string(FRAMETICK_CLI) + " --json --port=" + camera.port()},
                     {{"HOME", "/home/user"}});
    const auto outcome = cli.wait(kReadingTimeout);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    const std::string note = noteOf(parsed(outcome));
    EXPECT_NE(note.find("udev rules"), std::string::npos) << note;
    EXPECT_NE(note.find("plugdev"), std::string::npos) << note;
}

// The reading's --timeout in the cable's hostile cases, and how long past it a reading
// may take to close the session and print: libgphoto2's own waits at the opening
// (8 s, then 20 s a transfer, with retries) are well past it.
constexpr int kHostileTimeout = 10;
constexpr auto kPastTheDeadline = 6s;

struct SlowCase {
    const char* name;
    const char* changes;  // merged into the Nikon card body
    const char* noteWords;
    bool deadlineHolds = false;  // ends within --timeout and kPastTheDeadline
};

void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

class HostileCable : public UsbReading, public ::testing::WithParamInterface<SlowCase> {};

// A bulk-in endpoint that stalls or answers slowly: the reading's deadline
// (--timeout) holds on a cable too, where libgphoto2's USB timeouts and retries would
// each wait longer; and an answer longer than asked is refused as over PTP/IP.
TEST_P(HostileCable, EndsWithJsonAndATrueNote) {
    const auto& c = GetParam();
    Gadget camera(kFirstController, nikonCardWith(home_, c.changes));
    ASSERT_TRUE(camera.plugged());
    ChildProcess::Outcome outcome;
    const auto wait = c.deadlineHolds ? std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::seconds{kHostileTimeout} + kPastTheDeadline)
                                      : kReadingTimeout;
    const json reading =
        readJson({"--port=" + camera.port(), "--timeout", std::to_string(kHostileTimeout)}, &outcome, wait);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_TRUE(reading["shutter_count"].is_null()) << reading;
    EXPECT_NE(noteOf(reading).find(c.noteWords), std::string::npos) << reading;
}

INSTANTIATE_TEST_SUITE_P(
    Cable, HostileCable,
    ::testing::Values(
        // While the camera is opened: the driver's own waits (20 s a transfer, and
        // retries) are bounded by what is left of the deadline.
        SlowCase{"BulkInStallsAtOpenSession", R"({"hostile": {"stall_from": "open_session"}})",
                 "answered too slowly", true},
        SlowCase{"BulkInStallsAtGetDeviceInfo", R"({"hostile": {"stall_from": "get_device_info"}})",
                 "answered too slowly", true},
        // A DeviceInfo of 200 MiB is refused unread, as over PTP/IP (the emulator's
        // streamed padding aside, the reader's peak memory stays small).
        SlowCase{"HugeDeviceInfo", R"({"hostile": {"device_info_padding": 209715200}})",
                 "The connection to the camera failed while it was opened"},
        SlowCase{"BulkInStalls", R"({"hostile": {"stall_from": "get_partial_object"}})",
                 "while DSC_7757.JPG was read off its card"},
        SlowCase{"AnswersSlowly", R"({"hostile": {"drip_from": "get_storage_ids", "drip_ms": 1000}})",
                 "answered too slowly"},
        // A fault of the PTP/IP hostile bodies that a cable carries as it is.
        SlowCase{"LongerThanAsked", R"({"hostile": {"partial_extra": 65536}})",
                 "The camera sent more than was asked for while DSC_7757.JPG was read off its card"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frametick::ptpip::testing
