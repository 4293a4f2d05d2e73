#include <gtest/gtest.h>

#include <vector>

#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/sony/SonyCipher.h"

namespace frametick::photo {
namespace {

// The published rule, computed here on its own: b -> b^3 mod 249 below 249.
std::uint8_t cubeMod249(std::uint8_t b) {
    if (b >= 249) return b;
    return static_cast<std::uint8_t>((unsigned{b} * b * b) % 249);
}

void putLe32(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 0x9050 block as the body writes it: a count at `offset`, filler elsewhere, then
// every byte enciphered.
std::vector<std::uint8_t> tag9050(std::size_t length, std::size_t offset, std::uint32_t count) {
    std::vector<std::uint8_t> block(length);
    for (std::size_t i = 0; i < length; ++i) block[i] = static_cast<std::uint8_t>(i * 13 + 5);
    if (offset + 4 <= length) putLe32(block, offset, count);
    for (auto& b : block) b = cubeMod249(b);
    return block;
}

MakerNote sonyNote(const char* model) {
    MakerNote note;
    note.make = "SONY";
    note.model = model;
    return note;
}

TEST(SonyCipher, DeciphersEveryByteOfTheRule) {
    for (unsigned b = 0; b < 256; ++b) {
        const auto plain = static_cast<std::uint8_t>(b);
        EXPECT_EQ(sony::encipherByte(plain), cubeMod249(plain)) << b;
        EXPECT_EQ(sony::decipherByte(cubeMod249(plain)), plain) << b;
    }
}

// Each model family reads its own offset; 0x7fxxxxxx shows the top byte is dropped.
TEST(SonyCounts, Tag9050LayoutByModel) {
    struct Case {
        const char* model;
        std::size_t offset;
    };
    const Case cases[] = {
        {"SLT-A77V", 0x32},   {"NEX-6", 0x32},      {"ILCE-6000", 0x32}, {"ILCE-7", 0x32},
        {"ILCE-7M2", 0x32},   {"ILCE-7M3", 0x3a},   {"ILCE-7RM4A", 0x3a}, {"ILCE-9M2", 0x3a},
        {"ILCA-99M2", 0x3a},  {"ZV-E10", 0x3a},     {"ILCE-1", 0x3a},    {"ILCE-7SM3", 0x3a},
        {"ILME-FX3", 0x3a},   {"ILCE-6000 \0", 0x32},  // padding after the name
    };
    for (const auto& c : cases) {
        auto note = sonyNote(c.model);
        note.tags[0x9050] = tag9050(944, c.offset, 0x7f00d29b);  // count 0xd29b = 53915
        const auto counts = decodeSonyCounts(note);
        ASSERT_TRUE(counts.total) << c.model << ": " << counts.failure;
        EXPECT_EQ(counts.total->value, 53915u) << c.model;
        EXPECT_EQ(counts.total->kind, CountKind::Total);
        EXPECT_EQ(counts.total->source, "Sony 0x9050 ShutterCount");
        EXPECT_EQ(counts.failure, "");
    }
}

TEST(SonyCounts, CompactsRecordNoCount) {
    for (const char* model : {"DSC-RX100M3", "ZV-1", "Stellar"}) {
        auto note = sonyNote(model);
        note.tags[0x9050] = tag9050(944, 0x32, 1234);
        const auto counts = decodeSonyCounts(note);
        EXPECT_FALSE(counts.total) << model;
        EXPECT_EQ(counts.failure, "") << model;
    }
}

// The focus-info block of DSLR-A bodies and the "more info" directory of the
// A33/A55/A450/NEX-3 era, both plain little-endian.
std::vector<std::uint8_t> focusInfo(std::size_t length, std::uint32_t count) {
    std::vector<std::uint8_t> block(length, 0x11);
    putLe32(block, 0x0846, count);
    return block;
}

// Index of three blocks: 0x0001 at 16, 0x0201 at 40, 0x0401 at `secondEnd`.
std::vector<std::uint8_t> moreInfo(std::size_t countOffset, std::uint32_t count, std::uint16_t nextBlock = 40 + 368,
                                   std::uint16_t countBlockAt = 40) {
    std::vector<std::uint8_t> dir(1000, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        dir[at] = static_cast<std::uint8_t>(v);
        dir[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put16(0, 3);
    put16(2, 1000);
    put16(4, 0x0001), put16(6, 16);
    put16(8, 0x0201), put16(10, countBlockAt);
    put16(12, 0x0401), put16(14, nextBlock);
    if (countBlockAt + countOffset + 4 <= dir.size()) putLe32(dir, countBlockAt + countOffset, count);
    return dir;
}

TEST(SonyCounts, Tag0020Blocks) {
    struct Case {
        const char* name;
        const char* model;
        std::vector<std::uint8_t> block;
        std::optional<std::uint64_t> total;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"A900 focus info", "DSLR-A900", focusInfo(19148, 0xff004e20), 20000, ""},
        {"A230 focus info", "DSLR-A230", focusInfo(19154, 777), 777, ""},
        {"A700 keeps no count there", "DSLR-A700", focusInfo(19148, 777), std::nullopt, ""},
        {"A33 more info", "SLT-A33", moreInfo(0x125, 4321), 4321, ""},
        {"A500 more info, later offset", "DSLR-A500", moreInfo(0x14a, 4322), 4322, ""},
        {"block ends before the count", "SLT-A55V", moreInfo(0x125, 4321, 40 + 0x125 + 3), std::nullopt,
         "The Sony 0x0020 block is too short to hold its shutter count."},
        {"two blocks at one offset", "SLT-A55V", moreInfo(0x125, 4321, 40), std::nullopt,
         "The Sony 0x0020 block is too short to hold its shutter count."},
        {"count block past the end", "SLT-A55V", moreInfo(0x125, 4321, 408, 2000), std::nullopt, ""},
        {"index cut short", "NEX-5", {3, 0, 0xe8, 0x03, 1, 0}, std::nullopt,
         "The Sony 0x0020 block is too short to hold its index."},
        {"index too long to be true", "NEX-5", {200, 0, 0xe8, 0x03}, std::nullopt,
         "The Sony 0x0020 block's index is corrupt."},
        {"empty", "NEX-5", {}, std::nullopt, "The Sony 0x0020 block is too short to hold its index."},
    };
    for (const auto& c : cases) {
        auto note = sonyNote(c.model);
        note.tags[0x0020] = c.block;
        const auto counts = decodeSonyCounts(note);
        ASSERT_EQ(counts.total.has_value(), c.total.has_value()) << c.name << ": " << counts.failure;
        if (c.total) {
            EXPECT_EQ(counts.total->value, *c.total) << c.name;
            EXPECT_EQ(counts.total->source, "Sony 0x0020 ShutterCount") << c.name;
        }
        EXPECT_EQ(counts.failure, c.failure) << c.name;
    }
}

TEST(SonyCounts, Tag9050WinsOverTag0020) {
    auto note = sonyNote("SLT-A55V");
    note.tags[0x0020] = moreInfo(0x125, 1111);
    note.tags[0x9050] = tag9050(944, 0x32, 2222);
    const auto counts = decodeSonyCounts(note);
    ASSERT_TRUE(counts.total);
    EXPECT_EQ(counts.total->value, 2222u);
}

TEST(SonyCounts, TruncatedAndMissingBlocks) {
    struct Case {
        const char* name;
        std::map<std::uint16_t, std::vector<std::uint8_t>> tags;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"no tags", {}, ""},
        {"other tags only", {{0x2010, tag9050(100, 0, 0)}, {0x9400, tag9050(100, 0, 0)}}, ""},
        {"0x9050 ends inside the count", {{0x9050, tag9050(0x35, 0x32, 1)}}, "The Sony 0x9050 block is too short to hold its shutter count."},
        {"0x9050 empty", {{0x9050, {}}}, "The Sony 0x9050 block is too short to hold its shutter count."},
        // A broken 0x9050 still lets the older block answer.
        {"0x9050 short, 0x0020 fine", {{0x9050, {}}, {0x0020, moreInfo(0x125, 5)}}, ""},
    };
    for (const auto& c : cases) {
        auto note = sonyNote("SLT-A55V");
        note.tags = c.tags;
        const auto counts = decodeSonyCounts(note);
        EXPECT_EQ(counts.failure, c.failure) << c.name;
        if (*c.failure) {
            EXPECT_FALSE(counts.total) << c.name;
        }
    }
}

}  // namespace
}  // namespace frametick::photo
