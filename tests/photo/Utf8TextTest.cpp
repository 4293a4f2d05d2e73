// The photo reader's UTF-8 check and its cut of long texts: a text that is not
// UTF-8 is read as the Latin-1 an old body wrote, so the check must refuse every
// ill-formed sequence (or a surrogate, an overlong form or a code point past
// U+10FFFF reaches the history), and a long UTF-8 text cut inside a character must
// stay UTF-8.

#include <gtest/gtest.h>

#include <string>

#include "photo/ExifFields.h"
#include "photo/ReadLimits.h"
#include "photo/Utf8Text.h"

namespace frametick::photo {
namespace {

struct SequenceCase {
    const char* name;
    std::string bytes;
    std::size_t validLength;  // of "ab" + bytes + "cd"
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Utf8Sequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequences, AreValidOnlyWhenWellFormed) {
    const std::string text = "ab" + GetParam().bytes + "cd";
    EXPECT_EQ(validUtf8Length(text), GetParam().validLength);
    EXPECT_EQ(isValidUtf8(text), GetParam().validLength == text.size());
}

constexpr std::size_t kStopsAtIt = 2;  // the ill-formed sequence ends the valid start, just after "ab"

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Sequences,
    testing::Values(SequenceCase{"Ascii", "xyz", 7}, SequenceCase{"TwoBytes", "\xC3\xA9", 6},
                    SequenceCase{"ThreeBytes", "\xE2\x82\xAC", 7}, SequenceCase{"FourBytes", "\xF0\x9F\x93\xB7", 8},
                    SequenceCase{"LowestOfEachLength", std::string("\x00\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 10), 14},
                    SequenceCase{"HighestOfEachLength", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", 14},
                    SequenceCase{"JustBeforeTheSurrogates", "\xED\x9F\xBF", 7},
                    SequenceCase{"JustAfterTheSurrogates", "\xEE\x80\x80", 7},
                    SequenceCase{"OverlongSlashInTwo", "\xC0\xAF", kStopsAtIt},
                    SequenceCase{"OverlongInTwoC1", "\xC1\xBF", kStopsAtIt},
                    SequenceCase{"OverlongInThree", "\xE0\x80\xAF", kStopsAtIt},
                    SequenceCase{"OverlongInThreeHighest", "\xE0\x9F\xBF", kStopsAtIt},
                    SequenceCase{"OverlongInFour", "\xF0\x80\x80\xAF", kStopsAtIt},
                    SequenceCase{"OverlongInFourHighest", "\xF0\x8F\xBF\xBF", kStopsAtIt},
                    SequenceCase{"HighSurrogate", "\xED\xA0\x80", kStopsAtIt},
                    SequenceCase{"LowSurrogate", "\xED\xBF\xBF", kStopsAtIt},
                    SequenceCase{"SurrogatePairEncodedApart", "\xED\xA0\xBD\xED\xB3\xB7", kStopsAtIt},
                    SequenceCase{"PastUnicode", "\xF4\x90\x80\x80", kStopsAtIt},
                    SequenceCase{"LeadF5", "\xF5\x80\x80\x80", kStopsAtIt},
                    SequenceCase{"LeadFF", "\xFF", kStopsAtIt},
                    SequenceCase{"FiveByteForm", "\xF8\x88\x80\x80\x80", kStopsAtIt},
                    SequenceCase{"StrayContinuation", "\x80", kStopsAtIt},
                    SequenceCase{"CutShortBeforeMore", "\xE2\x82", kStopsAtIt},
                    SequenceCase{"LeadThenAscii", "\xC3" "A", kStopsAtIt},
                    SequenceCase{"Latin1Word", "Caf\xE9", 5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Utf8Sequences, ACutShortEndIsNotValid) {
    EXPECT_EQ(validUtf8Length("ab\xE2\x82"), 2u);
    EXPECT_EQ(validUtf8Length("ab\xF0\x9F\x93"), 2u);
    EXPECT_EQ(validUtf8Length(""), 0u);
}

// cleanText, which gives every text of a reading: UTF-8 kept as it is, anything else
// taken as Latin-1.
struct CleanCase {
    const char* name;
    std::string raw;
    std::string clean;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class CleanTexts : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanTexts, AreUtf8WhateverTheyHeld) {
    const std::string clean = cleanText(GetParam().raw);
    EXPECT_EQ(clean, GetParam().clean);
    EXPECT_TRUE(isValidUtf8(clean));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanTexts,
    testing::Values(CleanCase{"Utf8Kept", "Ren\xC3\xA9 \xE2\x82\xAC", "Ren\xC3\xA9 \xE2\x82\xAC"},
                    CleanCase{"Latin1Converted", "Ren\xE9", "Ren\xC3\xA9"},
                    CleanCase{"OverlongIsLatin1", "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
                    CleanCase{"SurrogateIsLatin1", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
                    CleanCase{"PastUnicodeIsLatin1", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
                    CleanCase{"PaddingGoes", std::string("NIKON D70\0\0   ", 14), "NIKON D70"}),
    [](const auto& p) { return std::string(p.param.name); });

// A long text of valid UTF-8 whose end falls inside a character (as the TIFF guard
// leaves a make or model: one byte past the bound) is UTF-8 still, not Latin-1.
TEST(CleanTexts, ALongUtf8TextCutInsideACharacterStaysUtf8) {
    for (const std::string& unit : {std::string("\xC3\xA9"), std::string("\xE2\x82\xAC"), std::string("\xF0\x9F\x93\xB7")}) {
        std::string text = "NIKON D70 ";
        while (text.size() <= kMaxTextBytes) text += unit;
        for (std::size_t cut = kMaxTextBytes + 1; cut < text.size(); ++cut) {
            const std::string clean = cleanText(text.substr(0, cut));
            EXPECT_TRUE(clean.starts_with("NIKON D70 " + unit + unit)) << unit.size() << " bytes cut at " << cut;
            const std::string kept = clean.substr(0, utf8CutPoint(clean, kMaxTextBytes));
            EXPECT_TRUE(isValidUtf8(kept)) << unit.size() << " bytes cut at " << cut;
            EXPECT_GT(kept.size(), kMaxTextBytes - unit.size());
        }
    }
    // Latin-1 well before the bound is Latin-1 still.
    std::string latin1 = "Caf\xE9 ";
    latin1 += std::string(kMaxTextBytes, 'x');
    EXPECT_TRUE(cleanText(latin1).starts_with("Caf\xC3\xA9 x"));
}

TEST(Utf8CutPoint, NeverInsideACharacter) {
    const std::string euros = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
    EXPECT_EQ(utf8CutPoint(euros, 9), 9u);
    EXPECT_EQ(utf8CutPoint(euros, 8), 6u);
    EXPECT_EQ(utf8CutPoint(euros, 7), 6u);
    EXPECT_EQ(utf8CutPoint(euros, 6), 6u);
    EXPECT_EQ(utf8CutPoint(euros, 100), 9u);
    EXPECT_EQ(utf8CutPoint("abc", 2), 2u);
}

}  // namespace
}  // namespace frametick::photo
