// Readings of the emulated EOS body through the real libgphoto2: frametick-cli and the
// emulator run as child processes, with a HOME of their own (libgphoto2 writes its
// settings there), on free ports of 127.0.0.1, every wait bounded.

#include <algorithm>

#include "PtpIpFixture.h"

namespace frametick::ptpip::testing {
namespace {

TEST_F(PtpIpReading, GoodRunFillsAllSevenFields) {
    ChildProcess::Outcome outcome;
    const json reading = readEmulated(scenario("good.json"), &outcome);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(reading.value("product_name", ""), "Canon EOS 7D");
    EXPECT_EQ(reading.value("serial_number", ""), "0580123456");
    EXPECT_EQ(reading.value("firmware_version", ""), "2.0.3");
    EXPECT_EQ(reading["shutter_count"], 12345);
    EXPECT_EQ(reading.value("owner_name", ""), "Ada Lovelace");
    EXPECT_EQ(reading.value("artist_name", ""), "Ada L.");
    EXPECT_EQ(reading.value("copyright", ""), "(c) 2026 Ada Lovelace");
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kGoodRun);
}

TEST_F(PtpIpReading, BodyWithoutOwnerArtistAndCopyrightLeavesThoseFields) {
    const json reading = readEmulated(scenario("no-owner-artist-copyright.json"));
    EXPECT_EQ(reading.value("product_name", ""), "Canon EOS 550D");
    EXPECT_EQ(reading["shutter_count"], 20480);
    EXPECT_EQ(reading.value("owner_name", "?"), "");
    EXPECT_EQ(reading.value("artist_name", "?"), "");
    EXPECT_EQ(reading.value("copyright", "?"), "");
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kGoodRun);
}

TEST_F(PtpIpReading, BodyWithoutShutterCounterGivesNoCount) {
    ChildProcess::Outcome outcome;
    const json reading = readEmulated(scenario("no-shutter-counter.json"), &outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(reading["shutter_count"].is_null()) << reading["shutter_count"];
    EXPECT_EQ(reading.value("owner_name", ""), "Grace");
    // The body's card is looked at next; this one has none.
    auto expected = kGoodRun;
    expected.pop_back();
    expected.insert(expected.begin() + 5, "Reading Camera Card...");
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), expected);
    EXPECT_EQ(reading["note"], "The camera shows no card: put one in, take one photo and read again.");
}

TEST_F(PtpIpReading, RefusedSessionIsReportedWithLibgphoto2sWords) {
    ChildProcess::Outcome outcome;
    const json reading = readEmulated(scenario("session-refused.json"), &outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kSessionNotOpened);
    EXPECT_EQ(reading.value("product_name", "?"), "");
    EXPECT_NE(outcome.err.find("libgphoto2 could not open the camera \"PTP/IP Camera\" at ptpip:127.0.0.1:"),
              std::string::npos)
        << outcome.err;
}

TEST_F(PtpIpReading, NothingListeningAtThePortEndsTheReadingWithAReason) {
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=" + ptpipPort(freePort())}, &outcome);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kSessionNotOpened);
    EXPECT_NE(outcome.err.find("libgphoto2 could not open the camera"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Nothing answered at that address"), std::string::npos) << outcome.err;
}

TEST_F(PtpIpReading, ListenerThatNeverAnswersEndsTheReadingInBoundedTime) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=" + ptpipPort(ntohs(address.sin_port))}, &outcome);
    ::close(listener);
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kSessionNotOpened);
    EXPECT_NE(outcome.err.find("Nothing answered at that address"), std::string::npos) << outcome.err;
}

TEST_F(PtpIpReading, PortOfNoKnownKindIsRefusedWithTheFormsThatWork) {
    // Refused before libgphoto2 sees it: a usage error, no reading.
    const auto outcome = runCli({"--json", "--port=serial:/dev/ttyS0"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("give usb:BUS,DEV (decimal numbers) or ptpip:HOST"), std::string::npos) << outcome.err;
}

// libgphoto2's transport prints "connect cmd: Connection refused" itself; only
// --trace lets that through, and otherwise our note quotes it.
TEST_F(PtpIpReading, LibraryLinesReachTheTerminalOnlyWithTrace) {
    const std::string port = "--port=" + ptpipPort(freePort());
    const auto quiet = runCli({"--json", port});
    EXPECT_EQ(quiet.exitCode, 1);
    std::istringstream lines(quiet.err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("frametick-cli: ", 0), 0u) << "not ours: " << line;
    EXPECT_NE(quiet.err.find("frametick-cli: libgphoto2 printed: connect cmd: Connection refused"), std::string::npos)
        << quiet.err;

    const auto traced = runCli({"--json", "--trace", port});
    EXPECT_EQ(traced.exitCode, 1);
    EXPECT_NE(traced.err.find("\nconnect cmd: Connection refused\n"), std::string::npos) << traced.err;
}

// libgphoto2 takes only a numeric address; a name is looked up first.
TEST_F(PtpIpReading, HostNameIsLookedUp) {
    const std::uint16_t port = startEmulator(scenario("good.json"));
    ASSERT_NE(port, 0);
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=ptpip:localhost:" + std::to_string(port) + ":" + std::to_string(port)}, &outcome);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(reading["shutter_count"], 12345);
}

TEST_F(PtpIpReading, UsbPortWithoutACameraFindsNone) {
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=usb:999,999"}, &outcome);
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}),
              (std::vector<std::string>{"Initializing Canon EDSDK Ok!", "Getting Camera List...", "Camera Found...",
                                        "Error! No Camera Connected...", "Error Connecting Camera"}));
    EXPECT_NE(outcome.err.find("finds no camera it knows at usb:999,999"), std::string::npos) << outcome.err;
}

TEST_F(PtpIpReading, EmulatorRefusesFaultsNoCameraCanCause) {
    ChildProcess emulator({FRAMETICK_EMULATOR, "--scenario=" + scenario("initialize-fails.json")}, env());
    const auto outcome = emulator.wait(kStartTimeout);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("a failing initialize happens inside the SDK"), std::string::npos) << outcome.err;
}

// The same scenario read as the virtual camera and as the emulated body over
// libgphoto2 gives the same reading, to the byte, but for the maker's name and the
// counter's: libgphoto2 reads both from the body, the vendor's SDK names neither.
class SameReadingAsVirtualCamera : public PtpIpReading, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameReadingAsVirtualCamera, Json) {
    const std::string file = scenario(GetParam());
    json emulated = readEmulated(file);
    json virtualReading = readJson({"--virtual-camera=" + file});
    if (!emulated["shutter_count"].is_null()) {
        EXPECT_EQ(emulated["make"], "Canon Inc.");
        EXPECT_EQ(emulated["count_source"], "Canon 0xD1AC ShutterCounter");
    }
    for (auto* reading : {&emulated, &virtualReading}) {
        reading->erase("make");
        reading->erase("count_source");
    }
    // Without a count over USB, the emulated body's card is looked at (it has none),
    // which the virtual camera has no way to do.
    if (emulated["shutter_count"].is_null() && emulated["product_name"] != "") {
        auto history = emulated["status_history"].get<std::vector<std::string>>();
        const auto card = std::find(history.begin(), history.end(), "Reading Camera Card...");
        EXPECT_NE(card, history.end());
        if (card != history.end()) history.erase(card);
        emulated["status_history"] = history;
        EXPECT_EQ(emulated["note"], "The camera shows no card: put one in, take one photo and read again.");
        emulated["note"] = nullptr;
    }
    EXPECT_EQ(emulated, virtualReading) << "emulated:\n" << emulated.dump(2) << "\nvirtual:\n" << virtualReading.dump(2);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SameReadingAsVirtualCamera,
                         ::testing::Values("good.json", "bit31-count.json", "zero-count.json", "copyright-fails.json",
                                           "high-bytes.json", "long-texts.json", "no-owner-artist-copyright.json",
                                           "no-shutter-counter.json", "session-refused.json", "two-cameras.json",
                                           "null-container.json", "null-value-pointer.json", "high-half.json",
                                           "record-in-other-half.json", "value-in-other-half.json",
                                           "ptpip/close-session-fails.json", "ptpip/no-serial-owner-fails.json"),
                         [](const auto& param) {
                             std::string name = param.param;
                             name = name.substr(0, name.rfind('.'));
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace frametick::ptpip::testing

namespace frametick::ptpip::testing {
namespace {

// A body's DeviceInfo texts past ASCII come out as their characters whatever locale
// the command-line reader runs in: libgphoto2 converts PTP strings to the character
// set of the locale in force when it opens the camera, and the reader never sets one
// of its own (the C locale's set is ASCII, where each such character was '?').
struct LocaleCase {
    const char* name;
    const char* localeName;  // nullptr: none in the environment (the C locale)
    const char* charmap;     // the locale's character set, made with localedef
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class DeviceTextsInAnyLocale : public PtpIpReading, public ::testing::WithParamInterface<LocaleCase> {
protected:
    // A locale of `name` in `charmap`, made under this test's HOME; false when it cannot be.
    bool makeLocale(const std::string& name, const std::string& charmap, const fs::path& dir) {
        fs::create_directories(dir);
        const std::string language = name.substr(0, name.find('.'));
        ChildProcess localedef({"/usr/bin/localedef", "-i", language, "-f", charmap, (dir / name).string()}, {});
        const auto outcome = localedef.wait(60s);
        return outcome.finished && outcome.exitCode == 0 && fs::exists(dir / name);
    }
};

TEST_P(DeviceTextsInAnyLocale, ComeAsTheirCharacters) {
    const auto& c = GetParam();
    auto environment = env();
    // glibc takes an empty variable as none.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"}) environment[variable] = "";
    if (c.localeName) {
        const fs::path dir = home_ / "locales";
        if (!fs::exists("/usr/bin/localedef") || !makeLocale(c.localeName, c.charmap, dir))
            GTEST_SKIP() << "no " << c.localeName << " locale can be made here (localedef or its sources missing)";
        // The made locale first, the system's after it (C.UTF-8 among them).
        environment["LOCPATH"] = dir.string() + ":/usr/lib/locale";
        environment["LC_ALL"] = c.localeName;
    }
    const std::uint16_t port = startEmulator(body("fujifilm-x-t4-device-texts.json"));
    ASSERT_NE(port, 0);
    ChildProcess cli({FRAMETICK_CLI, "--json", "--port=" + ptpipPort(port)}, environment);
    const auto outcome = cli.wait(kReadingTimeout);
    ASSERT_TRUE(outcome.finished);
    const json reading = json::parse(outcome.out, nullptr, false);
    ASSERT_TRUE(reading.is_object()) << outcome.out << outcome.err;
    EXPECT_EQ(reading["make"], "FUJIFILM Soci\u00e9t\u00e9");
    EXPECT_EQ(reading["product_name"], "X-T4 \u00dc");
    EXPECT_EQ(reading["firmware_version"], "1.21 \u00a9");
    // The fields are the SDK's 8-bit text (Windows-1252): a character it lacks is '?'.
    EXPECT_EQ(reading["serial_number"], "9AQ51234 ?");
    EXPECT_EQ(reading["shutter_count"], 16127);
}

INSTANTIATE_TEST_SUITE_P(Locales, DeviceTextsInAnyLocale,
                         ::testing::Values(LocaleCase{"CLocale", nullptr, nullptr},
                                           LocaleCase{"Latin1Locale", "de_DE.ISO-8859-1", "ISO-8859-1"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frametick::ptpip::testing
