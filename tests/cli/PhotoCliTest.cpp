// frametick-cli --photo end to end, over a folder built from real camera files, with
// ExifTool's counts for the same files computed as the test runs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace frametick::test {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = FRAMETICK_PHOTO_FIXTURES;

const std::vector<std::string> kMembers{"file",          "make",
                                        "model",         "serial_number",
                                        "firmware_version", "owner_name",
                                        "artist_name",   "copyright",
                                        "date_taken",    "shutter_count",
                                        "mechanical_shutter_count", "image_count", "rated_shutter_life",
                                        "wear_percent", "count_source",
                                        "count_taken", "note", "source"};

// A folder of its own for each test, removed after it.
class PhotoFolder : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("frametick-photo-cli-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A copy of one of the real camera files.
    fs::path copyFixture(const std::string& fixture, const fs::path& as) {
        const fs::path from = kFixtures / fixture;
        if (!fs::exists(from)) {
            ADD_FAILURE() << from << " is missing: fetch the camera files with scripts/fetch-photo-fixtures.sh";
            return {};
        }
        fs::create_directories((root_ / as).parent_path());
        fs::copy_file(from, root_ / as, fs::copy_options::overwrite_existing);
        return root_ / as;
    }

    fs::path write(const fs::path& as, const std::string& bytes) {
        fs::create_directories((root_ / as).parent_path());
        std::ofstream(root_ / as, std::ios::binary) << bytes;
        return root_ / as;
    }

    // The first bytes of a real camera file: a photo cut short.
    fs::path cutFixture(const std::string& fixture, const fs::path& as, std::size_t keep) {
        std::ifstream in(kFixtures / fixture, std::ios::binary);
        std::string bytes(keep, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(keep));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
        EXPECT_EQ(bytes.size(), keep) << fixture;
        return write(as, bytes);
    }

    std::string path(const fs::path& relative) const { return (root_ / relative).string(); }

    fs::path root_;
};

struct ExifToolFile {
    std::optional<std::uint64_t> count;
    std::string taken;  // as ISO 8601, or empty
};

// ExifTool's shutter count and date for every file under `root`, by path.
std::map<std::string, ExifToolFile> exifTool(const fs::path& root) {
    const fs::path out = root.string() + ".exiftool.json";
    const std::string command = std::string(FRAMETICK_EXIFTOOL) + " -j -n -r -ShutterCount -DateTimeOriginal '" +
                                root.string() + "' >'" + out.string() + "' 2>/dev/null";
    std::system(command.c_str());  // exits non-zero when a file is no image; the JSON still lists it
    std::ifstream in(out);
    std::map<std::string, ExifToolFile> files;
    const auto all = nlohmann::json::parse(in, nullptr, false);
    fs::remove(out);
    EXPECT_TRUE(all.is_array()) << "ExifTool gave no JSON for " << root;
    if (!all.is_array()) return files;
    for (const auto& entry : all) {
        ExifToolFile file;
        if (entry.contains("ShutterCount") && entry["ShutterCount"].is_number_unsigned())
            file.count = entry["ShutterCount"].get<std::uint64_t>();
        if (entry.contains("DateTimeOriginal") && entry["DateTimeOriginal"].is_string()) {
            std::string date = entry["DateTimeOriginal"];  // "2015:07:16 15:38:54"
            if (date.size() == 19) {
                date[4] = date[7] = '-';
                date[10] = 'T';
                file.taken = date;
            }
        }
        files[entry["SourceFile"].get<std::string>()] = file;
    }
    return files;
}

std::vector<nlohmann::ordered_json> jsonLines(const std::string& out) {
    std::vector<nlohmann::ordered_json> objects;
    for (const auto& line : lines(out)) objects.push_back(nlohmann::ordered_json::parse(line));
    return objects;
}

// A folder of Nikon and Pentax files, one cut short, an empty file, a text file and
// an empty folder.
// Sorted by path, a folder's contents come before the names that sort after it.
class MixedFolder : public PhotoFolder {
protected:
    void SetUp() override {
        PhotoFolder::SetUp();
        copyFixture("exiv2-nikon-d70.jpg", "z-d70.jpg");
        copyFixture("Stonehenge.exv", "d5300/1.exv");
        copyFixture("exiv2-bug1199.webp", "d5300/2.webp");  // the same D5300 body, as WebP
        cutFixture("exiv2-nikon-d70.jpg", "d5300.cut.jpg", 300);
        write("empty", "");
        copyFixture("RAW_PENTAX_K30.exv", "k30.exv");
        write("notes.txt", "Not a photo: a list of lenses.\n");
        fs::create_directories(root_ / "nothing-here");
    }

    const std::vector<std::string> sorted_{"d5300/1.exv", "d5300/2.webp", "d5300.cut.jpg", "empty",
                                           "k30.exv",     "notes.txt",    "z-d70.jpg"};
};

TEST_F(MixedFolder, JsonGivesOneObjectPerFileInSortedOrderWithExifToolsCounts) {
    const auto result = runCli({"--photo", root_.string(), "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), sorted_.size()) << result.out;
    const auto reference = exifTool(root_);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& object = objects[i];
        std::vector<std::string> keys;
        for (const auto& item : object.items()) keys.push_back(item.key());
        EXPECT_EQ(keys, kMembers);
        EXPECT_EQ(object["file"], path(sorted_[i]));
        SCOPED_TRACE(sorted_[i]);
        // ExifTool leaves out an empty file.
        const auto found = reference.find(path(sorted_[i]));
        const ExifToolFile expected = found == reference.end() ? ExifToolFile{} : found->second;
        if (expected.count) {
            EXPECT_EQ(object["shutter_count"], *expected.count);
            EXPECT_TRUE(object["note"].is_null());
            EXPECT_EQ(object["date_taken"], expected.taken);
            EXPECT_TRUE(object["count_source"].is_string());
            EXPECT_EQ(object["count_taken"], expected.taken);
        } else {
            EXPECT_TRUE(object["shutter_count"].is_null());
            EXPECT_TRUE(object["note"].is_string());
            EXPECT_NE(object["note"], "");
        }
    }
    // Four of the files are whole camera files with a count.
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(), [](const auto& o) { return !o["shutter_count"].is_null(); }),
              4);
}

// The D5300 is on Nikon's list at 100,000 (over 100,000, kept as its lower bound); the
// D70 and the K-30 are not listed, and a file that is no photo names no body.
TEST_F(MixedFolder, JsonSetsAListedBodyAgainstItsRatingAndClaimsNothingForOthers) {
    const auto result = runCli({"--photo", root_.string(), "--json"});
    const auto reference = exifTool(root_);
    int listed = 0;
    for (const auto& object : jsonLines(result.out)) {
        SCOPED_TRACE(object["file"].get<std::string>());
        const auto& rated = object["rated_shutter_life"];
        if (object["model"] == "NIKON D5300") {
            ++listed;
            ASSERT_TRUE(rated.is_object()) << rated;
            EXPECT_EQ(rated["actuations"], 100000);
            EXPECT_EQ(rated["source_kind"], "maker");
            const auto count = reference.at(object["file"].get<std::string>()).count;
            ASSERT_TRUE(count.has_value());
            EXPECT_EQ(object["wear_percent"], std::round(static_cast<double>(*count) / 100.0) / 10.0) << *count;
        } else {
            EXPECT_TRUE(rated.is_null()) << rated;
            EXPECT_TRUE(object["wear_percent"].is_null()) << object["wear_percent"];
        }
    }
    EXPECT_EQ(listed, 2);

    // Plain output: the sentence under the count, for the D5300's two photos alone.
    const auto plain = lines(runCli({"--photo", root_.string()}).out);
    std::vector<std::string> wearLines;
    for (std::size_t i = 1; i < plain.size(); ++i)
        if (plain[i].starts_with("Wear: ")) {
            EXPECT_TRUE(plain[i - 1].starts_with("Frameticker")) << plain[i - 1];
            EXPECT_TRUE(plain[i].ends_with(" of 100,000 rated (source: maker)")) << plain[i];
            wearLines.push_back(plain[i]);
        }
    EXPECT_EQ(wearLines.size(), 2u);
}

TEST_F(MixedFolder, PlainOutputNamesEachFileInOrderThenSumsUpEachBody) {
    const auto result = runCli({"--photo", root_.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> files;
    std::vector<std::string> bodies;
    bool inSummary = false;
    for (const auto& line : lines(result.out)) {
        if (line.starts_with("File: ")) files.push_back(line.substr(6));
        if (inSummary) bodies.push_back(line);
        if (line == "Bodies") inSummary = true;
    }
    std::vector<std::string> expected;
    for (const auto& name : sorted_) expected.push_back(path(name));
    EXPECT_EQ(files, expected);

    // Three bodies: the D5300 (two photos), the K-30 and the D70; the files that are
    // not whole photos make none.
    const auto reference = exifTool(root_);
    const auto& d5300 = reference.at(path("d5300/1.exv"));
    const auto& d5300webp = reference.at(path("d5300/2.webp"));
    ASSERT_TRUE(d5300.count && d5300webp.count);
    const auto& highest = *d5300.count >= *d5300webp.count ? d5300 : d5300webp;
    ASSERT_EQ(bodies.size(), 3u) << result.out;
    EXPECT_TRUE(bodies[0].starts_with("NIKON D5300")) << bodies[0];
    EXPECT_NE(bodies[0].find(": 2 photos read, highest count " + std::to_string(*highest.count) + ", taken " +
                             highest.taken),
              std::string::npos)
        << bodies[0];
    EXPECT_TRUE(bodies[1].starts_with("PENTAX K-30")) << bodies[1];
    EXPECT_NE(bodies[1].find(": 1 photo read, highest count " +
                             std::to_string(reference.at(path("k30.exv")).count.value_or(0))),
              std::string::npos)
        << bodies[1];
    EXPECT_TRUE(bodies[2].starts_with("NIKON D70")) << bodies[2];
}

TEST_F(MixedFolder, NamedPathsKeepTheirOrderAndOnlyFoldersAreSorted) {
    const auto result = runCli({"--json", "--photo", path("z-d70.jpg"), path("d5300"), path("empty")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> files;
    for (const auto& object : jsonLines(result.out)) files.push_back(object["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{path("z-d70.jpg"), path("d5300/1.exv"), path("d5300/2.webp"),
                                               path("empty")}));
}

TEST_F(MixedFolder, ALinkToAFileIsReadALinkToAFolderIsNotFollowed) {
    fs::create_directory_symlink(root_, root_ / "loop");  // would never end if followed
    fs::create_symlink(root_ / "k30.exv", root_ / "link.exv");
    const auto result = runCli({"--photo", root_.string(), "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> files;
    for (const auto& object : jsonLines(result.out)) files.push_back(object["file"]);
    std::vector<std::string> expected;
    for (const auto& name : sorted_) expected.push_back(path(name));
    expected.insert(expected.begin() + 5, path("link.exv"));
    EXPECT_EQ(files, expected);
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), expected.size());
    EXPECT_EQ(objects[5]["shutter_count"], objects[4]["shutter_count"]);  // the link and the file it names
}

// The exit status says whether any photo gave a count; a path that does not exist
// stops the run before anything is read.
struct ExitCase {
    const char* name;
    std::vector<std::string> paths;  // relative to the mixed folder, "/dev/null" as it is
    int exitCode;
    std::size_t objects;       // JSON lines printed
    const char* errMentions;   // "" when standard error stays empty
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class PhotoExit : public MixedFolder, public testing::WithParamInterface<ExitCase> {};

TEST_P(PhotoExit, TellsWhetherAnyPhotoGaveACount) {
    std::vector<std::string> args{"--photo"};
    for (const auto& p : GetParam().paths) args.push_back(p.starts_with("/") ? p : path(p));
    args.push_back("--json");
    const auto result = runCli(args);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    const auto objects = jsonLines(result.out);
    EXPECT_EQ(objects.size(), GetParam().objects) << result.out;
    if (*GetParam().errMentions == '\0') {
        EXPECT_EQ(result.err, "");
    } else {
        EXPECT_NE(result.err.find(GetParam().errMentions), std::string::npos) << result.err;
    }
    if (GetParam().exitCode == 1) {
        for (const auto& object : objects) EXPECT_TRUE(object["note"].is_string()) << object.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PhotoExit,
    testing::Values(ExitCase{"OnePhoto", {"k30.exv"}, 0, 1, ""},
                    ExitCase{"BrokenFilesBeforeAPhoto", {"empty", "notes.txt", "d5300.cut.jpg", "z-d70.jpg"}, 0, 4, ""},
                    ExitCase{"OnlyBrokenFiles", {"empty", "notes.txt", "d5300.cut.jpg"}, 1, 3, ""},
                    ExitCase{"NotARegularFile", {"/dev/null"}, 1, 1, ""},
                    ExitCase{"MissingPath", {"k30.exv", "no-such-folder", "z-d70.jpg"}, 2, 0,
                             "no-such-folder: no such file or folder"},
                    ExitCase{"EmptyFolder", {"nothing-here"}, 1, 0, "no files to read"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PhotoFolder, ADeviceIsReportedNotOpened) {
    const auto result = runCli({"--photo", "/dev/zero", "--json"});  // would never end if read
    EXPECT_EQ(result.exitCode, 1);
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_NE(objects[0]["note"].get<std::string>().find("not a regular file"), std::string::npos);
}

struct PhotoUsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const PhotoUsageCase& c, std::ostream* os) { *os << c.name; }

class PhotoUsage : public testing::TestWithParam<PhotoUsageCase> {};

TEST_P(PhotoUsage, ExitsWithTwoAndSaysWhatIsWrong) {
    const auto result = runCli(GetParam().args);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, PhotoUsage,
    testing::Values(PhotoUsageCase{"NoPath", {"--photo", "--json"}, "--photo needs at least one photo or folder"},
                    PhotoUsageCase{"PathWithoutPhoto", {"DSC_0001.NEF"}, "'DSC_0001.NEF' is not an option"},
                    PhotoUsageCase{"WithVirtualCamera", {"--virtual-camera", "--photo", "/dev/null"}, "leave out"},
                    PhotoUsageCase{"WithTrace", {"--photo", "/dev/null", "--trace"}, "leave out"},
                    PhotoUsageCase{"MissingFile", {"--photo", "/nonexistent/DSC_0001.NEF"},
                                   "/nonexistent/DSC_0001.NEF: no such file or folder"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PhotoHelp, DescribesPhoto) {
    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--photo PATH..."), std::string::npos) << help.out;
}

}  // namespace
}  // namespace frametick::test
