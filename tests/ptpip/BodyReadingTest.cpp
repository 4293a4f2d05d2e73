// Bodies other than an EOS, read through the real libgphoto2: where each one's count
// comes from, the wear against it, and what is said when there is none.

#include <algorithm>
#include <fstream>
#include <optional>

#include "PtpIpFixture.h"

namespace frametick::ptpip::testing {
namespace {

// A test's name from its body file: "om-system-om-1.json" gives "om_system_om_1".
std::string caseName(std::string body) {
    body = body.substr(0, body.rfind('.'));
    for (auto& ch : body)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return body;
}

struct CounterCase {
    const char* body;
    const char* make;
    const char* model;
    std::uint64_t count;
    const char* source;
    std::optional<double> wear;  // nullopt: the body has no rating
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.body; }

class CounterOverUsb : public PtpIpReading, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterOverUsb, CountSourceAndWear) {
    const auto& c = GetParam();
    ChildProcess::Outcome outcome;
    const json reading = readEmulated(body(c.body), &outcome);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(reading["source"], "camera");
    EXPECT_EQ(reading["make"], c.make);
    EXPECT_EQ(reading["model"], c.model);
    EXPECT_EQ(reading["shutter_count"], c.count);
    EXPECT_EQ(reading["count_source"], c.source);
    EXPECT_TRUE(reading["count_taken"].is_null());
    EXPECT_TRUE(reading["note"].is_null());
    if (c.wear) EXPECT_EQ(reading["wear_percent"], *c.wear);
    else EXPECT_TRUE(reading["wear_percent"].is_null());
    EXPECT_EQ(reading.value("status_history", std::vector<std::string>{}), kGoodRun);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, CounterOverUsb,
    ::testing::Values(
        // 0xD310 with the count in its high half: 886767616 >> 16.
        CounterCase{"fujifilm-x-t3.json", "FUJIFILM", "X-T3", 13531, "Fujifilm 0xD310 TotalShotCount", std::nullopt},
        CounterCase{"fujifilm-x-t4.json", "FUJIFILM", "X-T4", 16127, "Fujifilm 0xD310 TotalShotCount", 5.4},
        // The GFX100 II sends the count as it is; libgphoto2's own widget shows 0 for it.
        CounterCase{"fujifilm-gfx100-ii.json", "FUJIFILM", "GFX100 II", 1363, "Fujifilm 0xD310 TotalShotCount",
                    std::nullopt},
        // The generic path ("OMSYSTEM") and libgphoto2's Olympus path ("OLYMPUS", "E-M...").
        // Rated for 400,000 each: "OMSYSTEM" and "OLYMPUS" name their makers' rows.
        CounterCase{"om-system-om-1.json", "OMSYSTEM", "OM-1", 4017, "OM System 0xD059 ShutterCount", 1.0},
        CounterCase{"olympus-e-m1-mark-iii.json", "OLYMPUS", "E-M1MarkIII", 16671, "Olympus 0xD059 ShutterCount", 4.2}),
    [](const auto& param) { return caseName(param.param.body); });

// With libgphoto2's own driver, which lacks Frametick's listing call, the card is
// listed through libgphoto2's file lists: the same photo and count, folders and all.
TEST_F(PtpIpReading, ACardListedThroughLibgphoto2sOwnDriverGivesTheSameCount) {
    for (const auto& [file, photo] : {std::pair{"nikon-d5300-card.json", "DSC_7757.JPG"},
                                      std::pair{"nikon-d5300-5000-files.json", "DSC_4999.JPG"}}) {
        const std::uint16_t port = startEmulator(body(file), {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
        ASSERT_NE(port, 0);
        auto environment = env();
        environment["CAMLIBS"] = FRAMETICK_SYSTEM_CAMLIBS;
        ChildProcess cli({FRAMETICK_CLI, "--json", "--port=" + ptpipPort(port)}, environment);
        const auto outcome = cli.wait(kReadingTimeout);
        ASSERT_TRUE(outcome.finished) << file;
        const json reading = json::parse(outcome.out, nullptr, false);
        EXPECT_EQ(reading.value("shutter_count", json()), 7757) << file << ": " << outcome.out << outcome.err;
        EXPECT_NE(reading.value("count_source", std::string()).find(photo), std::string::npos) << file << ": " << reading;
    }
}

}  // namespace
}  // namespace frametick::ptpip::testing

namespace frametick::ptpip::testing {
namespace {

// Bodies whose count comes from the newest photo on their card, or that give none and
// say why. Every byte of a photo the body sends is counted by the emulator.
struct CardCase {
    const char* body;
    std::optional<std::uint64_t> count;
    const char* sourceWords;  // in count_source; nullptr: no count, so null
    const char* taken;        // count_taken; nullptr: null
    const char* noteWords;    // in the note; nullptr: no note
    std::uint64_t maxBytes;   // of object data sent
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.body; }

class CountFromCard : public PtpIpReading, public ::testing::WithParamInterface<CardCase> {
protected:
    std::uint64_t bytesSent() const {
        std::ifstream in(home_ / "bytes");
        std::uint64_t n = 0;
        in >> n;
        return n;
    }
};

TEST_P(CountFromCard, CountSourceNoteAndBytesRead) {
    const auto& c = GetParam();
    const std::uint16_t port = startEmulator(
        body(c.body), {"--fixtures=" FRAMETICK_PHOTO_FIXTURES, "--byte-count=" + (home_ / "bytes").string()});
    ASSERT_NE(port, 0);
    ChildProcess::Outcome outcome;
    const json reading = readJson({"--port=" + ptpipPort(port)}, &outcome);
    EXPECT_EQ(outcome.exitCode, c.count ? 0 : 1) << outcome.err;
    EXPECT_EQ(reading["source"], "camera");
    const auto history = reading.value("status_history", std::vector<std::string>{});
    EXPECT_NE(std::find(history.begin(), history.end(), "Reading Camera Card..."), history.end());
    if (c.count) {
        EXPECT_EQ(reading["shutter_count"], *c.count);
        ASSERT_TRUE(reading["count_source"].is_string()) << reading;
        EXPECT_NE(reading["count_source"].get<std::string>().find(c.sourceWords), std::string::npos) << reading["count_source"];
        EXPECT_EQ(history.back(), "Shutter Count Done!");
    } else {
        EXPECT_TRUE(reading["shutter_count"].is_null()) << reading["shutter_count"];
        EXPECT_TRUE(reading["count_source"].is_null());
        EXPECT_TRUE(reading["wear_percent"].is_null());
    }
    if (c.taken) EXPECT_EQ(reading["count_taken"], c.taken);
    else EXPECT_TRUE(reading["count_taken"].is_null()) << reading["count_taken"];
    if (c.noteWords) {
        ASSERT_TRUE(reading["note"].is_string()) << reading;
        EXPECT_NE(reading["note"].get<std::string>().find(c.noteWords), std::string::npos) << reading["note"];
    } else {
        EXPECT_TRUE(reading["note"].is_null()) << reading["note"];
    }
    EXPECT_LE(bytesSent(), c.maxBytes);
    // Whatever the body did, the session was closed and the camera let go of.
    EXPECT_NE(std::find(history.begin(), history.end(), "Camera Disconnected Ok"), history.end());
}

constexpr std::uint64_t kKiB = 1024;

INSTANTIATE_TEST_SUITE_P(
    Bodies, CountFromCard,
    ::testing::Values(
        // A 25 MB file (a JPEG padded as a raw's size): its head alone.
        CardCase{"nikon-d5300-card.json", 7757, "Nikon 0x00a7 ShutterCount in DSC_7757.JPG on the camera's card",
                 "2015-02-13T13:51:35", nullptr, 256 * kKiB},
        // Sony's maker-note serial and its USB serial differ in form: not compared.
        CardCase{"sony-ilce-1-card.json", 361, "Sony 0x9050", "2021-02-18T19:55:41+00:00", "could not be checked",
                 256 * kKiB},
        CardCase{"pentax-ist-dl-card.json", 5161, "in IMGP5161.JPG", "2013-01-30T15:30:52", "could not be checked",
                 256 * kKiB},
        // HEIF: the Exif item where the file's boxes say it is.
        CardCase{"canon-eos-r5-card.json", 12260, "Canon 0x000d CameraInfo", "2021-02-18T19:54:47+00:00", nullptr,
                 512 * kKiB},
        CardCase{"nikon-d5300-5000-files.json", 7757, "in DSC_4999.JPG", "2015-02-13T13:51:35", nullptr, 256 * kKiB},
        CardCase{"nikon-d5300-other-body.json", std::nullopt, nullptr, nullptr,
                 "taken by another body (NIKON D5300, serial 2567806)", 256 * kKiB},
        CardCase{"nikon-d5300-empty-card.json", std::nullopt, nullptr, nullptr, "take one photo and read again", 0},
        CardCase{"fujifilm-x-s10.json", std::nullopt, nullptr, nullptr, "neither over USB nor in its photos",
                 256 * kKiB},
        // Bad answers: a clear note, or the count where the body still gave enough.
        CardCase{"nikon-d5300-short-reads.json", 7757, "DSC_7757.JPG", "2015-02-13T13:51:35", nullptr, 256 * kKiB},
        CardCase{"nikon-d5300-drops-connection.json", std::nullopt, nullptr, nullptr, "stopped answering", 256 * kKiB},
        CardCase{"nikon-d5300-size-lies.json", std::nullopt, nullptr, nullptr, "DSC_7757.JPG, is cut short", 256 * kKiB},
        // A raw whose maker note lies past the size the camera gives: cut short, not
        // a body whose photos hold no count.
        CardCase{"nikon-d5300-raw-size-understated.json", std::nullopt, nullptr, nullptr,
                 "DSC_7757.DNG, is cut short: its metadata runs past the 800 bytes the camera gives as its size", kKiB},
        CardCase{"nikon-d5300-size-lies-larger.json", 7757, "DSC_7757.JPG", "2015-02-13T13:51:35", nullptr,
                 256 * kKiB},
        CardCase{"nikon-d5300-not-a-photo.json", std::nullopt, nullptr, nullptr, "not a photo", 256 * kKiB}),
    [](const auto& param) { return caseName(param.param.body); });

}  // namespace
}  // namespace frametick::ptpip::testing

namespace frametick::ptpip::testing {
namespace {

// Plain output: the card's stages among the status texts, then where the count came
// from and when that photo was taken, under the seven fields.
TEST_F(PtpIpReading, PlainOutputSaysWhereACardCountCameFromAndWhen) {
    const std::uint16_t port = startEmulator(body("nikon-d5300-card.json"), {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(port, 0);
    const auto outcome = runCli({"--port=" + ptpipPort(port)});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    };
    const auto out = lines(outcome.out);
    const auto count = std::find(out.begin(), out.end(), "Frameticker     : 7757");
    ASSERT_NE(count, out.end()) << outcome.out;
    EXPECT_EQ(*(count + 1), "Wear: 7.8% of 100,000 rated (source: maker)");
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], "Taken: 2015-02-13 13:51:35");
    EXPECT_EQ(out.back(), "Count from: Nikon 0x00a7 ShutterCount in DSC_7757.JPG on the camera's card");
    const auto err = lines(outcome.err);
    const auto card = std::find(err.begin(), err.end(), "Reading Camera Card...");
    ASSERT_NE(card, err.end()) << outcome.err;
    EXPECT_EQ(*(card - 1), "Camera Connected...");
    EXPECT_EQ(*(card + 1), "Reading Photo...");
    EXPECT_EQ(*(card + 2), "Camera Session Closed");
}

}  // namespace
}  // namespace frametick::ptpip::testing
