// The maker-note directory walk: every header we know, offsets counted from the
// right place, and damaged directories that must give what they can and no more.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "photo/MakerNoteDirectory.h"
#include "tests/photo/MakerNoteBuilder.h"

namespace frametick::photo {
namespace {

const Bytes kLong{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};  // a value that lies outside the entry
const Bytes kShort{0xaa, 0xbb};

struct LayoutCase {
    const char* name;
    std::string header;
    std::size_t directoryAt;
    std::uint64_t offsetInTiff;  // where the note lies in the TIFF structure
    std::int64_t base;           // what the note's offsets count from, relative to its start
    bool little;
};

class MakerNoteLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MakerNoteLayouts, GivesEachTagsBytesAsHeld) {
    const LayoutCase& c = GetParam();
    NoteBuilder builder;
    builder.little = c.little;
    const Bytes note = builder.build(c.header, c.directoryAt, c.base,
                                     {{0x0007, 7, kShort}, {0x0091, 7, kLong}, {0x0002, 3, {0x00, 0x10}}});
    const MakerNoteEntries entries = readMakerNoteEntries(note, c.offsetInTiff, c.little);
    EXPECT_EQ(entries.failure, "");
    EXPECT_EQ(entries.littleEndian, c.little);
    ASSERT_EQ(entries.tags.size(), 3u);
    EXPECT_EQ(entries.tags.at(0x0007), kShort);
    EXPECT_EQ(entries.tags.at(0x0091), kLong);
    EXPECT_EQ(entries.tags.at(0x0002), (Bytes{0x00, 0x10}));
    EXPECT_TRUE(entries.outside.empty());
}

std::string nikonHeader(bool little) {
    std::string h("Nikon\0\x02\x10\0\0", 10);
    h += little ? "II" : "MM";
    h += little ? std::string("\x2a\0\x08\0\0\0", 6) : std::string("\0\x2a\0\0\0\x08", 6);
    return h;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, MakerNoteLayouts,
    ::testing::Values(
        // Nikon type 3 carries its own TIFF header at byte 10; offsets count from it.
        LayoutCase{"NikonOwnHeader", nikonHeader(true), 18, 900, -10, true},
        LayoutCase{"NikonOwnHeaderMotorola", nikonHeader(false), 18, 900, -10, false},
        // Pentax "AOC": offsets count from the file's TIFF header.
        LayoutCase{"PentaxAoc", std::string("AOC\0MM", 6), 6, 660, 660, true},
        // Pentax "PENTAX " (DNG, PEF, Ricoh-made bodies): offsets count from the note itself.
        LayoutCase{"PentaxDng", std::string("PENTAX \0MM", 10), 10, 352, 0, true},
        // Ricoh GR III and later: "RICOH\0" and the byte order, offsets from the note itself.
        LayoutCase{"RicohGr", std::string("RICOH\0II", 8), 8, 352, 0, true},
        LayoutCase{"RicohGrMotorola", std::string("RICOH\0MM", 8), 8, 352, 0, false},
        LayoutCase{"SonyDsc", std::string("SONY DSC \0\0\0", 12), 12, 840, 840, true},
        // Canon: no header, offsets from the file's TIFF header.
        LayoutCase{"CanonBare", "", 0, 1234, 1234, true},
        LayoutCase{"CanonBareMotorola", "", 0, 1234, 1234, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MakerNoteDirectory, NikonByteOrderComesFromItsOwnHeaderWhenLibraryGivesNone) {
    NoteBuilder builder;
    builder.little = false;
    const Bytes note = builder.build(nikonHeader(false), 18, -10, {{0x0091, 7, kLong}});
    const MakerNoteEntries entries = readMakerNoteEntries(note, 0, std::nullopt);
    EXPECT_FALSE(entries.littleEndian);
    EXPECT_EQ(entries.tags.at(0x0091), kLong);
}

// A Nikon note copied into a file of the other byte order, which is recorded beside
// it: its own header still says how it is written.
TEST(MakerNoteDirectory, NikonOwnHeaderOutweighsTheOrderRecordedBesideIt) {
    for (const bool little : {false, true}) {
        NoteBuilder builder;
        builder.little = little;
        const Bytes note = builder.build(nikonHeader(little), 18, -10, {{0x0091, 7, kLong}, {0x00a7, 7, kShort}});
        const MakerNoteEntries entries = readMakerNoteEntries(note, 0, !little);
        EXPECT_TRUE(entries.failure.empty()) << entries.failure;
        EXPECT_EQ(entries.littleEndian, little);
        EXPECT_EQ(entries.tags.at(0x0091), kLong);
    }
}

struct DamageCase {
    const char* name;
    Bytes note;
    std::size_t tags;                       // tags still read
    std::vector<std::uint16_t> outside;     // tags whose value lies outside the note
    bool fails;                             // the directory itself cannot be read
};

Bytes cutTo(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

Bytes withCount(Bytes b, std::size_t at, std::uint16_t count) {
    b[at] = static_cast<std::uint8_t>(count);
    b[at + 1] = static_cast<std::uint8_t>(count >> 8);
    return b;
}

Bytes nikonBytes() {
    const std::string header = nikonHeader(true);
    return Bytes(header.begin(), header.end());
}

const NoteBuilder kLittle{};
const Bytes kCanon = kLittle.build("", 0, 500, {{0x0001, 7, kShort}, {0x000d, 7, kLong}});

class DamagedMakerNotes : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedMakerNotes, ReadOnlyWhatLiesInside) {
    const DamageCase& c = GetParam();
    const MakerNoteEntries entries = readMakerNoteEntries(c.note, 500, true);
    EXPECT_EQ(!entries.failure.empty(), c.fails) << entries.failure;
    EXPECT_EQ(entries.tags.size(), c.tags);
    EXPECT_EQ(entries.outside, c.outside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedMakerNotes,
    ::testing::Values(
        DamageCase{"Empty", {}, 0, {}, true},
        DamageCase{"OneByte", {0x02}, 0, {}, true},
        // The data area is cut: the long value's bytes are gone, the inline one stays.
        DamageCase{"DataCut", cutTo(kCanon, kCanon.size() - 1), 1, {0x000d}, false},
        // The directory claims more entries than the note holds: the ones inside are read.
        DamageCase{"CountTooLarge", withCount(kCanon, 0, 0xffff), 2, {}, false},
        // Offsets counted from a TIFF header the note does not start after.
        DamageCase{"NoteBeforeItsData", kLittle.build("", 0, 100000, {{0x000d, 7, kLong}}), 0, {0x000d}, false},
        DamageCase{"NikonHeaderBroken", cutTo(nikonBytes(), 14), 0, {}, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MakerNoteDirectory, AnOffsetNearTheTopOfItsRangeStaysOutside) {
    NoteBuilder builder;
    Bytes note = builder.build("", 0, 0, {{0x0091, 7, kLong}});
    builder.put32(note, 2 + 8, 0xfffffff0u);
    const MakerNoteEntries entries = readMakerNoteEntries(note, 0, true);
    EXPECT_TRUE(entries.tags.empty());
    EXPECT_EQ(entries.outside, (std::vector<std::uint16_t>{0x0091}));
}

TEST(MakerNoteDirectory, AnInvalidFirstEntryIsFlaggedAndSkipped) {
    NoteBuilder builder;
    Bytes note = builder.build("", 0, 0, {{0x0001, 7, kShort}, {0x00a7, 4, {0x88, 0x25, 0, 0}}});
    builder.put16(note, 2 + 2, 64002);  // the first entry's type
    const MakerNoteEntries entries = readMakerNoteEntries(note, 0, true);
    EXPECT_TRUE(entries.firstEntryInvalid);
    EXPECT_FALSE(entries.tags.contains(0x0001));
    EXPECT_EQ(entries.tags.at(0x00a7), (Bytes{0x88, 0x25, 0, 0}));

    builder.put16(note, 2 + 2, 7);
    builder.put16(note, 2 + 12 + 2, 64002);  // an invalid later entry is only skipped
    const MakerNoteEntries later = readMakerNoteEntries(note, 0, true);
    EXPECT_FALSE(later.firstEntryInvalid);
    EXPECT_FALSE(later.tags.contains(0x00a7));
    EXPECT_TRUE(later.tags.contains(0x0001));
}

TEST(MakerNoteDirectory, ATagHeldTwiceIsKeptOnlyWhenBothCopiesAgree) {
    NoteBuilder builder;
    const Bytes note = builder.build("", 0, 0,
                                     {{0x0006, 7, {7, 215, 4, 28}},
                                      {0x0007, 7, {17, 47, 59}},
                                      {0x0006, 4, {0x2b, 0x02, 0, 0}},  // a second Date, as a number
                                      {0x0007, 7, {17, 47, 59}}});
    const MakerNoteEntries entries = readMakerNoteEntries(note, 0, true);
    EXPECT_FALSE(entries.tags.contains(0x0006));
    EXPECT_EQ(entries.tags.at(0x0007), (Bytes{17, 47, 59}));
    EXPECT_EQ(entries.ambiguous, (std::vector<std::uint16_t>{0x0006}));
}

}  // namespace
}  // namespace frametick::photo
