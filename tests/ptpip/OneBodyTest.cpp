// One body in the history, however it was read: an emulated body read over PTP/IP
// through the real libgphoto2, then its own photos read as files.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "PtpIpFixture.h"

namespace frametick::ptpip::testing {
namespace {

std::string photo(const std::string& name) { return std::string(FRAMETICK_PHOTO_FIXTURES) + "/" + name; }

// Every program of a test records into a history of the test's own: the run's shared
// data folder holds every other test's readings.
class OneBody : public PtpIpReading {
protected:
    ChildProcess::Outcome run(const std::vector<std::string>& options) {
        std::vector<std::string> argv{FRAMETICK_CLI};
        argv.insert(argv.end(), options.begin(), options.end());
        auto variables = env();
        variables["FRAMETICK_HISTORY"] = (home_ / "history.sqlite").string();
        ChildProcess cli(argv, variables);
        auto outcome = cli.wait(kReadingTimeout);
        EXPECT_TRUE(outcome.finished) << "frametick-cli did not finish in time";
        return outcome;
    }
    json runJson(std::vector<std::string> options) {
        options.insert(options.begin(), "--json");
        const auto outcome = run(options);
        try {
            return json::parse(outcome.out);
        } catch (const json::exception& e) {
            ADD_FAILURE() << "no JSON: " << e.what() << "\nstdout: " << outcome.out << "\nstderr: " << outcome.err;
            return json::object();
        }
    }
    json history(const std::string& name = {}) {
        std::vector<std::string> args{"--history"};
        if (!name.empty()) args.push_back(name);
        return runJson(args);
    }
};

// The D5300 over the cable names itself "Nikon Corporation", "D5300", "0002567806";
// its photos "NIKON CORPORATION", "NIKON D5300", "2567806".
TEST_F(OneBody, ANikonReadOverTheCableAndFromItsPhotosIsOneBody) {
    const std::uint16_t port = startEmulator(body("nikon-d5300-card.json"), {"--fixtures=" FRAMETICK_PHOTO_FIXTURES});
    ASSERT_NE(port, 0);
    const auto camera = run({"--port=" + ptpipPort(port)});
    ASSERT_EQ(camera.exitCode, 0) << camera.err;
    // The photo the card path read (7757), and a later one (9608).
    const auto photos = run({"--photo", photo("exiv2-bug922a.jpg"), photo("Stonehenge.exv")});
    ASSERT_EQ(photos.exitCode, 0) << photos.err;

    const json all = history();
    ASSERT_TRUE(all.contains("bodies")) << all.dump();
    ASSERT_EQ(all["bodies"].size(), 1u) << all.dump(1);
    const json& d5300 = all["bodies"][0];
    EXPECT_EQ(d5300["readings_count"], 2) << d5300.dump(1);  // 7757 once, from whichever path came first
    EXPECT_EQ(d5300["latest_count"], 9608);
    EXPECT_EQ(d5300["make"], "Nikon Corporation");  // as the first reading named it
    // Found by the serial in either form.
    EXPECT_EQ(history("0002567806")["bodies"].size(), 1u);
    EXPECT_EQ(history("2567806")["bodies"].size(), 1u);

    // Its report lists no other body of the model: the photos' serial is this body's.
    const fs::path page = home_ / "d5300.html";
    const auto report = run({"--history", "0002567806", "--report", page.string()});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    std::ifstream in(page);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(html.find("2 readings (this body)"), std::string::npos) << html;
    EXPECT_EQ(html.find("(another body)"), std::string::npos) << html;
}

// The make a camera reading records is the maker the body names, not its model's first word.
TEST_F(OneBody, ACameraReadingRecordsTheMakerTheBodyNames) {
    const std::uint16_t port = startEmulator(body("fujifilm-x-t3.json"));
    ASSERT_NE(port, 0);
    const json reading = runJson({"--port=" + ptpipPort(port)});
    ASSERT_EQ(reading["make"], "FUJIFILM") << reading.dump();
    const json recorded = history("X-T3");
    ASSERT_EQ(recorded["bodies"].size(), 1u) << recorded.dump(1);
    EXPECT_EQ(recorded["bodies"][0]["make"], reading["make"]);
    EXPECT_EQ(recorded["bodies"][0]["serial_number"], reading["serial_number"]);
}

}  // namespace
}  // namespace frametick::ptpip::testing
