// The Canon EOS-1D series and EOS R5, R6, R6 Mark II: each listed body's count where
// its model keeps it, and no count (and no failure) for bodies that keep none.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/canon/CanonModels.h"

namespace frametick::photo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A block of `size` bytes with the 32-bit `stored` at `offset` in the given byte order.
Bytes blockWith(std::size_t size, std::size_t offset, std::uint32_t stored, bool little) {
    Bytes b(size, 0xee);
    for (std::size_t i = 0; i < 4; ++i) b[offset + (little ? i : 3 - i)] = static_cast<std::uint8_t>(stored >> (8 * i));
    return b;
}

struct CanonCase {
    const char* name;
    std::string model;
    bool little;
    std::uint16_t tag;
    std::size_t blockSize;
    std::size_t offset;
    std::uint32_t stored;
    std::optional<std::uint64_t> count;
    bool fails;
};

class CanonBodies : public ::testing::TestWithParam<CanonCase> {};

TEST_P(CanonBodies, CountWhereTheModelKeepsIt) {
    const CanonCase& c = GetParam();
    const MakerNote note{"Canon", c.model, c.little, {{c.tag, blockWith(c.blockSize, c.offset, c.stored, c.little)}}, ""};
    const DecodedCounts counts = decodeCanonCounts(note);
    ASSERT_EQ(counts.total.has_value(), c.count.has_value()) << counts.failure;
    if (c.count) {
        EXPECT_EQ(counts.total->value, *c.count);
        EXPECT_EQ(counts.total->kind, CountKind::Total);
        EXPECT_NE(counts.total->source.find(c.tag == 0x0093 ? "0x0093" : "0x000d"), std::string::npos);
    }
    EXPECT_FALSE(counts.mechanical);
    EXPECT_EQ(!counts.failure.empty(), c.fails) << counts.failure;
}

constexpr std::uint16_t kFileInfo = 0x0093;
constexpr std::uint16_t kCameraInfo = 0x000d;

INSTANTIATE_TEST_SUITE_P(
    Models, CanonBodies,
    ::testing::Values(
        CanonCase{"OriginalOneD", "Canon EOS-1D", false, kFileInfo, 20, 2, 123456, 123456, false},
        CanonCase{"OriginalOneDs", "Canon EOS-1DS", false, kFileInfo, 20, 2, 77, 77, false},
        // Only a big-endian maker note holds the 1D's count there.
        CanonCase{"OneDLittleEndian", "Canon EOS-1D", true, kFileInfo, 20, 2, 123456, std::nullopt, false},
        CanonCase{"MarkTwoHalvesSwapped", "Canon EOS-1D Mark II", true, kFileInfo, 20, 2, 0x00010002u, 0x00020001u, false},
        CanonCase{"MarkTwoN", "Canon EOS-1D Mark II N", true, kFileInfo, 20, 2, 0x12340000u, 0x00001234u, false},
        CanonCase{"OneDsMarkTwo", "Canon EOS-1Ds Mark II", false, kFileInfo, 20, 2, 0x00001234u, 0x12340000u, false},
        CanonCase{"MarkThreeStoredLessOne", "Canon EOS-1D Mark III", true, kCameraInfo, 0x200, 0x176, 4337, 4338, false},
        CanonCase{"OneDsMarkThree", "Canon EOS-1Ds Mark III", true, kCameraInfo, 0x200, 0x176, 0, 1, false},
        CanonCase{"MarkThreeTopValue", "Canon EOS-1D Mark III", true, kCameraInfo, 0x200, 0x176, 0xffffffffu,
                  0x100000000ull, false},
        CanonCase{"R5", "Canon EOS R5", true, kCameraInfo, 0x1000, 0x0af1, 52345, 52345, false},
        CanonCase{"R6", "Canon EOS R6", true, kCameraInfo, 0x1000, 0x0af1, 7, 7, false},
        CanonCase{"R6MarkII", "Canon EOS R6m2", true, kCameraInfo, 0x1000, 0x0d29, 123, 123, false},
        // The R6 Mark II keeps it elsewhere than the R6: the R6's place gives nothing.
        CanonCase{"R6MarkIIAtR6Place", "Canon EOS R6m2", true, kCameraInfo, 0x0d28, 0x0af1, 123, std::nullopt, true},
        CanonCase{"R5BlockCut", "Canon EOS R5", true, kCameraInfo, 0x0af4, 0, 1, std::nullopt, true},
        CanonCase{"EosROriginal", "Canon EOS R", true, kCameraInfo, 0x1000, 0x0af1, 9, std::nullopt, false},
        // Trailing blanks and NULs of the EXIF text do not hide the model.
        CanonCase{"ModelPadded", std::string("Canon EOS-1D Mark III  \0", 24), true, kCameraInfo, 0x200, 0x176, 9, 10,
                  false},
        CanonCase{"MarkThreeBlockCut", "Canon EOS-1D Mark III", true, kCameraInfo, 0x179, 0x100, 9, std::nullopt, true},
        CanonCase{"FileInfoCut", "Canon EOS-1D Mark II", true, kFileInfo, 5, 0, 9, std::nullopt, true},
        // Bodies that keep no count in their photos, even with a block at that place.
        CanonCase{"UnknownModel", "Canon EOS 5D Mark IV", true, kCameraInfo, 0x200, 0x176, 9, std::nullopt, false},
        CanonCase{"MarkFour", "Canon EOS-1D Mark IV", true, kCameraInfo, 0x200, 0x176, 9, std::nullopt, false},
        // A listed body whose maker note lacks the block: said so.
        CanonCase{"WrongBlock", "Canon EOS-1D Mark III", true, kFileInfo, 0x200, 0x176, 9, std::nullopt, true}),
    [](const auto& param) { return std::string(param.param.name); });

// The bodies ExifTool 13 documents beside the R5 and R6: their layouts hold only
// under the conditions it sets (the block's size and first bytes, the firmware, the
// file type), and some blocks hold placeholders instead of a count.
struct NewerCase {
    const char* name;
    std::string model;
    std::size_t blockSize;
    std::string blockStart;
    std::size_t offset;
    std::uint32_t stored;
    std::string firmware;  // the text of tag 0x0007; empty for none
    std::string fileType;
    std::optional<std::uint64_t> count;
    bool fails;
};

class CanonNewerBodies : public ::testing::TestWithParam<NewerCase> {};

TEST_P(CanonNewerBodies, CountOnlyWhereTheDocumentedLayoutHolds) {
    const NewerCase& c = GetParam();
    Bytes block = blockWith(c.blockSize, c.offset, c.stored, true);
    std::copy(c.blockStart.begin(), c.blockStart.end(), block.begin());
    MakerNote note{"Canon", c.model, true, {{kCameraInfo, block}}, c.fileType};
    if (!c.firmware.empty()) note.tags[0x0007] = Bytes(c.firmware.begin(), c.firmware.end());
    const DecodedCounts counts = decodeCanonCounts(note);
    ASSERT_EQ(counts.total.has_value(), c.count.has_value()) << counts.failure;
    if (c.count) {
        EXPECT_EQ(counts.total->value, *c.count);
    }
    EXPECT_EQ(!counts.failure.empty(), c.fails) << counts.failure;
}

constexpr std::size_t kRBlock = 4608;
const std::string kBbcc = "\xbb\xcc";
const std::string kBbbb = "\xbb\xbb";
const std::string kFirmware101 = std::string("Firmware Version 1.0.1\0", 23);

INSTANTIATE_TEST_SUITE_P(
    Models, CanonNewerBodies,
    ::testing::Values(
        NewerCase{"R8", "Canon EOS R8", 0x1000, "", 0x0d29, 2001, "", "", 2001, false},
        NewerCase{"R50", "Canon EOS R50", 0x1000, "", 0x0d29, 17, "", "", 17, false},
        NewerCase{"R3", "Canon EOS R3", kRBlock, kBbcc, 0x0fa9, 98765, "", "", 98765, false},
        NewerCase{"R7", "Canon EOS R7", kRBlock, kBbcc, 0x0c93, 4321, "", "", 4321, false},
        NewerCase{"R10", "Canon EOS R10", kRBlock, kBbcc, 0x0c93, 12, "", "", 12, false},
        NewerCase{"R100", "Canon EOS R100", kRBlock, kBbbb, 0x0acf, 345, "", "", 345, false},
        // Blocks of another size or start are another layout, which is not documented.
        NewerCase{"R7OtherSize", "Canon EOS R7", kRBlock + 2, kBbcc, 0x0c93, 4321, "", "", std::nullopt, false},
        NewerCase{"R7OtherStart", "Canon EOS R7", kRBlock, kBbbb, 0x0c93, 4321, "", "", std::nullopt, false},
        NewerCase{"R100WithTheR7Start", "Canon EOS R100", kRBlock, kBbcc, 0x0acf, 345, "", "", std::nullopt, false},
        // Composite images hold 0 or 65535 there instead of a count.
        NewerCase{"R10Placeholder", "Canon EOS R10", kRBlock, kBbcc, 0x0c93, 65535, "", "", std::nullopt, true},
        NewerCase{"R3Zero", "Canon EOS R3", kRBlock, kBbcc, 0x0fa9, 0, "", "", std::nullopt, true},
        NewerCase{"R100AllOnes", "Canon EOS R100", kRBlock, kBbbb, 0x0acf, 0xffffffffu, "", "", std::nullopt, true},
        // The RP moved its count with its firmware.
        NewerCase{"RPFirst", "Canon EOS RP", 0x1000, "", 0x095c, 800, kFirmware101, "", 800, false},
        NewerCase{"RPLater", "Canon EOS RP", 0x1000, "", 0x0960, 900, "Firmware Version 1.6.0", "", 900, false},
        NewerCase{"RPLatest", "Canon EOS RP", 0x1000, "", 0x0960, 901, "Firmware Version 1.7.0", "", 901, false},
        NewerCase{"RPUndocumentedFirmware", "Canon EOS RP", 0x1000, "", 0x0960, 900, "Firmware Version 1.4.0", "",
                  std::nullopt, false},
        NewerCase{"RPNoFirmware", "Canon EOS RP", 0x1000, "", 0x0960, 900, "", "", std::nullopt, false},
        // The G5 X Mark II keeps it in two places, by file type.
        NewerCase{"G5XIIJpeg", "Canon PowerShot G5 X Mark II", 0x1000, "", 0x0293, 55, "", "JPEG", 55, false},
        NewerCase{"G5XIICr3", "Canon PowerShot G5 X Mark II", 0x1000, "", 0x0a95, 56, "", "CR3", 56, false},
        NewerCase{"G5XIIOtherFile", "Canon PowerShot G5 X Mark II", 0x1000, "", 0x0a95, 56, "", "", std::nullopt,
                  false},
        // Bodies with no documented count, though a block lies there.
        NewerCase{"R6MarkIII", "Canon EOS R6 Mark III", 0x1000, "", 0x0d29, 5, "", "", std::nullopt, false},
        NewerCase{"R1", "Canon EOS R1", 0x1000, "", 0x0d29, 5, "", "", std::nullopt, false},
        NewerCase{"M50", "Canon EOS M50", 0x1000, "", 0x0af1, 5, "", "", std::nullopt, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CanonModels, EveryPlaceIsAKnownBlockWithItsSourceAndOneLayoutPerCondition) {
    std::vector<std::string> seen;
    for (const canon::CountPlace& place : canon::countPlaces()) {
        EXPECT_TRUE(place.tag == kFileInfo || place.tag == kCameraInfo) << place.model;
        EXPECT_TRUE(place.model.starts_with("Canon ")) << place.model;
        EXPECT_FALSE(place.reference.empty()) << place.model;
        const std::string key = std::string(place.model) + "|" + std::string(place.firmware) + "|" +
                                std::string(place.fileType);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key;
        seen.push_back(key);
        // The places of one model lie together, so that all of them are tried.
        EXPECT_EQ(canon::countPlacesFor(place.model).front().model, place.model);
    }
}

}  // namespace
}  // namespace frametick::photo
