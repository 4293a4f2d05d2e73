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
    const MakerNote note{"Canon", c.model, c.little, {{c.tag, blockWith(c.blockSize, c.offset, c.stored, c.little)}}};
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
        CanonCase{"WrongBlock", "Canon EOS-1D Mark III", true, kFileInfo, 0x200, 0x176, 9, std::nullopt, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CanonModels, EveryPlaceIsAKnownBlockAndModelsAreListedOnce) {
    std::vector<std::string_view> seen;
    for (const canon::CountPlace& place : canon::countPlaces()) {
        EXPECT_TRUE(place.tag == kFileInfo || place.tag == kCameraInfo) << place.model;
        EXPECT_TRUE(place.model.starts_with("Canon EOS")) << place.model;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), place.model), 0) << place.model;
        seen.push_back(place.model);
    }
}

}  // namespace
}  // namespace frametick::photo
