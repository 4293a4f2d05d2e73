// A real Sony photo (exiv2's ILCE-7M3 file, count 5011) copied with its model alone
// changed, as ExifTool 13.64 was measured on such copies: each model's layout reads the
// real 0x9050 block, and where ExifTool gives no count we give none. Also the X-T3
// photos' image counter, as ExifTool reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "photo/PhotoReading.h"

namespace frametick::photo {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> fixtureBytes(const char* name) {
    std::ifstream in(fs::path(FRAMETICK_PHOTO_FIXTURES) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every copy of `from` in the file replaced by `to`, of the same length.
std::vector<std::uint8_t> withModel(std::vector<std::uint8_t> bytes, std::string_view from, std::string_view to) {
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end(); at += from.size())
        std::copy(to.begin(), to.end(), at);
    return bytes;
}

constexpr char kNewer[] =
    "This Sony model is newer than this Frametick's table of Sony layouts, so its shutter count is not read "
    "rather than guessed.";

TEST(SonyModelCopies, TheCountExifTool1364GivesOrNone) {
    const auto original = fixtureBytes("exiv2-pr906.exv");
    if (original.empty()) GTEST_SKIP() << "fixture missing: run scripts/fetch-photo-fixtures.sh";
    struct Case {
        std::string_view model;              // eight characters, as "ILCE-7M3"
        std::optional<std::uint64_t> count;  // ExifTool 13.64's ShutterCount of the copy
        const char* note;                    // ours where there is no count
    };
    const Case cases[] = {
        {"ILCE-7M3", 5011, ""},  // layout b, the original
        {"ILCE-9M2", 5011, ""},  // b
        {"ILCE-7M4", 5011, ""},  // c: the same offset
        // Layout d reads offset 0x0a; this block starts with five zero bytes, so the
        // mechanical-frame bodies read it too.
        {"ILME-FX2", 0, ""},
        {"ILCE-7CR", 0, ""},
        {"ILCE-1M2", 0, ""},
        {"ILCE-7M5", 0, ""},
        {"ILCE-9M3", std::nullopt, "The Sony maker note of this model holds no shutter count."},
        {"ILCE-1M3", std::nullopt, kNewer},
        // ExifTool 13.64 reads an unknown ILCE name with its oldest layout (here 0); we
        // give no count rather than a guess.
        {"ILCE-7M6", std::nullopt, kNewer},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.model.size(), 8u) << c.model;
        const auto copy = withModel(original, "ILCE-7M3", c.model);  // names of the same length
        const PhotoReading reading = readPhotoData(copy.data(), copy.size(), "copy.exv");
        ASSERT_EQ(reading.shutterCount.has_value(), c.count.has_value()) << c.model << ": " << reading.note;
        if (c.count) {
            EXPECT_EQ(*reading.shutterCount, *c.count) << c.model;
            EXPECT_EQ(reading.countSource, "Sony 0x9050 ShutterCount") << c.model;
        } else {
            EXPECT_EQ(reading.note, c.note) << c.model;
        }
    }
}

// ExifTool's ImageCount of exiv2's X-T3 files (Debian's 12.57 and 13.64 agree).
TEST(FujifilmImageCount, RealX_T3Photos) {
    struct Case {
        const char* file;
        std::uint64_t imageCount;
    };
    for (const Case& c : {Case{"exiv2-pr1409.exv", 7}, Case{"FujiTagsDRangeAutoRating1.jpg", 0}}) {
        const auto bytes = fixtureBytes(c.file);
        if (bytes.empty()) GTEST_SKIP() << "fixture missing: run scripts/fetch-photo-fixtures.sh";
        const PhotoReading reading = readPhotoData(bytes.data(), bytes.size(), c.file);
        ASSERT_TRUE(reading.imageCount) << c.file << ": " << reading.note;
        EXPECT_EQ(*reading.imageCount, c.imageCount) << c.file;
        EXPECT_FALSE(reading.shutterCount) << c.file;
        EXPECT_FALSE(reading.mechanicalShutterCount) << c.file;
        EXPECT_EQ(reading.countSource, "Fujifilm 0x1438 ImageCount");
        EXPECT_EQ(reading.note, kImageCountNote);
    }
    // An X100T writes no counter.
    const auto older = fixtureBytes("exiv2-bug1179h.exv");
    if (older.empty()) GTEST_SKIP() << "fixture missing: run scripts/fetch-photo-fixtures.sh";
    const PhotoReading reading = readPhotoData(older.data(), older.size(), "x100t.exv");
    EXPECT_FALSE(reading.imageCount);
    EXPECT_EQ(reading.note, "The Fujifilm maker note of this model holds no shutter count.");
}

}  // namespace
}  // namespace frametick::photo
