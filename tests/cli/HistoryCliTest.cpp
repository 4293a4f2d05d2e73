// The history end to end: readings recorded by frametick-cli from the virtual camera
// and from real camera files, what --history prints of them, where the file goes,
// the troubles that must not cost the reading, and the report's escaping.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace frametick::test {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = FRAMETICK_PHOTO_FIXTURES;

const std::vector<std::string> kBodyMembers{
    "make", "model", "product_name", "serial_number", "latest_count", "latest_image_count", "latest_recorded_at", "readings_count",
    "first_reading", "last_reading", "count_went_down", "shots_per_month", "rated_shutter_life", "wear_percent",
    "rated_life_reached", "rated_life_date"};
const std::vector<std::string> kReadingMembers{"shutter_count", "mechanical_shutter_count", "image_count", "source", "origin",
                                                "recorded_at", "read_at", "serial_number"};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string today() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char text[16];
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

class HistoryCli : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("frametick-history-cli-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        history_ = root_ / "history.sqlite";
        ::setenv("FRAMETICK_HISTORY", history_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("FRAMETICK_HISTORY");
        fs::remove_all(root_);
    }
    fs::path scenario(const std::string& name, const std::string& json) {
        const auto path = root_ / name;
        std::ofstream(path) << json;
        return path;
    }
    fs::path fixture(const std::string& name) {
        const auto path = kFixtures / name;
        if (!fs::exists(path)) ADD_FAILURE() << "missing fixture " << path << " (scripts/fetch-photo-fixtures.sh)";
        return path;
    }
    fs::path root_, history_;
};

const char* kCanon =
    R"({"cameras": [{"properties": {"2": "Canon EOS 7D", "21": "0580123456", "7": "2.0.3", "4": "Ada Lovelace",
        "1048": "Ada L.", "1049": "(c) 2026 Ada Lovelace"}, "shutter_count": 12345}]})";

TEST_F(HistoryCli, RecordsCamerasAndPhotosAndPrintsEachBody) {
    const auto canon = scenario("canon.json", kCanon);
    // The same body read twice at one count is one row; two photos of a D5300 months apart; a K-30.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(runCli({"--virtual-camera=" + canon.string()}).exitCode, 0);
    const auto photos = runCli({"--photo", fixture("exiv2-bug1062.jpg").string(), fixture("Stonehenge.exv").string(),
                                fixture("RAW_PENTAX_K30.exv").string()});
    ASSERT_EQ(photos.exitCode, 0) << photos.err;
    EXPECT_EQ(photos.err, "");

    const auto all = runCli({"--history"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(lines(all.out), (std::vector<std::string>{
        "Canon EOS 7D, serial 0580123456: 12,345 on " + today() + "; 1 reading; wear 8.2% of 150,000 rated (source: retailer)",
        "NIKON D5300, serial 2567806: 9,608 on 2015-07-16; 2 readings, 2015-02-13 to 2015-07-16; 368 shots a month; "
        "wear 9.6% of 100,000 rated (source: maker); rated life about 2036-01-02",
        "PENTAX K-30, serial 4364069: 115 on 2012-07-31; 1 reading",
    }));

    const auto one = runCli({"--history", "2567806"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    const auto oneLines = lines(one.out);
    ASSERT_EQ(oneLines.size(), 3u) << one.out;
    EXPECT_EQ(oneLines[0], lines(all.out)[1]);
    EXPECT_EQ(oneLines[1], "2015-02-13T13:51:35  7,757  photo  " + fixture("exiv2-bug1062.jpg").string());
    EXPECT_EQ(oneLines[2], "2015-07-16T15:38:54  9,608  photo  " + fixture("Stonehenge.exv").string());

    // By model, letter case aside, as JSON: every member, the readings oldest first.
    const auto json = runCli({"--history=nikon d5300", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["history"], history_.string());
    ASSERT_EQ(parsed["bodies"].size(), 1u);
    const auto& body = parsed["bodies"][0];
    for (const auto& member : kBodyMembers) EXPECT_TRUE(body.contains(member)) << member;
    EXPECT_EQ(body["latest_count"], 9608);
    EXPECT_EQ(body["shots_per_month"], 368.0);
    EXPECT_EQ(body["wear_percent"], 9.6);
    EXPECT_EQ(body["rated_life_date"], "2036-01-02");
    ASSERT_EQ(body["readings"].size(), 2u);
    for (const auto& member : kReadingMembers) EXPECT_TRUE(body["readings"][0].contains(member)) << member;
    EXPECT_EQ(body["readings"][0]["shutter_count"], 7757);
    EXPECT_EQ(body["readings"][1]["source"], "photo");

    const auto none = runCli({"--history", "no-such-body"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "No readings of no-such-body are recorded.\n");
}

TEST_F(HistoryCli, WhereTheHistoryGoesAndWhenItIsOff) {
    ::unsetenv("FRAMETICK_HISTORY");
    const std::string data = (root_ / "data").string();
    const std::string home = (root_ / "home").string();
    const std::string env = "XDG_DATA_HOME=" + data + " HOME=" + home;
    const fs::path place = root_ / "data/frametick/history.sqlite";
    struct Case {
        std::vector<std::string> args;
        const char* variable;  // FRAMETICK_HISTORY, or nullptr
        bool recorded;
    };
    const std::string photo = fixture("Stonehenge.exv").string();
    const Case cases[] = {
        {{"--virtual-camera"}, nullptr, false},  // the virtual camera stays out of a user's history
        {{"--photo", photo, "--no-history"}, nullptr, false},
        {{"--photo", photo}, "off", false},
        {{"--photo", photo}, nullptr, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(root_ / "data");
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        if (c.variable) ::setenv("FRAMETICK_HISTORY", c.variable, 1);
        const auto result = runCli(c.args);
        ::unsetenv("FRAMETICK_HISTORY");
        ::unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(fs::exists(place), c.recorded) << c.args[0] << " " << (c.variable ? c.variable : "");
        if (c.recorded) {
            struct stat status {};
            ASSERT_EQ(::stat(place.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0600u);
        }
    }
    ::setenv("FRAMETICK_HISTORY", "off", 1);
    const auto off = runCli({"--history"});
    EXPECT_EQ(off.exitCode, 2);
    EXPECT_NE(off.err.find("the history is off"), std::string::npos) << off.err;
}

TEST_F(HistoryCli, TroubleWithTheFileNeverCostsTheReading) {
    const auto canon = scenario("canon.json", kCanon);
    struct Case {
        const char* name;
        std::string path;
        const char* says;
    };
    std::ofstream(root_ / "damaged.sqlite") << "not a database at all";
    std::ofstream(root_ / "a-file") << "x";
    const Case cases[] = {
        {"damaged", (root_ / "damaged.sqlite").string(), "was damaged or not Frametick's: it was moved aside to"},
        {"folder is a file", (root_ / "a-file/history.sqlite").string(), "cannot be used"},
    };
    for (const auto& c : cases) {
        ::setenv("FRAMETICK_HISTORY", c.path.c_str(), 1);
        const auto result = runCli({"--virtual-camera=" + canon.string()});
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_NE(result.out.find("12345"), std::string::npos) << c.name << ": " << result.out;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << c.name << ": " << result.err;
    }
    EXPECT_EQ(slurp(root_ / "a-file"), "x");
}

// A layout version that does not match the tables: the file is damaged. --history
// moves it aside, carries its readings over and shows them; later runs record.
TEST_F(HistoryCli, ADamagedHistoryIsMovedAsideWithItsReadingsCarriedOver) {
    const auto photos = runCli({"--photo", fixture("Stonehenge.exv").string(), fixture("RAW_PENTAX_K30.exv").string()});
    ASSERT_EQ(photos.exitCode, 0) << photos.err;
    const auto before = runCli({"--history"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    {
        // PRAGMA user_version lives at byte 60 of the file, big-endian.
        constexpr std::streamoff kUserVersionOffset = 60;
        std::fstream file(history_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(kUserVersionOffset);
        file.write("\0\0\0\0", 4);
        ASSERT_TRUE(file.good());
    }
    const auto after = runCli({"--history"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    EXPECT_NE(after.err.find("was damaged or not Frametick's: it was moved aside to"), std::string::npos) << after.err;
    EXPECT_NE(after.err.find("with the 2 readings that could still be read"), std::string::npos) << after.err;
    const auto again = runCli({"--photo", fixture("exiv2-bug1062.jpg").string()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(lines(runCli({"--history", "2567806"}).out).size(), 3u);
}

// --history-import reads another desk's file and leaves it, and its folder, exactly
// as they were: an intact file, a damaged one (its readings salvaged in memory) and
// one that is no history at all.
TEST_F(HistoryCli, ImportLeavesItsFileAndFolderAsTheyWere) {
    struct Case {
        const char* name;
        bool damage;
        bool foreign;
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        // A photo's image count among them, carried out of a damaged file too.
        {"intact", false, false, 0, "3 readings of"},
        {"damaged", true, false, 0, "3 readings of"},
        {"no_history_at_all", false, true, 1, "cannot be read"},
    };
    for (const auto& c : cases) {
        const fs::path folder = root_ / c.name;
        fs::create_directories(folder);
        const fs::path desk = folder / "desk.sqlite";
        if (c.foreign) {
            std::ofstream(desk) << "a list of lenses, not a database";
        } else {
            ::setenv("FRAMETICK_HISTORY", desk.c_str(), 1);
            ASSERT_EQ(runCli({"--photo", fixture("Stonehenge.exv").string(), fixture("RAW_PENTAX_K30.exv").string(),
                              fixture("exiv2-pr1409.exv").string()}).exitCode, 0);
            ::setenv("FRAMETICK_HISTORY", history_.c_str(), 1);
        }
        if (c.damage) {
            constexpr std::streamoff kUserVersionOffset = 60;  // as above
            std::fstream file(desk, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(kUserVersionOffset);
            file.write("\0\0\0\0", 4);
        }
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(folder)) before[entry.path().filename().string()] = slurp(entry.path());
        const auto imported = runCli({"--history-import", desk.string()});
        EXPECT_EQ(imported.exitCode, c.exitCode) << c.name << ": " << imported.err;
        EXPECT_NE((imported.out + imported.err).find(c.said), std::string::npos) << c.name << ": " << imported.out << imported.err;
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(folder)) after[entry.path().filename().string()] = slurp(entry.path());
        EXPECT_EQ(after, before) << c.name;
    }
    const auto imported = nlohmann::json::parse(runCli({"--history", "8CQ00434", "--json"}).out);
    EXPECT_EQ(imported["bodies"].at(0)["readings"].at(0)["image_count"], 7);
}

// What is no file at the history's path is refused at once, by --history and by a
// reading alike, and left as it is.
TEST_F(HistoryCli, WhatIsNoFileAtTheHistorysPathIsRefusedAtOnce) {
    const auto canon = scenario("canon.json", kCanon);
    struct Case {
        const char* name;
        const char* kind;
        bool (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"fifo", "a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"folder", "a folder", [](const fs::path& p) { return fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        fs::remove_all(history_);
        ASSERT_TRUE(c.make(history_)) << c.name;
        const std::string says = std::string(c.kind) + ", not a regular file";
        const auto shown = runCli({"--history"});
        EXPECT_EQ(shown.exitCode, 1) << c.name;
        EXPECT_NE(shown.err.find(says), std::string::npos) << c.name << ": " << shown.err;
        const auto read = runCli({"--virtual-camera=" + canon.string()});
        EXPECT_EQ(read.exitCode, 0) << c.name;
        EXPECT_NE(read.out.find("12345"), std::string::npos) << c.name << ": " << read.out;
        EXPECT_NE(read.err.find(says), std::string::npos) << c.name << ": " << read.err;
        EXPECT_FALSE(fs::is_regular_file(history_)) << c.name;
    }
}

// --history only reads: a history in a folder its user may not write to shows, and
// nothing is made beside it. Run as a user who owns nothing there (root, as in CI,
// runs the reader through setpriv as such a user).
TEST_F(HistoryCli, HistoryReadsInAReadOnlyFolder) {
    const auto shared = root_ / "shared";
    fs::create_directories(shared);
    const auto place = shared / "history.sqlite";
    ::setenv("FRAMETICK_HISTORY", place.c_str(), 1);
    const auto photos = runCli({"--photo", fixture("Stonehenge.exv").string(), fixture("RAW_PENTAX_K30.exv").string()});
    ASSERT_EQ(photos.exitCode, 0) << photos.err;
    const auto expected = runCli({"--history", "--json"});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;

    // As a writer leaves it: a reader's empty journals are not kept.
    for (const char* journal : {"-wal", "-shm"}) fs::remove(place.string() + journal);

    std::vector<std::string> wrapper;
    if (::geteuid() == 0) {
        constexpr uid_t kStranger = 4242;
        ASSERT_EQ(::chown(shared.c_str(), kStranger, kStranger), 0);
        ASSERT_EQ(::chown(place.c_str(), kStranger, kStranger), 0);
        wrapper = {"setpriv", "--reuid=4242", "--regid=4242", "--clear-groups"};
    }
    ASSERT_EQ(::chmod(shared.c_str(), 0500), 0);
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(shared)) found.insert(entry.path().filename().string());
        return found;
    };
    const auto before = names();
    for (const auto& args : {std::vector<std::string>{"--history", "--json"}, std::vector<std::string>{"--history", "4364069"}}) {
        const auto shown = runCli(wrapper, args);
        EXPECT_EQ(shown.exitCode, 0) << args[1] << ": " << shown.err;
        EXPECT_EQ(shown.err, "") << args[1];
        if (args[1] == "--json") EXPECT_EQ(shown.out, expected.out);
        else EXPECT_NE(shown.out.find("PENTAX K-30, serial 4364069: 115"), std::string::npos) << shown.out;
    }
    // A reading there says it cannot record, and still reads.
    const auto recorded = runCli(wrapper, {"--photo", fixture("exiv2-bug1062.jpg").string()});
    EXPECT_EQ(recorded.exitCode, 0);
    EXPECT_NE(recorded.err.find("cannot be used"), std::string::npos) << recorded.err;
    EXPECT_EQ(names(), before);
    ::chmod(shared.c_str(), 0700);
}

TEST_F(HistoryCli, UsageErrors) {
    const std::vector<std::vector<std::string>> cases{
        {"--virtual-camera", "--report"},
        {"--virtual-camera", "--report="},
        {"--history", "--photo", "x.jpg"},
        {"--history", "--virtual-camera"},
        // (--history --report FILE with no body named writes the fleet's page.)
        {"--history", "--sort=size"},
        {"--history", "--due=soon"},
        {"--history", "--due=-5"},
        {"--sort=wear", "--virtual-camera"},
        {"--due=30", "--photo", "x.jpg"},
        {"--history-import"},
        {"--history-import", "desk.sqlite", "--history"},
        {"--history-import", "desk.sqlite", "--virtual-camera"},
    };
    for (const auto& args : cases) {
        const auto result = runCli(args);
        EXPECT_EQ(result.exitCode, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "") << ": " << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// A Fujifilm photo's image counter: recorded once, listed, as JSON and in a report as
// an image count, never as a shutter count (no wear, no pace, no point on the chart);
// the body's own count over USB sums it up once there is one.
TEST_F(HistoryCli, AnImageCountIsRecordedAndShownAsSuch) {
    const auto photo = fixture("exiv2-pr1409.exv");
    // Exit status 1: no shutter count was read.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(runCli({"--photo", photo.string()}).exitCode, 1);
    const std::string summary = "FUJIFILM X-T3, serial 8CQ00434: image count 7 (not a shutter count) on 2018-09-06; 1 reading";
    const std::string listed = "2018-09-06T15:23:59  image count 7 (not a shutter count)  photo  " + photo.string();
    EXPECT_EQ(lines(runCli({"--history"}).out), std::vector<std::string>{summary});
    EXPECT_EQ(lines(runCli({"--history", "8CQ00434"}).out), (std::vector<std::string>{summary, listed}));

    const auto json = runCli({"--history", "8CQ00434", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto body = nlohmann::json::parse(json.out)["bodies"].at(0);
    EXPECT_EQ(body["latest_image_count"], 7);
    for (const char* member : {"latest_count", "shots_per_month", "wear_percent", "rated_life_date"})
        EXPECT_TRUE(body[member].is_null()) << member;
    ASSERT_EQ(body["readings"].size(), 1u);
    EXPECT_EQ(body["readings"][0]["image_count"], 7);
    EXPECT_TRUE(body["readings"][0]["shutter_count"].is_null());

    // The page, from the history and from the photo's own run.
    const auto fromHistory = root_ / "history.html", fromPhoto = root_ / "photo.html";
    ASSERT_EQ(runCli({"--history", "8CQ00434", "--report", fromHistory.string()}).exitCode, 0);
    const auto photoRun = runCli({"--photo", photo.string(), "--report", fromPhoto.string()});
    EXPECT_EQ(photoRun.exitCode, 1);
    EXPECT_NE(photoRun.err.find("report written to " + fromPhoto.string()), std::string::npos) << photoRun.err;
    for (const auto& page : {fromHistory, fromPhoto}) {
        const std::string html = slurp(page);
        EXPECT_NE(html.find("<td id=\"shutter_count\">image count 7 (not a shutter count)</td>"), std::string::npos) << html;
        EXPECT_NE(html.find("<p class=\"wear\" id=\"wear\">This body&#39;s readings give its image counter only"),
                  std::string::npos);
        EXPECT_NE(html.find("<p id=\"pace\">An image count gives no pace.</p>"), std::string::npos);
        EXPECT_EQ(html.find("data-count="), std::string::npos);
    }

    // Read over USB: the body's count sums it up; the photo stays an image count.
    const auto usb = scenario("x-t3.json", R"({"cameras": [{"properties": {"2": "X-T3", "21": "8CQ00434"}, "shutter_count": 5000}]})");
    ASSERT_EQ(runCli({"--virtual-camera=" + usb.string()}).exitCode, 0);
    const auto both = lines(runCli({"--history", "8CQ00434"}).out);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[0], "FUJIFILM X-T3, serial 8CQ00434: 5,000 on " + today() + "; 2 readings");
    EXPECT_EQ(both[1], listed);
    EXPECT_TRUE(both[2].starts_with(today()) && both[2].find("  5,000  camera  virtual camera") != std::string::npos) << both[2];
    const auto usbPage = root_ / "usb.html";
    ASSERT_EQ(runCli({"--history", "8CQ00434", "--report", usbPage.string()}).exitCode, 0);
    const std::string html = slurp(usbPage);
    EXPECT_NE(html.find("<td id=\"shutter_count\">5,000</td>"), std::string::npos);
    EXPECT_NE(html.find("data-count=\"5000\""), std::string::npos);
    EXPECT_EQ(html.find("data-count=\"7\""), std::string::npos);
    EXPECT_NE(html.find("<td class=\"num\">image count 7 (not a shutter count)</td>"), std::string::npos);
}

// Outside texts in a report: a camera's owner, artist and copyright, a photo's file name.
TEST_F(HistoryCli, AReportShowsHostileTextsAsText) {
    const auto hostile = scenario("hostile.json",
        R"({"cameras": [{"properties": {"2": "Canon EOS 7D", "21": "<b>0580</b>", "7": "2.0.3",
            "4": "<script>alert('owner')</script>", "1048": "<img src=x onerror=alert(1)>\u0007\u001b[31m",
            "1049": "\"'><iframe src=//evil.example>&amp;"}, "shutter_count": 12345}]})");
    const auto page = root_ / "camera.html";
    const auto camera = runCli({"--virtual-camera=" + hostile.string(), "--report", page.string()});
    ASSERT_EQ(camera.exitCode, 0) << camera.err;
    const std::string html = slurp(page);
    for (const char* raw : {"<script", "<img", "<iframe", "<b>0580", "\x07", "\x1b"})
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    for (const char* shown : {"&lt;script&gt;alert(&#39;owner&#39;)&lt;/script&gt;", "&lt;img src=x onerror=alert(1)&gt;",
                              "&quot;&#39;&gt;&lt;iframe src=//evil.example&gt;&amp;amp;", "&lt;b&gt;0580&lt;/b&gt;"})
        EXPECT_NE(html.find(shown), std::string::npos) << shown;

    // A photo whose file name is markup.
    const auto named = root_ / "<svg onload=alert(1)>.exv";
    fs::copy_file(fixture("Stonehenge.exv"), named);
    const auto photoPage = root_ / "photo.html";
    const auto photo = runCli({"--photo", named.string(), "--report=" + photoPage.string()});
    ASSERT_EQ(photo.exitCode, 0) << photo.err;
    const std::string photoHtml = slurp(photoPage);
    EXPECT_EQ(photoHtml.find("<svg onload"), std::string::npos);
    EXPECT_NE(photoHtml.find("&lt;svg onload=alert(1)&gt;.exv"), std::string::npos);
    // No script, no outside address but the rating's source.
    EXPECT_EQ(photoHtml.find("<script"), std::string::npos);
    std::size_t addresses = 0;
    for (auto at = photoHtml.find("https://"); at != std::string::npos; at = photoHtml.find("https://", at + 1)) ++addresses;
    EXPECT_EQ(addresses, 2u);  // the link's target and its text
}

TEST_F(HistoryCli, AReportPerBodyNamedBySerialWhenThereAreSeveral) {
    const auto page = root_ / "bodies.html";
    const auto result = runCli({"--photo", fixture("Stonehenge.exv").string(), fixture("RAW_PENTAX_K30.exv").string(),
                                "--report", page.string(), "--no-history"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(root_ / "bodies-2567806.html"));
    EXPECT_TRUE(fs::exists(root_ / "bodies-4364069.html"));
    EXPECT_FALSE(fs::exists(page));
    EXPECT_NE(slurp(root_ / "bodies-2567806.html").find("data-count=\"9608\""), std::string::npos);
}

// --report never writes through what lies at its name or at the name the page used to
// be written to first; a target that is not a file is refused with exit status 1.
TEST_F(HistoryCli, AReportLeavesWhatLiesAtItsPathAlone) {
    const auto camera = scenario("good.json", kCanon);
    const auto victim = root_ / "victim.txt";
    std::ofstream(victim) << "keep me";
    const auto page = root_ / "page.html";
    fs::create_symlink(victim, root_ / "page.html.partial");
    const auto written = runCli({"--virtual-camera=" + camera.string(), "--no-history", "--report", page.string()});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_EQ(slurp(victim), "keep me");
    EXPECT_NE(slurp(page).find("data-count=\"12345\""), std::string::npos);

    struct Target {
        const char* what;
        bool (*make)(const fs::path&);
    };
    const Target targets[] = {
        {"a pipe", [](const fs::path& at) { return ::mkfifo(at.c_str(), 0600) == 0; }},
        {"a folder", [](const fs::path& at) { return fs::create_directory(at); }},
    };
    for (const auto& target : targets) {
        const auto at = root_ / "target.html";
        ASSERT_TRUE(target.make(at)) << target.what;
        const auto refused = runCli({"--virtual-camera=" + camera.string(), "--no-history", "--report", at.string()});
        EXPECT_EQ(refused.exitCode, 1) << target.what << ": " << refused.err;
        EXPECT_NE(refused.err.find("the report " + at.string() + " is not a regular file"), std::string::npos)
            << target.what << ": " << refused.err;
        // The reading itself is still printed.
        EXPECT_NE(refused.out.find("12345"), std::string::npos) << target.what;
        EXPECT_EQ(fs::symlink_status(at).type(), target.make == targets[0].make ? fs::file_type::fifo
                                                                                : fs::file_type::directory);
        fs::remove_all(at);
    }
}

}  // namespace
}  // namespace frametick::test
