// frametick-cli --photo against hostile folders and names: what is found at a name is
// never waited on, every name found gets its line, a name that is not UTF-8 can be
// named again from the JSON, "--" ends the options, and the same folder gives the same
// output on every run.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace frametick::test {
namespace {

namespace fs = std::filesystem;
const fs::path kPhotoFixtures = FRAMETICK_PHOTO_FIXTURES;

class HostileFolder : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("frametick-hostile-cli-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path copy(const std::string& fixture, const std::string& as) {
        if (!fs::exists(kPhotoFixtures / fixture))
            ADD_FAILURE() << fixture << " is missing: run scripts/fetch-photo-fixtures.sh";
        fs::copy_file(kPhotoFixtures / fixture, root_ / as, fs::copy_options::overwrite_existing);
        return root_ / as;
    }

    std::vector<nlohmann::json> objects(const std::string& out) {
        std::vector<nlohmann::json> all;
        for (const auto& line : lines(out)) all.push_back(nlohmann::json::parse(line));
        return all;
    }

    fs::path root_;
};

// A pipe, a device's stand-in (a socket cannot be made here without one) and two
// links that lead nowhere: each gets its line and note, in sorted order, and the run
// neither waits nor stops.
TEST_F(HostileFolder, EveryNameFoundGetsALineWithANote) {
    copy("exiv2-nikon-d70.jpg", "b.jpg");
    ASSERT_EQ(::mkfifo((root_ / "a-pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink(root_ / "c-loop.jpg", root_ / "c-loop.jpg");
    fs::create_symlink(root_ / "gone.jpg", root_ / "d-dangling.jpg");
    const auto result = runCli({"--photo", root_.string(), "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto all = objects(result.out);
    ASSERT_EQ(all.size(), 4u) << result.out;
    const std::vector<std::pair<std::string, std::string>> expected{
        {"a-pipe.jpg", "This is not a regular file (a device, a pipe or a socket), so it was not opened."},
        {"b.jpg", ""},
        {"c-loop.jpg", "This is a link that leads round in a loop, so it was not opened."},
        {"d-dangling.jpg", "This is a link to nothing, so it was not opened."},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(all[i]["file"], (root_ / expected[i].first).string());
        if (expected[i].second.empty())
            EXPECT_TRUE(all[i]["shutter_count"].is_number()) << all[i].dump();
        else
            EXPECT_EQ(all[i]["note"], expected[i].second);
    }
}

// The bytes of a Latin-1 name come back in file_hex; decoded, they open the file.
TEST_F(HostileFolder, ANameThatIsNotUtf8CanBeNamedAgainFromTheJson) {
    const std::string name = "Ren\xE9.jpg";
    copy("exiv2-nikon-d70.jpg", name);
    const auto result = runCli({"--photo", root_.string(), "--json"});
    const auto all = objects(result.out);
    ASSERT_EQ(all.size(), 1u) << result.out;
    const std::string hex = all[0]["file_hex"];
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(bytes, (root_ / name).string());
    const auto again = runCli({"--photo", bytes, "--json"});
    ASSERT_EQ(objects(again.out).size(), 1u);
    EXPECT_EQ(objects(again.out)[0]["shutter_count"], all[0]["shutter_count"]);
}

// "--" ends the options: a file named "-" or "--json" is a path after it.
TEST_F(HostileFolder, DoubleDashEndsTheOptions) {
    copy("exiv2-nikon-d70.jpg", "-");
    copy("exiv2-nikon-d70.jpg", "--json");
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const auto result = runCli({"--photo", "--json", "--", "-", "--json"});
    fs::current_path(before);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto all = objects(result.out);
    ASSERT_EQ(all.size(), 2u) << result.out;
    EXPECT_EQ(all[0]["file"], "-");
    EXPECT_EQ(all[1]["file"], "--json");
    EXPECT_TRUE(all[0]["shutter_count"].is_number());
}

// Real camera files, XMP ones among them, read on every core again and again: the
// output is the same each time, byte for byte.
TEST(PhotoRuns, TheSameFolderGivesTheSameOutputOnEveryRun) {
    ASSERT_TRUE(fs::exists(kPhotoFixtures)) << "run scripts/fetch-photo-fixtures.sh";
    const auto first = runCli({"--photo", kPhotoFixtures.string(), "--json"});
    ASSERT_FALSE(first.out.empty());
    // An XMP sidecar's texts are among them: the ones a race between readers lost.
    bool sidecarRead = false;
    for (const auto& line : lines(first.out)) {
        const auto object = nlohmann::json::parse(line);
        if (object["file"] == (kPhotoFixtures / "StaffPhotographer-Example.xmp").string())
            sidecarRead = object["artist_name"] == "John Doe" && object["date_taken"] == "2003-04-03T00:00:00";
    }
    EXPECT_TRUE(sidecarRead);
    for (int run = 1; run < 5; ++run) {
        const auto again = runCli({"--photo", kPhotoFixtures.string(), "--json"});
        ASSERT_EQ(again.out, first.out) << "run " << run;
    }
}

}  // namespace
}  // namespace frametick::test
