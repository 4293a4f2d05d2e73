#include <gtest/gtest.h>

#include "NikonTestBlocks.h"
#include "photo/makernotes/MakerNote.h"

namespace frametick::photo {
namespace {

using test::asciiBytes;
using test::u32Bytes;

constexpr std::uint32_t kNotAvailable = 0xfffff7ff;
constexpr std::uint32_t kSerial = 6004321;

MakerNote nikonNote(const char* model, bool littleEndian = false) {
    MakerNote note;
    note.make = "NIKON CORPORATION";
    note.model = model;
    note.littleEndian = littleEndian;
    return note;
}

TEST(NikonCounts, Tag00a7InEitherByteOrder) {
    for (bool little : {true, false}) {
        auto note = nikonNote("NIKON D850", little);
        note.tags[0x00a7] = u32Bytes(200434, little);
        const auto counts = decodeNikonCounts(note);
        ASSERT_TRUE(counts.total) << little;
        EXPECT_EQ(counts.total->value, 200434u);
        EXPECT_EQ(counts.total->kind, CountKind::Total);
        EXPECT_EQ(counts.total->source, "Nikon 0x00a7 ShutterCount");
        EXPECT_FALSE(counts.mechanical);
        EXPECT_EQ(counts.failure, "");
    }
}

TEST(NikonCounts, MechanicalCountBesideTheTotal) {
    auto note = nikonNote("NIKON Z 6", true);
    note.tags[0x00a7] = u32Bytes(251, true);
    note.tags[0x0037] = u32Bytes(174, true);
    const auto counts = decodeNikonCounts(note);
    ASSERT_TRUE(counts.total && counts.mechanical);
    EXPECT_EQ(counts.total->value, 251u);
    EXPECT_EQ(counts.mechanical->value, 174u);
    EXPECT_EQ(counts.mechanical->kind, CountKind::MechanicalOnly);
    EXPECT_EQ(counts.mechanical->source, "Nikon 0x0037 MechanicalShutterCount");
}

// Each count-holding shot-info layout, enciphered by the step-by-step rule and read
// back when tag 0x00a7 holds the "not available" mark.
TEST(NikonCounts, ShotInfoCopyOfEachLayout) {
    struct Case {
        const char* version;
        const char* firmware;
        std::size_t length;
        std::size_t offset;
        std::size_t width;
        const char* serial;
        const char* model;
    };
    const Case cases[] = {
        {"0213", "1.00 ", 0x398 + 4, 0x2d5, 4, "6004321", "NIKON D90"},
        {"0209", "", 748 + 4, 582, 4, "6004321", "NIKON D40"},
        {"0210", "1.01a", 5408, 0x27d, 4, "2004321", "NIKON D3"},  // firmware picks the offset
        {"0210", "2.02 ", 5412, 0x27f, 4, "2004321", "NIKON D3"},
        {"0210", "", 5291, 633, 4, "4004321", "NIKON D300"},       // same version, other length
        {"0222", "1.01a", 0x720 + 4, 0x5fb, 4, "3004321", "NIKON D800"},
        {"0226", "1.00 ", 11587, 0xbd8, 4, "3004321", "NIKON D5200"},
        {"0205", "", 0x251 + 4, 0x157, 2, "No= 30012", "NIKON D50"},  // 16-bit count, letter serial
        {"0204", "", 0x251 + 4, 0x6a, 4, "5012345", "NIKON D2X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.model);
        const std::uint32_t count = c.width == 2 ? 0xbeef : 0x01a2b3c4;
        auto block = test::shotInfo(c.version, c.firmware, c.length, c.offset, count, c.width);
        const auto key = nikon::serialKey(c.serial, c.model);
        ASSERT_TRUE(key);
        test::encipherStepwise(block, *key, kNotAvailable);
        auto note = nikonNote(c.model);
        note.tags[0x00a7] = u32Bytes(kNotAvailable, false);
        note.tags[0x001d] = asciiBytes(c.serial);
        note.tags[0x0091] = block;
        const auto counts = decodeNikonCounts(note);
        ASSERT_TRUE(counts.total) << counts.failure;
        EXPECT_EQ(counts.total->value, count);
        EXPECT_EQ(counts.total->source, "Nikon 0x0091 ShotInfo ShutterCount");
        EXPECT_EQ(counts.failure, "");
    }
}

// Padding after the model name must not hide the D50's own key, nor NULs after the serial.
TEST(NikonCounts, PaddedModelAndSerial) {
    constexpr std::uint32_t kD50Key = 0x22;
    auto block = test::shotInfo("0205", "", 0x260, 0x157, 0x1234, 2);
    test::encipherStepwise(block, kD50Key, kNotAvailable);
    std::string model("NIKON D50\0  ", 12);
    auto note = nikonNote(model.c_str());
    note.model = model;
    note.tags[0x00a7] = u32Bytes(kNotAvailable, false);
    auto serial = asciiBytes("No= 30012");
    serial.resize(20, 0);
    note.tags[0x001d] = serial;
    note.tags[0x0091] = block;
    const auto counts = decodeNikonCounts(note);
    ASSERT_TRUE(counts.total) << counts.failure;
    EXPECT_EQ(counts.total->value, 0x1234u);
}

TEST(NikonCounts, Tag00a7WinsOverTheShotInfoCopy) {
    auto block = test::shotInfo("0213", "1.00 ", 0x39c, 0x2d5, 999);
    test::encipherStepwise(block, kSerial, 6507);
    auto note = nikonNote("NIKON D90");
    note.tags[0x00a7] = u32Bytes(6507, false);
    note.tags[0x001d] = asciiBytes("6004321");
    note.tags[0x0091] = block;
    const auto counts = decodeNikonCounts(note);
    ASSERT_TRUE(counts.total);
    EXPECT_EQ(counts.total->value, 6507u);
    EXPECT_EQ(counts.total->source, "Nikon 0x00a7 ShutterCount");
}

// Blocks that should give a count but cannot, each with its own reason.
TEST(NikonCounts, FailuresSayWhy) {
    auto d90Block = [](std::uint32_t serial, std::size_t length) {
        auto block = test::shotInfo("0213", "1.00 ", 0x39c, 0x2d5, 1234);
        block.resize(length);
        test::encipherStepwise(block, serial, kNotAvailable);
        return block;
    };
    struct Case {
        const char* name;
        std::map<std::uint16_t, std::vector<std::uint8_t>> tags;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"count tag of the wrong size", {{0x00a7, {1, 2, 3}}}, "The Nikon shutter count tag holds 3 bytes instead of 4."},
        {"not available, no shot info", {{0x00a7, u32Bytes(kNotAvailable, false)}},
         "The Nikon maker note marks its shutter count as not available."},
        {"wrong key",
         {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x001d, asciiBytes("6004322")}, {0x0091, d90Block(kSerial, 0x39c)}},
         "The Nikon shot-info block does not decipher with this body's serial number and count."},
        {"truncated before the count",
         {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x001d, asciiBytes("6004321")}, {0x0091, d90Block(kSerial, 0x2d7)}},
         "The Nikon shot-info block is shorter than its version needs."},
        {"truncated inside the firmware text",
         {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x001d, asciiBytes("6004321")}, {0x0091, d90Block(kSerial, 6)}},
         "The Nikon shot-info block is shorter than its version needs."},
        {"only part of a version", {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x0091, {'0', '2'}}},
         "The Nikon shot-info block is too short to hold its version."},
        {"unknown version", {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x0091, {'0', '3', '0', '0', 0, 0}}},
         "The Nikon shot-info block has a version this reader does not know."},
        {"version of a known family without a count", {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x0091, {'0', '2', '4', '3', 0, 0}}},
         "The Nikon maker note marks its shutter count as not available."},
        {"no serial number", {{0x00a7, u32Bytes(kNotAvailable, false)}, {0x0091, d90Block(kSerial, 0x39c)}},
         "The Nikon shot-info block cannot be deciphered without the body's serial number."},
        {"no count tag to key it", {{0x001d, asciiBytes("6004321")}, {0x0091, d90Block(kSerial, 0x39c)}},
         "The Nikon shot-info block cannot be deciphered without tag 0x00a7."},
    };
    for (const auto& c : cases) {
        auto note = nikonNote("NIKON D90");
        note.tags = c.tags;
        const auto counts = decodeNikonCounts(note);
        EXPECT_FALSE(counts.total) << c.name;
        EXPECT_EQ(counts.failure, c.failure) << c.name;
    }
}

// Maker notes without a count are not failures.
TEST(NikonCounts, NoCountIsNoFailure) {
    const std::vector<std::map<std::uint16_t, std::vector<std::uint8_t>>> cases = {
        {},
        {{0x001d, asciiBytes("6004321")}},
        // D850 and Nikon 1 blocks hold no count; without tag 0x00a7 there is none.
        {{0x0091, test::shotInfo("0243", "1.00b", 200, 0, 0)}},
        {{0x0091, test::shotInfo("0400", "", 200, 0, 0)}},
        {{0x0091, test::shotInfo("XY12", "", 200, 0, 0)}},  // unknown, but nothing to key it with anyway
        {{0x0091, {'0', '2'}}},
        {{0x0091, test::shotInfo("0210", "1.00 ", 5000, 0, 0)}},  // a D3/D300 version at an unknown length
    };
    for (const auto& tags : cases) {
        auto note = nikonNote("NIKON D850");
        note.tags = tags;
        const auto counts = decodeNikonCounts(note);
        EXPECT_FALSE(counts.total);
        EXPECT_FALSE(counts.mechanical);
        EXPECT_EQ(counts.failure, "");
    }
}

}  // namespace
}  // namespace frametick::photo
