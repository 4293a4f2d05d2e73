// Every real camera file of the fixture folder, read by us and by ExifTool (run once
// over the folder by the test photo.exiftool-reference): where ExifTool finds a shutter
// count ours is the same number, and where it finds none we report none either.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "photo/PhotoReading.h"

namespace frametick::photo {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures{FRAMETICK_PHOTO_FIXTURES};

// Files where our reading differs from ExifTool's on purpose, and why. (The two damaged
// files where a plain reading would differ, a Pentax maker note with two different Date
// tags and a Nikon one whose first entry has no valid type, are read as ExifTool reads
// them: no count.)
struct IntendedDifference {
    std::string_view file;  // relative to the fixture folder
    std::string_view why;
};
constexpr std::array kIntendedDifferences{
    IntendedDifference{"Canon.HIF",
                       "an EOS R5 photo: Debian's ExifTool 12.57 does not know the R5's CameraInfo count yet; "
                       "ExifTool 13.25, which documents it, reads 12260 as we do"},
};

const IntendedDifference* intendedDifference(const std::string& relative) {
    for (const IntendedDifference& d : kIntendedDifferences)
        if (d.file == relative) return &d;
    return nullptr;
}

struct Counts {
    std::optional<std::uint64_t> total;       // ExifTool's ShutterCount
    std::optional<std::uint64_t> mechanical;  // ExifTool's MechanicalShutterCount
};

struct Reference {
    bool loaded = false;
    std::map<fs::path, Counts> counts;  // by canonical path
    std::vector<std::string> malformed;  // lines that are not "path<TAB>count<TAB>count"
};

// "-" for none, else a whole number; false for anything else.
bool parseCount(std::string_view text, std::optional<std::uint64_t>& count) {
    if (text == "-") return true;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return false;
    count = value;
    return true;
}

const Reference& reference() {
    static const Reference loaded = [] {
        Reference r;
        std::ifstream in(FRAMETICK_EXIFTOOL_COUNTS);
        if (!in) return r;
        r.loaded = true;
        std::string line;
        while (std::getline(in, line)) {
            const auto second = line.rfind('\t');
            const auto first = second == std::string::npos || second == 0 ? std::string::npos : line.rfind('\t', second - 1);
            Counts counts;
            if (first == std::string::npos ||
                !parseCount(std::string_view(line).substr(first + 1, second - first - 1), counts.total) ||
                !parseCount(std::string_view(line).substr(second + 1), counts.mechanical)) {
                r.malformed.push_back(line);
                continue;
            }
            std::error_code error;
            r.counts[fs::canonical(line.substr(0, first), error)] = counts;
        }
        return r;
    }();
    return loaded;
}

std::vector<std::string> fixtureFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(kFixtures, error))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), kFixtures).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

class ExifToolComparison : public ::testing::TestWithParam<std::string> {};

TEST_P(ExifToolComparison, SameShutterCount) {
    const std::string& relative = GetParam();
    const Reference& ref = reference();
    ASSERT_TRUE(ref.loaded) << "ExifTool's counts are missing: run the test photo.exiftool-reference first";
    EXPECT_TRUE(ref.malformed.empty()) << "ExifTool printed a line that is not a path and a count: "
                                       << ref.malformed.front();
    const fs::path path = kFixtures / relative;
    const auto found = ref.counts.find(fs::canonical(path));
    ASSERT_NE(found, ref.counts.end()) << "ExifTool's run did not list " << relative;
    const Counts& expected = found->second;

    const PhotoReading reading = readPhoto(path.string());
    if (const IntendedDifference* d = intendedDifference(relative)) {
        EXPECT_TRUE(reading.shutterCount) << relative << ": " << reading.note;
        EXPECT_NE(reading.shutterCount, expected.total) << "listed as differing on purpose, but equal: " << d->why;
        return;
    }
    if (expected.total) {
        ASSERT_TRUE(reading.shutterCount) << relative << ": ExifTool reads " << *expected.total << ", we read none: "
                                          << reading.note;
        EXPECT_EQ(*reading.shutterCount, *expected.total) << relative << " (" << reading.countSource << ")";
        EXPECT_FALSE(reading.countSource.empty());
        EXPECT_EQ(reading.note, "");
    } else {
        EXPECT_FALSE(reading.shutterCount) << relative << ": ExifTool reads none, we read " << *reading.shutterCount
                                           << " from " << reading.countSource;
    }
    // ExifTool names a mechanical-only count apart (Nikon's tag 0x0037).
    EXPECT_EQ(reading.mechanicalShutterCount, expected.mechanical) << relative << " (mechanical)";
    if (!reading.shutterCount && !reading.mechanicalShutterCount) {
        EXPECT_FALSE(reading.note.empty()) << relative;
    }
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExifToolComparison, ::testing::ValuesIn(fixtureFiles()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExifToolComparison);

}  // namespace
}  // namespace frametick::photo
