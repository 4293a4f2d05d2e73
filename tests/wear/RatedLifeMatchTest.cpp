// The rated-life table against the data file it is built from, and matching a body's
// names to its row: every row by its own names, near names never.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "CsvRows.h"
#include "wear/ModelMatch.h"
#include "wear/RatedLife.h"

namespace frametick::test {
namespace {

using wear::findRatedLife;
using wear::findRatedLifeByProductName;

TEST(RatedLifeTable, HoldsEveryRowOfTheDataFileAsWritten) {
    const auto rows = ratedLifeRows();
    const auto table = wear::ratedLifeTable();
    ASSERT_EQ(table.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].at("model"));
        EXPECT_EQ(table[i].maker, rows[i].at("maker"));
        EXPECT_EQ(table[i].model, rows[i].at("model"));
        // A body without a mechanical shutter has no rating: its field is empty, its actuations 0.
        const bool mechanical = rows[i].count("mechanical_shutter") == 0 || rows[i].at("mechanical_shutter") == "yes";
        EXPECT_EQ(table[i].mechanicalShutter, mechanical);
        EXPECT_EQ(mechanical ? std::to_string(table[i].actuations) : std::string(), rows[i].at("rated_actuations"));
        EXPECT_EQ(table[i].sourceKind, rows[i].at("source_kind"));
        EXPECT_EQ(table[i].sourceUrl, rows[i].at("source_url"));
    }
}

// A name given without its maker must still name one body only.
TEST(RatedLifeTable, NoTwoRowsShareAModelOnceNamesAreNormalised) {
    std::map<std::string, std::string> seen;
    for (const auto& row : wear::ratedLifeTable()) {
        const auto [at, added] = seen.emplace(wear::modelKey(row.model), std::string(row.model));
        EXPECT_TRUE(added) << row.model << " and " << at->second << " are both " << at->first;
    }
}

// The make each maker's bodies write in EXIF.
const std::map<std::string, std::vector<std::string>> kExifMakes{
    {"Canon", {"Canon"}},
    {"Nikon", {"NIKON CORPORATION", "NIKON"}},
    {"Sony", {"SONY"}},
    {"Fujifilm", {"FUJIFILM"}},
    {"Pentax", {"RICOH IMAGING COMPANY, LTD.", "PENTAX Corporation", "PENTAX"}},
    // In EXIF, then over USB.
    {"Olympus", {"OLYMPUS CORPORATION", "OLYMPUS IMAGING CORP.", "OLYMPUS"}},
    {"OM System", {"OM Digital Solutions", "OMSYSTEM"}},
    {"Panasonic", {"Panasonic"}},
};

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string spacedOut(const std::string& text) {
    std::string spaced = "  ";
    for (char c : text) spaced += c == ' ' ? std::string("   ") : std::string(1, c);
    return spaced + " \t";
}

// The model without a leading maker's name: "NIKON D850" -> "D850"; as is otherwise.
std::string withoutMaker(const std::string& model, const std::string& maker) {
    const auto space = model.find(' ');
    if (space != std::string::npos && lowered(model.substr(0, space)) == lowered(maker)) return model.substr(space + 1);
    return model;
}

struct RowCase {
    CsvRow fields;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.fields.at("model"); }

std::vector<RowCase> rowCases() {
    std::vector<RowCase> cases;
    for (auto& row : ratedLifeRows()) cases.push_back({std::move(row)});
    return cases;
}

class EveryRow : public testing::TestWithParam<RowCase> {};

TEST_P(EveryRow, IsFoundByItsProductNameAndByEveryMakeAndModelItsBodiesWrite) {
    const auto& row = GetParam().fields;
    const std::string& model = row.at("model");
    const std::string& maker = row.at("maker");
    ASSERT_TRUE(kExifMakes.count(maker)) << "no EXIF make known for " << maker;

    struct Name {
        std::string make;
        std::string model;
    };
    std::vector<Name> names{{"", model}, {"", lowered(model)}, {"", spacedOut(model)},
                            {"", withoutMaker(model, maker)}};
    for (const auto& make : kExifMakes.at(maker)) {
        names.push_back({make, model});
        names.push_back({lowered(make), spacedOut(model)});
        names.push_back({make, withoutMaker(model, maker)});
    }
    for (const auto& name : names) {
        const auto* found = findRatedLife(name.make, name.model);
        ASSERT_NE(found, nullptr) << "make '" << name.make << "', model '" << name.model << "'";
        EXPECT_EQ(found->model, model) << "make '" << name.make << "', model '" << name.model << "'";
        EXPECT_EQ(found->mechanicalShutter ? std::to_string(found->actuations) : std::string(), row.at("rated_actuations"));
    }
}

INSTANTIATE_TEST_SUITE_P(DataFile, EveryRow, testing::ValuesIn(rowCases()), [](const auto& p) {
    std::string name = p.param.fields.at("model");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(p.index);
});

// Names near a listed body's, and bodies that are not listed, as a camera or a photo
// gives them. Each must claim no rating at all.
TEST(NearNames, MatchNoRow) {
    const std::vector<std::string> names{
        // A listed body's name, cut short or carried on.
        "Canon EOS 5D", "Canon EOS 5D Mark", "Canon EOS 5D Mark IIII", "Canon EOS 5D Mark III N",
        "Canon EOS 5DS R", "Canon EOS 7D Mark III", "Canon EOS-1D", "Canon EOS-1D X Mark IV", "Canon EOS-1Ds Mark III",
        "Canon EOS R5 C", "Canon EOS R6 Mark II", "Canon EOS RP", "Canon EOS R50", "Canon EOS 6D Mark III",
        "Canon EOS 9D", "Canon EOS 900D", "Canon EOS 800D",
        "NIKON D8", "NIKON D85", "NIKON D8500", "NIKON D30", "NIKON D3SX", "NIKON D7", "NIKON D40XS", "NIKON D4X",
        "NIKON Z 7_3", "NIKON Z 8_2", "NIKON Z 9_2", "NIKON Z 90", "NIKON Z50_3", "NIKON Z f_2", "NIKON 1 V4", "NIKON 1 J5", "NIKON Df",
        "ILCE-7M4", "ILCE-7RM3", "ILCE-7", "ILCE-7M3A", "ILCE-9M4", "ILCE-9M", "ILCE-6100", "ILCE-7SM2",
        "X-T3", "X-T40", "X-T5", "X-T4 II",
        "PENTAX K-1 Mark II", "PENTAX K-3", "PENTAX K20", "PENTAX K200D",
        // Bodies of 2018 to 2025 that no source rates yet, as their photos name them: none may
        // borrow the rating of the row next to it (the R6m2 is no R6, the OM-1MarkII no OM-1).
        "Canon EOS R6m2", "Canon EOS R5m2", "Canon EOS R1", "Canon EOS R8", "Canon EOS R10",
        "ILCE-1", "ILCE-7C", "ILCE-6700", "X-H2S", "GFX100S", "GFX 100S", "X-S10", "X100V",
        "OM-1MarkII", "OM-5", "DC-S5", "DC-S5M2", "DC-GH5", "DC-GH6", "DC-G9M2",
        "PENTAX K-3 Mark III", "PENTAX KP",
        // The entry-level Canon line under its three regional names: not listed.
        "Canon EOS 450D", "Canon EOS REBEL XSi", "Canon EOS Kiss X2", "Canon EOS 600D", "Canon EOS 1000D",
        // No model at all.
        "", "   ", "Canon", "NIKON", "EOS", "Canon EOS"};
    for (const auto& name : names) EXPECT_EQ(findRatedLifeByProductName(name), nullptr) << "'" << name << "'";
}

// A make and a model that name different makers, or a make the table does not know.
TEST(NearNames, AMakeOfAnotherMakerMatchesNoRow) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"Canon", "NIKON D850"}, {"Canon", "D850"},           {"SONY", "X-T4"},           {"NIKON CORPORATION", "Canon EOS 7D"},
        {"Panasonic", "ILCE-7M3"}, {"FUJIFILM", "ILCE-7M3"}, {"OLYMPUS IMAGING CORP.", "EOS 5D Mark III"}};
    for (const auto& [make, model] : names)
        EXPECT_EQ(findRatedLife(make, model), nullptr) << "make '" << make << "', model '" << model << "'";
}

// An unrated body next to a rated one, with the make its photos write: knowing the maker
// must not widen the match to the maker's nearest row.
TEST(NearNames, AnUnratedBodyUnderItsOwnMakeMatchesNoRow) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"Canon", "Canon EOS R6m2"},
        {"Canon", "Canon EOS R5m2"},
        {"OM Digital Solutions", "OM-1MarkII"},
        {"SONY", "ILCE-6700"},
        {"Panasonic", "DC-S5M2"},
        {"RICOH IMAGING COMPANY, LTD.", "PENTAX K-3 Mark III"}};
    for (const auto& [make, model] : names)
        EXPECT_EQ(findRatedLife(make, model), nullptr) << "make '" << make << "', model '" << model << "'";
}

TEST(MakerNames, AMakeNamesItsMakerByItsFirstWord) {
    EXPECT_EQ(wear::makerNamed("NIKON CORPORATION"), "Nikon");
    EXPECT_EQ(wear::makerNamed("Canon"), "Canon");
    EXPECT_EQ(wear::makerNamed("RICOH IMAGING COMPANY, LTD."), "Pentax");
    EXPECT_EQ(wear::makerNamed("  sony "), "Sony");
    EXPECT_EQ(wear::makerNamed("Panasonic"), "Panasonic");
    EXPECT_EQ(wear::makerNamed("OM Digital Solutions"), "OM System");
    EXPECT_EQ(wear::makerNamed("OMSYSTEM"), "OM System");
    EXPECT_EQ(wear::makerNamed("OLYMPUS IMAGING CORP."), "Olympus");
    EXPECT_EQ(wear::makerNamed("Leica Camera AG"), "");
    EXPECT_EQ(wear::makerNamed("OM-1"), "");
    EXPECT_EQ(wear::makerNamed("CanonEOS"), "");
    EXPECT_EQ(wear::makerNamed(""), "");
}

}  // namespace
}  // namespace frametick::test
