#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/sony/SonyCipher.h"
#include "photo/makernotes/sony/SonyLayouts.h"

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

// A frame of the mechanical shutter, in layout d: its block starts with five zero bytes.
std::vector<std::uint8_t> mechanicalFrame(std::vector<std::uint8_t> block) {
    std::fill_n(block.begin(), 5, cubeMod249(0));
    return block;
}

// The models of each layout as ExifTool 13.64's Sony module names them; each model's
// block carries its count at its layout's offset (0x7f in the top byte shows that byte
// is dropped), and the other layouts' offsets hold other numbers.
TEST(SonyCounts, Tag9050LayoutByExactModel) {
    struct Layout {
        char name;
        std::size_t offset;
        CountKind kind;
        std::vector<const char*> models;
    };
    const Layout layouts[] = {
        {'a', 0x32, CountKind::Total,
         {"SLT-A33", "SLT-A35", "SLT-A37", "SLT-A55", "SLT-A55V", "SLT-A57", "SLT-A58", "SLT-A65", "SLT-A65V",
          "SLT-A77", "SLT-A77V", "SLT-A99", "SLT-A99V", "NEX-3", "NEX-3N", "NEX-5", "NEX-5N", "NEX-5R", "NEX-5T",
          "NEX-6", "NEX-7", "NEX-C3", "NEX-F3", "NEX-VG10E", "NEX-VG20E", "NEX-VG30E", "NEX-VG900", "ILCE-3000",
          "ILCE-3500", "ILCE-5000", "ILCE-5100", "ILCE-6000", "ILCE-7", "ILCE-7R", "ILCE-7S", "ILCE-7M2",
          "ILCE-QX1", "ILCA-68", "ILCA-77M2", "ILX-LR1", "ILCE-6000 \0"}},  // padding after the name
        {'b', 0x3a, CountKind::Total,
         {"ILCE-6100", "ILCE-6100A", "ILCE-6300", "ILCE-6400", "ILCE-6400A", "ILCE-6500", "ILCE-6600", "ILCE-7C",
          "ILCE-7M3", "ILCE-7RM2", "ILCE-7RM3", "ILCE-7RM3A", "ILCE-7RM4", "ILCE-7RM4A", "ILCE-7SM2", "ILCE-9",
          "ILCE-9M2", "ILCA-99M2", "ZV-E10"}},
        {'c', 0x3a, CountKind::Total, {"ILCE-1", "ILCE-7M4", "ILCE-7RM5", "ILCE-7SM3", "ILME-FX3", "ILME-FX30"}},
        {'d', 0x0a, CountKind::MechanicalOnly, {"ILCE-6700", "ILCE-7CM2", "ILCE-7CR", "ILME-FX2"}},
    };
    for (const auto& layout : layouts) {
        for (const char* model : layout.models) {
            auto note = sonyNote(model);
            auto block = tag9050(944, 0x32, 1111);
            const auto plain = tag9050(944, layout.offset, 0x7f00d29b);  // count 0xd29b = 53915
            std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(layout.offset), 4,
                        block.begin() + static_cast<std::ptrdiff_t>(layout.offset));
            note.tags[0x9050] = block;
            const auto counts = decodeSonyCounts(note);
            ASSERT_TRUE(counts.total) << layout.name << " " << model << ": " << counts.failure;
            EXPECT_EQ(counts.total->value, 53915u) << layout.name << " " << model;
            EXPECT_EQ(counts.total->kind, layout.kind) << model;
            EXPECT_EQ(counts.total->source, "Sony 0x9050 ShutterCount");
            EXPECT_EQ(counts.failure, "") << model;
        }
    }
}

constexpr char kNewerModel[] =
    "This Sony model is newer than this Frametick's table of Sony layouts, so its shutter count is not read "
    "rather than guessed.";
constexpr char kNotMechanical[] =
    "This photo was not taken with the mechanical shutter, and this Sony model writes its shutter count only in "
    "photos that were.";

// Where ExifTool 13.64 reads no count, none is read: the bodies that keep none, the
// frames of the electronic shutter of ILCE-1M2/7M5/7RM6, and a model the table does
// not name (by prefix it would have matched an older body's layout).
TEST(SonyCounts, Tag9050ConditionsAndModelsWithoutCount) {
    struct Case {
        const char* model;
        std::vector<std::uint8_t> block;
        std::optional<std::uint64_t> total;
        const char* failure;
    };
    const auto electronic = tag9050(944, 0x0a, 4242);
    const auto mechanical = mechanicalFrame(electronic);
    const std::vector<Case> cases = {
        {"ILCE-1M2", mechanical, 4242, ""},
        {"ILCE-7M5", mechanical, 4242, ""},
        {"ILCE-7RM6", mechanical, 4242, ""},
        {"ILCE-1M2", electronic, std::nullopt, kNotMechanical},
        {"ILCE-7M5", electronic, std::nullopt, kNotMechanical},
        {"ILCE-7RM6", electronic, std::nullopt, kNotMechanical},
        {"ILCE-7RM6", {0, 0, 0, 0, 0, 1}, std::nullopt, "The Sony 0x9050 block is too short to hold its shutter count."},
        {"ILCE-9M3", mechanical, std::nullopt, ""},  // a global shutter
        {"ZV-E10M2", mechanical, std::nullopt, ""},
        {"ZV-E1", mechanical, std::nullopt, ""},
        {"ZV-1", mechanical, std::nullopt, ""},
        {"ZV-1M2", mechanical, std::nullopt, ""},
        {"DSC-RX100M7", mechanical, std::nullopt, ""},
        {"DSC-RX1RM3", mechanical, std::nullopt, ""},
        {"Stellar", mechanical, std::nullopt, ""},
        {"ILCE-7M6", tag9050(944, 0x3a, 99), std::nullopt, kNewerModel},
        {"ILCE-1M3", mechanical, std::nullopt, kNewerModel},
        {"ILCE-7CM3", tag9050(944, 0x3a, 99), std::nullopt, kNewerModel},
        {"ILCE-6000X", tag9050(944, 0x32, 99), std::nullopt, kNewerModel},
        {"ZV-E20", mechanical, std::nullopt, kNewerModel},
        {"", tag9050(944, 0x32, 99), std::nullopt,
         "The photo names no model, so which layout its Sony 0x9050 block is in cannot be told."},
        {" \0", tag9050(944, 0x32, 99), std::nullopt,
         "The photo names no model, so which layout its Sony 0x9050 block is in cannot be told."},
    };
    for (const auto& c : cases) {
        auto note = sonyNote(c.model);
        note.tags[0x9050] = c.block;
        const auto counts = decodeSonyCounts(note);
        ASSERT_EQ(counts.total.has_value(), c.total.has_value()) << c.model << ": " << counts.failure;
        if (c.total) {
            EXPECT_EQ(counts.total->value, *c.total) << c.model;
            EXPECT_EQ(counts.total->kind, CountKind::MechanicalOnly) << c.model;
        }
        EXPECT_EQ(counts.failure, c.failure) << c.model;
    }
}

TEST(SonyCounts, EachModelHasOneRowNamingItsSource) {
    std::set<std::string_view> seen;
    for (const auto& row : sony::sonyModels()) {
        EXPECT_TRUE(seen.insert(row.model).second) << row.model;
        EXPECT_TRUE(row.from.starts_with("ExifTool 13.64")) << row.model;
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

// An unknown model's 0x9050 is not read, but its older 0x0020 block still answers.
TEST(SonyCounts, UnknownModelStillReadsTag0020) {
    auto note = sonyNote("SLT-A999");
    note.tags[0x9050] = tag9050(944, 0x32, 2222);
    note.tags[0x0020] = moreInfo(0x125, 1111);
    const auto counts = decodeSonyCounts(note);
    ASSERT_TRUE(counts.total);
    EXPECT_EQ(counts.total->value, 1111u);
}

}  // namespace
}  // namespace frametick::photo
