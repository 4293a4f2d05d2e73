// A count against its rating: the share, rounded to a tenth of a percent; the count
// text a reading shows; the sentence; and the one reading the window's sentence is
// made from.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ui/ReadingWear.h"
#include "wear/ModelMatch.h"
#include "wear/Wear.h"

namespace frametick::test {
namespace {

struct ShareCase {
    std::uint64_t count;
    std::uint32_t actuations;
    std::optional<std::uint64_t> tenths;
};

TEST(Share, IsTheCountAgainstTheRatingInTenthsRoundedHalfUpAndNeverCapped) {
    constexpr auto kMax64 = std::numeric_limits<std::uint64_t>::max();
    const std::vector<ShareCase> cases{
        {0, 150000, 0},                    // a new body
        {48213, 150000, 321},              // 32.142%
        {149, 100000, 1},                  // 0.149% -> 0.1
        {49, 100000, 0},                   // 0.049% -> 0.0
        {50, 100000, 1},                   // 0.05% exactly: half up
        {99949, 100000, 999},              // 99.949% stays under 100
        {99950, 100000, 1000},             // 99.95% rounds to 100.0
        {150000, 150000, 1000},            // the rating reached
        {123456, 100000, 1235},            // past it: 123.456%
        {4294967295u, 50000, 85899346},    // the largest 32-bit count: 8589934.59%
        {kMax64, 4294967295u, 4294967297000},  // the largest count, the largest rating
        {kMax64, 1, std::nullopt},         // a share too large to hold
        {100, 0, std::nullopt},            // no rating
    };
    for (const auto& c : cases)
        EXPECT_EQ(wear::tenthsOfPercent(c.count, c.actuations), c.tenths) << c.count << " of " << c.actuations;
}

TEST(CountText, IsDecimalDigitsAloneWithinSixtyFourBits) {
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases{
        {"0", 0},
        {"12345", 12345},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},  // one more
        {"-1294967296", std::nullopt},           // a count past bit 31, shown signed
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"12a", std::nullopt},
        {"1,000", std::nullopt},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(wear::parseCount(text), count) << "'" << text << "'";
}

TEST(Sentence, SaysTheShareTheRatingWithItsThousandsAndOnWhoseWord) {
    const wear::RatedLife rated{"Nikon", "NIKON D750", 150000, "maker", "https://example.org/list"};
    EXPECT_EQ(wear::wearSentence(wear::wearOf(&rated, 48213)), "Wear: 32.1% of 150,000 rated (source: maker)");
    EXPECT_EQ(wear::wearSentence(wear::wearOf(&rated, 0)), "Wear: 0.0% of 150,000 rated (source: maker)");
    EXPECT_EQ(wear::wearSentence(wear::wearOf(&rated, 1500000)), "Wear: 1000.0% of 150,000 rated (source: maker)");
    const wear::RatedLife small{"Nikon", "NIKON D40", 999, "review", "https://example.org/wiki"};
    EXPECT_EQ(wear::wearSentence(wear::wearOf(&small, 999)), "Wear: 100.0% of 999 rated (source: review)");
    // Nothing to say without the rating or the count.
    EXPECT_EQ(wear::wearSentence(wear::wearOf(nullptr, 100)), "");
    EXPECT_EQ(wear::wearSentence(wear::wearOf(&rated, std::nullopt)), "");
}

// The window's line: the share in whole percent, rounded half up from the count (not
// from the tenths, which would round twice), on whose word; or why there is none.
TEST(Line, SaysTheShareInWholePercentOrWhyNone) {
    const wear::RatedLife rated{"Canon", "Canon EOS 5D Mark III", 150000, "maker", "https://example.org/list"};
    const std::vector<std::pair<std::optional<std::uint64_t>, std::string>> cases{
        {13531, "9% of 150,000 rated (maker)"},   // 9.0
        {48213, "32% of 150,000 rated (maker)"},  // 32.1
        {52425, "35% of 150,000 rated (maker)"},  // 34.95
        {3675, "2% of 150,000 rated (maker)"},    // 2.45, whose tenths 2.5 would round to 3
        {3750, "3% of 150,000 rated (maker)"},    // 2.5
        {0, "0% of 150,000 rated (maker)"},
        {1500000, "1000% of 150,000 rated (maker)"},
        {std::nullopt, std::string(wear::kNoShare)},
    };
    for (const auto& [count, line] : cases) EXPECT_EQ(wear::wearLine(wear::wearOf(&rated, count)), line);
    EXPECT_EQ(wear::wearLine(wear::wearOf(nullptr, 100)), wear::kNoRating);
}

TEST(Sentence, GroupsThousands) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases{
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {50000, "50,000"}, {1000000, "1,000,000"},
        {4294967295u, "4,294,967,295"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(wear::groupedThousands(value), text);
}

// A camera's reading: the product name and the count field's text, from the table.
TEST(CameraReading, ListedBodyGetsItsRowAndShareAndAnUnlistedOneNothing) {
    const auto listed = wear::wearOfReading("Canon EOS 5D Mark III", "48213");
    ASSERT_NE(listed.rated, nullptr);
    EXPECT_EQ(listed.rated->model, "Canon EOS 5D Mark III");
    EXPECT_EQ(listed.tenthsOfPercent, 321u);

    const auto noCount = wear::wearOfReading("Canon EOS 5D Mark III", "-1294967296");
    EXPECT_NE(noCount.rated, nullptr);
    EXPECT_EQ(noCount.tenthsOfPercent, std::nullopt);

    const auto unlisted = wear::wearOfReading("Canon EOS 550D", "20480");
    EXPECT_EQ(unlisted.rated, nullptr);
    EXPECT_EQ(unlisted.tenthsOfPercent, std::nullopt);
}

// A photo's: the make and model name the row; the mechanical count, where the maker
// keeps one apart, is set against the rating, which covers the mechanical shutter.
TEST(PhotoReading, MakeAndModelNameTheRowAndTheMechanicalCountComesFirst) {
    struct Case {
        const char* make;
        const char* model;
        std::optional<std::uint64_t> total;
        std::optional<std::uint64_t> mechanical;
        std::optional<std::uint64_t> tenths;
        bool listed;
    };
    const std::vector<Case> cases{
        {"SONY", "ILCE-7M3", 52000, 48000, 240, true},
        {"SONY", "ILCE-7M3", std::nullopt, 2000, 10, true},
        {"SONY", "ILCE-7M3", 52000, std::nullopt, 260, true},
        {"SONY", "ILCE-7M3", std::nullopt, std::nullopt, std::nullopt, true},
        {"NIKON CORPORATION", "NIKON D5", 480000, std::nullopt, 1200, true},
        {"PENTAX", "PENTAX K-30", 1000, std::nullopt, std::nullopt, false},
        {"Canon", "NIKON D850", 1000, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto got = wear::wearOfPhoto(c.make, c.model, c.total, c.mechanical);
        EXPECT_EQ(got.rated != nullptr, c.listed) << c.make << " " << c.model;
        EXPECT_EQ(got.tenthsOfPercent, c.tenths) << c.make << " " << c.model;
    }
}

// The window's sentence comes from one reading: a field an earlier reading wrote
// belongs to the body that reading read.
TEST(ReadingWear, SentenceNeedsTheProductNameAndTheCountOfTheSameReading) {
    const std::string worn = "Wear: 32.1% of 150,000 rated (source: " +
                             std::string(wear::findRatedLifeByProductName("Canon EOS 5D Mark III")->sourceKind) + ")";
    ui::ReadingWear wear;
    EXPECT_EQ(wear.sentence(), "");  // nothing read yet
    wear.start();
    EXPECT_FALSE(wear.take(Field::Edit2, "0580123456"));
    EXPECT_TRUE(wear.take(Field::Edit4, "48213"));
    EXPECT_EQ(wear.sentence(), "");  // the product name is read after the count
    EXPECT_TRUE(wear.take(Field::Edit1, "Canon EOS 5D Mark III"));
    EXPECT_EQ(wear.sentence(), worn);

    // A reading that writes nothing leaves the last body on show, and its sentence.
    wear.start();
    EXPECT_EQ(wear.sentence(), worn);

    // The next body gives its name but no count: the count shown is the last body's.
    wear.start();
    wear.take(Field::Edit1, "Canon EOS 60D");
    EXPECT_EQ(wear.sentence(), "");

    // Its count alone, the other way round.
    wear.start();
    wear.take(Field::Edit4, "20480");
    EXPECT_EQ(wear.sentence(), "");

    wear.start();
    wear.take(Field::Edit4, "20480");
    wear.take(Field::Edit1, "Canon EOS 550D");
    EXPECT_EQ(wear.sentence(), "");  // not listed
    wear.start();
    wear.take(Field::Edit4, "20000");
    wear.take(Field::Edit1, "Canon EOS 60D");
    EXPECT_EQ(wear.sentence(), "Wear: 20.0% of 100,000 rated (source: review)");
}

}  // namespace
// Bodies without a mechanical shutter (Nikon Z 8 and Z 9, Sony's a9 III): listed, but their
// count is set against no rating; the sentence says so in place of a percentage.
TEST(NoMechanicalShutter, TheCountIsNotWearOfAShutter) {
    for (const auto& [make, model] : std::vector<std::pair<std::string, std::string>>{
             {"NIKON CORPORATION", "NIKON Z 9"}, {"NIKON CORPORATION", "NIKON Z 8"}, {"SONY", "ILCE-9M3"}}) {
        const wear::Wear counted = wear::wearOfPhoto(make, model, 123456, std::nullopt);
        EXPECT_EQ(counted.rated, nullptr) << model;
        EXPECT_FALSE(counted.tenthsOfPercent) << model;
        ASSERT_NE(counted.withoutMechanicalShutter, nullptr) << model;
        EXPECT_FALSE(counted.withoutMechanicalShutter->mechanicalShutter);
        const std::string sentence = wear::wearSentence(counted);
        EXPECT_TRUE(sentence.starts_with(wear::kNoMechanicalShutter)) << sentence;
        EXPECT_EQ(sentence.find('%'), std::string::npos) << sentence;
        // No count, nothing to say.
        EXPECT_EQ(wear::wearSentence(wear::wearOfPhoto(make, model, std::nullopt, std::nullopt)), "") << model;
    }
    EXPECT_EQ(wear::wearSentence(wear::wearOfReading("Nikon Z 9", "5000")),
              std::string(wear::kNoMechanicalShutter) + " (source: press-quoting-maker)");
}

}  // namespace frametick::test
