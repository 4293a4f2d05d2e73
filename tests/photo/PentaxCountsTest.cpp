// The Pentax count: deciphered with the maker note's date and time, and every way
// the three tags can be missing, short or keyed wrongly.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "photo/CountDispatch.h"
#include "photo/MakerNoteDirectory.h"
#include "photo/makernotes/MakerNote.h"
#include "tests/photo/MakerNoteBuilder.h"

namespace frametick::photo {
namespace {

// Round-trips counts through decodePentaxCounts: a test enciphers a known number, puts it with its
// date and time into a MakerNote built in memory, and expects the same number back. The date and
// time therefore serve twice, as tags in the note and as the key of the cipher, and a test that
// changes just one of the two gets a different number. The parameterised table at the end covers
// notes that yield no count, and separates a note without the count tag, which is no failure, from
// one whose count cannot be deciphered, which needs a failure sentence.
constexpr std::uint16_t kDate = 0x0006;
constexpr std::uint16_t kTime = 0x0007;
constexpr std::uint16_t kCount = 0x005d;

Bytes encipher(std::uint32_t count, const Bytes& date, const Bytes& time) {
    return encipherPentaxCount(count, date, time);
}

// The year takes two bytes, high byte first whatever the note's byte order: 0x07e3 is 2019. Month
// and day follow.
const Bytes kDateBytes{0x07, 0xe3, 0x03, 0x01};  // 2019-03-01
const Bytes kTimeBytes{12, 34, 56};

MakerNote pentaxNote(bool littleEndian, std::map<std::uint16_t, Bytes> tags) {
    return MakerNote{"PENTAX", "PENTAX K-3", littleEndian, std::move(tags), ""};
}

TEST(PentaxCounts, DeciphersWithDateAndTimeInEitherByteOrder) {
    for (const std::uint32_t count : {1u, 220u, 24757u, 0x00ffffffu, 0xfffffffeu}) {
        // The enciphered bytes are the same in both passes, so the note's byte order must not
        // affect how they are read.
        for (const bool little : {true, false}) {
            const auto counts = decodePentaxCounts(
                pentaxNote(little, {{kDate, kDateBytes}, {kTime, kTimeBytes}, {kCount, encipher(count, kDateBytes, kTimeBytes)}}));
            ASSERT_TRUE(counts.total) << count;
            EXPECT_EQ(counts.total->value, count);
            EXPECT_EQ(counts.total->kind, CountKind::Total);
            EXPECT_EQ(counts.total->source, "Pentax 0x005d ShutterCount");
            EXPECT_EQ(counts.failure, "");
        }
    }
}

TEST(PentaxCounts, AFourByteTimeKeysWithAllFourBytes) {
    const Bytes time{12, 34, 56, 78};
    const auto counts =
        decodePentaxCounts(pentaxNote(true, {{kDate, kDateBytes}, {kTime, time}, {kCount, encipher(5000, kDateBytes, time)}}));
    ASSERT_TRUE(counts.total);
    EXPECT_EQ(counts.total->value, 5000u);
}

TEST(PentaxCounts, TheWrongKeyGivesAnotherNumber) {
    // A date or time edited after the shot no longer deciphers the count it keyed.
    const Bytes editedDate{0x07, 0xe3, 0x03, 0x02};
    const auto counts = decodePentaxCounts(
        pentaxNote(true, {{kDate, editedDate}, {kTime, kTimeBytes}, {kCount, encipher(5000, kDateBytes, kTimeBytes)}}));
    // A wrong key cannot be told from a right one here: a count still comes back, and only its
    // value differs.
    ASSERT_TRUE(counts.total);
    EXPECT_NE(counts.total->value, 5000u);
}

struct BadCase {
    const char* name;
    std::map<std::uint16_t, Bytes> tags;
    bool fails;  // a failure sentence, rather than simply no count
};

class PentaxBadNotes : public ::testing::TestWithParam<BadCase> {};

TEST_P(PentaxBadNotes, GiveNoCount) {
    const auto counts = decodePentaxCounts(pentaxNote(true, GetParam().tags));
    EXPECT_FALSE(counts.total);
    EXPECT_FALSE(counts.mechanical);
    EXPECT_EQ(!counts.failure.empty(), GetParam().fails) << counts.failure;
}

// Objects in one file are initialised in order of definition, so this must stay below kDateBytes
// and kTimeBytes.
const Bytes kEnciphered = encipher(100, kDateBytes, kTimeBytes);

// The count must be exactly four bytes: three and five both fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, PentaxBadNotes,
    ::testing::Values(
        BadCase{"NoCountTag", {{kDate, kDateBytes}, {kTime, kTimeBytes}}, false},
        BadCase{"CountTruncated", {{kDate, kDateBytes}, {kTime, kTimeBytes}, {kCount, Bytes{1, 2, 3}}}, true},
        BadCase{"CountTooLong", {{kDate, kDateBytes}, {kTime, kTimeBytes}, {kCount, Bytes{1, 2, 3, 4, 5}}}, true},
        BadCase{"NoDate", {{kTime, kTimeBytes}, {kCount, kEnciphered}}, true},
        BadCase{"NoTime", {{kDate, kDateBytes}, {kCount, kEnciphered}}, true},
        BadCase{"DateShort", {{kDate, Bytes{7, 0xe3, 3}}, {kTime, kTimeBytes}, {kCount, kEnciphered}}, true},
        BadCase{"TimeShort", {{kDate, kDateBytes}, {kTime, Bytes{12, 34}}, {kCount, kEnciphered}}, true}),
    [](const auto& param) { return std::string(param.param.name); });

// Ricoh's GR III, GR IIIx and GR IV: Pentax's tags behind "RICOH\0" and the byte order,
// offsets counted from the note's first byte; the header's order is the note's even
// where the file around it records the other one.
TEST(RicohGrNotes, ReadWithThePentaxTableInEitherByteOrder) {
    const MakerDecoder decoder = decoderFor("RICOH IMAGING COMPANY, LTD.");
    for (const bool little : {true, false}) {
        NoteBuilder builder;
        builder.little = little;
        const std::string header = std::string("RICOH\0", 6) + (little ? "II" : "MM");
        const Bytes note = builder.build(header, 8, 0,
                                         {{kDate, 7, kDateBytes},
                                          {kTime, 7, kTimeBytes},
                                          {kCount, 7, encipher(31234, kDateBytes, kTimeBytes)},
                                          {0x0001, 7, Bytes{1, 2, 3, 4, 5, 6}}});
        ASSERT_TRUE(decoder.accepts(note));
        const MakerNoteEntries entries = readMakerNoteEntries(note, 900, !little);
        ASSERT_EQ(entries.failure, "");
        EXPECT_EQ(entries.littleEndian, little);
        EXPECT_EQ(entries.tags.at(0x0001), (Bytes{1, 2, 3, 4, 5, 6}));
        const auto counts = decodePentaxCounts(MakerNote{"RICOH IMAGING COMPANY, LTD.", "RICOH GR III", entries.littleEndian,
                                                         entries.tags, "JPEG"});
        ASSERT_TRUE(counts.total) << little << ": " << counts.failure;
        EXPECT_EQ(counts.total->value, 31234u);
        EXPECT_EQ(counts.total->source, "Pentax 0x005d ShutterCount");

        // A GR note without the count tag: none, and no failure (the reader says this
        // model's note holds no count).
        const Bytes bare = builder.build(header, 8, 0, {{kDate, 7, kDateBytes}, {kTime, 7, kTimeBytes}});
        const MakerNoteEntries bareEntries = readMakerNoteEntries(bare, 900, std::nullopt);
        const auto none = decodePentaxCounts(MakerNote{"RICOH", "RICOH GR IV", little, bareEntries.tags, ""});
        EXPECT_FALSE(none.total);
        EXPECT_EQ(none.failure, "");
    }
    // Ricoh's older maker notes and a "RICOH" header without a byte order are not Pentax's.
    for (const std::string& other : {std::string("Ricoh\0\0\0", 8), std::string("RICOH\0XX", 8), std::string("RICOH\0", 6)}) {
        const Bytes note(other.begin(), other.end());
        EXPECT_FALSE(decoder.accepts(note)) << other;
    }
}

}  // namespace
}  // namespace frametick::photo
