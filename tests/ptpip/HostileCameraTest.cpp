// Bodies that misbehave on purpose, as a responder planted on the network would, read
// through the real libgphoto2 and Frametick's own ptp2 driver: whatever they send,
// the reader ends by itself, with JSON and a note that says what happened, and
// without a signal (a crash, or SIGPIPE on a dead socket, exits with no status).

#include <fstream>
#include <sstream>

#include "PtpIpFixture.h"

namespace frametick::ptpip::testing {
namespace {

struct HostileCase {
    const char* name;
    const char* body;      // merged into the card body of nikon-d5300-card.json
    const char* timeout;   // --timeout; nullptr: the default
    const char* noteWords; // in the JSON note
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileCard : public PtpIpReading {
protected:
    // The Nikon card body with `changes` merged into its "body".
    std::string hostileBody(const char* changes) { return nikonCardWith(home_, changes); }
};

class HostileBody : public HostileCard, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileBody, EndsWithJsonAndATrueNote) {
    const auto& c = GetParam();
    const std::uint16_t port = startEmulator(hostileBody(c.body), {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(port, 0);
    std::vector<std::string> options{"--port=" + ptpipPort(port)};
    if (c.timeout) options.insert(options.end(), {"--timeout", c.timeout});
    ChildProcess::Outcome outcome;
    const json reading = readJson(options, &outcome);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_TRUE(reading["shutter_count"].is_null()) << reading;
    ASSERT_TRUE(reading["note"].is_string()) << reading << "\n" << outcome.err;
    EXPECT_NE(reading["note"].get<std::string>().find(c.noteWords), std::string::npos) << reading["note"];
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, HostileBody,
    ::testing::Values(
        // More than was asked for: refused before it reaches the reader's buffer.
        HostileCase{"LongAnswerBy16Bytes", R"({"hostile": {"partial_extra": 16}})", nullptr,
                    "The camera sent more than was asked for while DSC_7757.JPG was read off its card"},
        HostileCase{"LongAnswerBy64KiB", R"({"hostile": {"partial_extra": 65536}})", nullptr,
                    "The camera sent more than was asked for while DSC_7757.JPG was read off its card"},
        // One byte per answer: given up after a bounded number of asks, not 200,000.
        HostileCase{"OneByteAtATime", R"({"partial_read_fault": "one_byte"})", nullptr,
                    "sent DSC_7757.JPG a few bytes at a time"},
        // The line goes dead at each step of opening and listing: no SIGPIPE, and no
        // note that takes a dead camera for an empty card or none.
        HostileCase{"DropAtOpenSession", R"({"hostile": {"drop_at": "open_session"}})", nullptr,
                    "The connection to the camera failed while it was opened"},
        HostileCase{"DropAtGetStorageIds", R"({"hostile": {"drop_at": "get_storage_ids"}})", nullptr,
                    "The camera stopped answering while its card was listed"},
        HostileCase{"DropAtGetObjectHandles", R"({"hostile": {"drop_at": "get_object_handles"}})", nullptr,
                    "The camera stopped answering while its card was listed"},
        HostileCase{"DropAtGetObjectInfo", R"({"hostile": {"drop_at": "get_object_info"}})", nullptr,
                    "The camera stopped answering while its card was listed"},
        HostileCase{"DropAtGetPartialObject", R"({"hostile": {"drop_at": "get_partial_object"}})", nullptr,
                    "The camera stopped answering while DSC_7757.JPG was read off its card"},
        // A DeviceInfo of 200 MiB is refused unread (the emulator's own memory aside).
        HostileCase{"HugeDeviceInfo", R"({"hostile": {"device_info_padding": 209715200}})", nullptr,
                    "The connection to the camera failed while it was opened"},
        // A byte every 0.5 s keeps each read alive; the deadline still ends the reading.
        HostileCase{"DripsWhileTheCardIsListed",
                    R"({"hostile": {"drip_from": "get_object_handles", "drip_ms": 500}})", "3",
                    "The camera answered too slowly while its card was listed"},
        HostileCase{"DripsWhileThePhotoIsRead",
                    R"({"hostile": {"drip_from": "get_partial_object", "drip_ms": 500}})", "3",
                    "The camera answered too slowly while DSC_7757.JPG was read off its card"}),
    [](const auto& param) { return std::string(param.param.name); });

// A folder claiming 65,535 files, past what a DCF folder holds: listed in one pass, it
// gives its newest photo's count (in seconds; a minute and more before, and never
// under the sanitizers, whose allocator moved the driver's growing object list on
// every file). The deadline and the wait leave room for the sanitizer build.
TEST_F(HostileCard, AFolderOf65535FilesGivesItsNewestPhotosCount) {
    const std::uint16_t port = startEmulator(
        hostileBody(R"({"card": {"files": null, "generate": {"folders": 1, "files_per_folder": 65535,
                       "folder_suffix": "NIKON", "file_prefix": "DSC_", "fixture": "exiv2-bug922a.jpg"}}})"),
        {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(port, 0);
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=" + ptpipPort(port), "--timeout", "100"}, &outcome, 105s);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(reading["shutter_count"], 7757) << reading;
    ASSERT_TRUE(reading["count_source"].is_string()) << reading;
    EXPECT_NE(reading["count_source"].get<std::string>().find("DSC_65534.JPG"), std::string::npos) << reading;
}

// An ObjectInfo cut inside its fixed part, beside the newest photo: libgphoto2 2.5.30
// reads up to 6 bytes past such an answer (found by fuzz-ptp-answers; the sanitizer
// build sees it). The file it describes is passed by; the newest photo still counts.
TEST_F(HostileCard, AnObjectInfoCutShortIsNotReadPastItsEnd) {
    for (const int length : {48, 52}) {
        std::ifstream in(body("nikon-d5300-card.json"));
        json file = json::parse(in);
        for (auto& f : file["body"]["card"]["files"])
            if (f["path"] == "DCIM/101NIKON/DSC_7700.JPG") f["object_info_length"] = length;
        const auto path = (home_ / "cut-object-info.json").string();
        std::ofstream(path) << file.dump();
        const std::uint16_t port = startEmulator(path, {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
        ASSERT_NE(port, 0);
        ChildProcess::Outcome outcome;
        const json reading = readJson({"--port=" + ptpipPort(port)}, &outcome);
        EXPECT_EQ(outcome.exitCode, 0) << length << ": " << outcome.err;
        EXPECT_EQ(reading["shutter_count"], 7757) << length << ": " << reading;
    }
}

// The camera's seven texts on a terminal: escape sequences and line breaks are shown,
// never obeyed, in plain output as in a photo's; JSON carries them escaped.
TEST_F(PtpIpReading, PlainOutputShowsTheCameraTextsWithoutControls) {
    std::ifstream in(body("nikon-d5300-card.json"));
    json file = json::parse(in);
    file["body"]["model"] = "D5300\x1b]0;owned\x07\x1b[2J";
    file["body"]["device_version"] = "V1.00\r\nFrameticker     : 999999";
    const auto path = (home_ / "texts-body.json").string();
    std::ofstream(path) << file.dump();
    const std::uint16_t port = startEmulator(path, {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(port, 0);
    const auto outcome = runCli({"--port=" + ptpipPort(port)});
    EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find('\x07'), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("D5300\xEF\xBF\xBD]0;owned\xEF\xBF\xBD\xEF\xBF\xBD[2J"), std::string::npos) << outcome.out;
    // One count line only: the forged one is part of the firmware line.
    std::size_t countLines = 0;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Frameticker")) ++countLines;
    EXPECT_EQ(countLines, 1u) << outcome.out;
}

}  // namespace
}  // namespace frametick::ptpip::testing
