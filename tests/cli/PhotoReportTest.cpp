// What --photo prints of a reading, over hand-built readings.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/PhotoReport.h"

namespace frametick::app {
namespace {

using photo::PhotoReading;

PhotoReading nikonWithCount() {
    PhotoReading r;
    r.file = "photos/DSC_0001.NEF";
    r.make = "NIKON CORPORATION";
    r.model = "NIKON D850";
    r.serialNumber = "3001234";
    r.firmwareVersion = "Ver.1.10";
    r.ownerName = "Ada";
    r.artistName = "Ada L.";
    r.copyright = "(c) Ada";
    r.dateTaken = "2019-03-01T12:34:56";
    r.shutterCount = 12345;
    r.countSource = "Nikon 0x00a7 ShutterCount";
    return r;
}

PhotoReading notAPhoto() {
    PhotoReading r;
    r.file = "photos/readme.txt";
    r.note = "This file is not a photo.";
    return r;
}

const std::vector<std::string> kMembers{"file",       "make",          "model",
                                        "serial_number", "firmware_version", "owner_name",
                                        "artist_name",   "copyright",        "date_taken",
                                        "shutter_count", "mechanical_shutter_count", "image_count", "rated_shutter_life",
                                        "wear_percent", "count_source", "count_taken", "note", "source"};

std::vector<std::string> keysOf(const nlohmann::ordered_json& j) {
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    return keys;
}

TEST(PhotoJson, ACountReadHasEveryMemberInOrderWithNumbersAndANullNote) {
    const auto j = nlohmann::json::parse(jsonLine(photoJson(nikonWithCount())));
    const auto ordered = nlohmann::ordered_json::parse(jsonLine(photoJson(nikonWithCount())));
    EXPECT_EQ(keysOf(ordered), kMembers);
    EXPECT_EQ(j["shutter_count"], 12345);
    EXPECT_TRUE(j["mechanical_shutter_count"].is_null());
    EXPECT_EQ(j["date_taken"], "2019-03-01T12:34:56");
    EXPECT_EQ(j["serial_number"], "3001234");
    EXPECT_EQ(j["count_source"], "Nikon 0x00a7 ShutterCount");
    EXPECT_EQ(j["count_taken"], "2019-03-01T12:34:56");
    EXPECT_TRUE(j["note"].is_null());
    EXPECT_EQ(j["source"], "photo");
}

TEST(PhotoJson, NoCountGivesNullsAndTheReason) {
    const auto j = nlohmann::ordered_json::parse(jsonLine(photoJson(notAPhoto())));
    EXPECT_EQ(keysOf(j), kMembers);
    for (const char* key : {"date_taken", "shutter_count", "mechanical_shutter_count", "count_source", "count_taken"})
        EXPECT_TRUE(j[key].is_null()) << key;
    EXPECT_EQ(j["note"], "This file is not a photo.");
    EXPECT_EQ(j["make"], "");
}

// Fujifilm's image counter: a member of its own, never a shutter count, no wear from it
// (the X-T4 has a rated life: its rating is shown, but no percentage), and every view
// names it an image count.
TEST(PhotoJson, AnImageCountIsNeverAShutterCount) {
    PhotoReading r;
    r.file = "DSCF0007.JPG";
    r.make = "FUJIFILM";
    r.model = "X-T4";
    r.dateTaken = "2024-05-01T10:00:00";
    r.imageCount = 32767;
    r.countSource = "Fujifilm 0x1438 ImageCount";
    r.note = photo::kImageCountNote;
    const auto j = nlohmann::ordered_json::parse(jsonLine(photoJson(r)));
    EXPECT_EQ(keysOf(j), kMembers);
    EXPECT_EQ(j["image_count"], 32767);
    for (const char* key : {"shutter_count", "mechanical_shutter_count", "wear_percent"})
        EXPECT_TRUE(j[key].is_null()) << key;
    EXPECT_EQ(j["rated_shutter_life"]["actuations"], 300000);
    EXPECT_EQ(j["count_source"], "Fujifilm 0x1438 ImageCount");
    EXPECT_EQ(j["count_taken"], "2024-05-01T10:00:00");
    EXPECT_EQ(j["note"], photo::kImageCountNote);

    const std::string plain = plainPhotoReport(r);
    EXPECT_NE(plain.find("32767 (image count, not a shutter count)\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("% of"), std::string::npos) << plain;
    BodySummary summary;
    summary.add(r);
    EXPECT_EQ(summary.plain(), "FUJIFILM X-T4, no serial number: 1 photo read, no shutter count, highest image count 32767\n");
}

// A body without a mechanical shutter: no rating, no percentage; the note and the plain
// text say why.
TEST(PhotoJson, ABodyWithoutMechanicalShutterGetsNoWear) {
    PhotoReading r = nikonWithCount();
    r.model = "NIKON Z 9";
    const auto j = nlohmann::ordered_json::parse(jsonLine(photoJson(r)));
    EXPECT_EQ(j["shutter_count"], 12345);
    EXPECT_TRUE(j["rated_shutter_life"].is_null());
    EXPECT_TRUE(j["wear_percent"].is_null());
    EXPECT_EQ(j["note"], std::string(wear::kNoMechanicalShutter) + " (source: press-quoting-maker).");
    EXPECT_NE(plainPhotoReport(r).find(wear::kNoMechanicalShutter), std::string::npos);
}

TEST(PhotoJson, IsOneLineThatParsesEvenWhenTextsAreNotUtf8) {
    PhotoReading r = nikonWithCount();
    r.artistName = "Ren\xE9\nline two";  // Latin-1 é, and a line break
    r.file = "odd\xFFname.jpg";
    const std::string line = jsonLine(photoJson(r));
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["artist_name"], "Ren\xEF\xBF\xBD\nline two");
    EXPECT_EQ(j["file"], "odd\xEF\xBF\xBDname.jpg");
}

// A name that is not UTF-8 keeps its bytes, so it can be opened again from the JSON;
// a name that is UTF-8 has no second form.
TEST(PhotoJson, ANameThatIsNotUtf8KeepsEveryByteInFileHex) {
    PhotoReading r = notAPhoto();
    r.file = "dir/Ren\xE9\x01.jpg";
    const auto j = nlohmann::ordered_json::parse(jsonLine(photoJson(r)));
    EXPECT_EQ(j["file"], "dir/Ren\xEF\xBF\xBD\x01.jpg");
    EXPECT_EQ(j["file_hex"], "6469722f52656ee9012e6a7067");
    std::vector<std::string> keys = keysOf(j);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[1], "file_hex");
    keys.erase(keys.begin() + 1);
    EXPECT_EQ(keys, kMembers);

    r.file = "Ren\xC3\xA9.jpg";
    EXPECT_FALSE(nlohmann::json::parse(jsonLine(photoJson(r))).contains("file_hex"));
}

// DEL and the C1 controls reach a terminal raw unless escaped; the line still parses
// to the same text.
TEST(PhotoJson, DeleteAndC1ControlsAreEscaped) {
    PhotoReading r = notAPhoto();
    r.file = "a\x7F" "b\xC2\x80" "c\xC2\x9B" "31m\xC2\xA0" "d";
    const std::string line = jsonLine(photoJson(r));
    EXPECT_NE(line.find(R"("a\u007fb\u0080c\u009b31m)" "\xC2\xA0" "d\""), std::string::npos) << line;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        EXPECT_NE(static_cast<unsigned char>(line[i]), 0x7F);
        if (static_cast<unsigned char>(line[i]) == 0xC2) {
            EXPECT_GE(static_cast<unsigned char>(line[i + 1]), 0xA0);
        }
    }
    EXPECT_EQ(nlohmann::json::parse(line)["file"], r.file);
}

struct NameCase {
    const char* make;
    const char* model;
    const char* product;
};

class ProductName : public testing::TestWithParam<NameCase> {};

TEST_P(ProductName, PutsTheMakerInFrontOnlyWhenTheModelLacksIt) {
    EXPECT_EQ(productName(GetParam().make, GetParam().model), GetParam().product);
}

INSTANTIATE_TEST_SUITE_P(Makers, ProductName,
                         testing::Values(NameCase{"NIKON CORPORATION", "NIKON D850", "NIKON D850"},
                                         NameCase{"SONY", "ILCE-7M3", "SONY ILCE-7M3"},
                                         NameCase{"Canon", "Canon EOS-1Ds Mark III", "Canon EOS-1Ds Mark III"},
                                         NameCase{"PENTAX", "Pentax K-x", "Pentax K-x"},
                                         NameCase{"PENTAX Corporation ", "PENTAX K-30        ", "PENTAX K-30"},
                                         NameCase{"", "E-M1", "E-M1"},
                                         NameCase{"OLYMPUS", "", "OLYMPUS"},
                                         NameCase{"  ", "  ", ""}));

struct PrintableCase {
    const char* name;
    std::string in;
    std::string out;
};

void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, KeepsTextAndReplacesWhatATerminalWouldObey) {
    EXPECT_EQ(printable(GetParam().in), GetParam().out);
}

const std::string kR = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    testing::Values(PrintableCase{"Ascii", "Ver.1.10 (c) 2019", "Ver.1.10 (c) 2019"},
                    PrintableCase{"MultiByte", "Ren\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x93\xB7", "Ren\xC3\xA9 \xE6\xBC\xA2 \xF0\x9F\x93\xB7"},
                    PrintableCase{"Escape", "\x1B[2Jred", kR + "[2Jred"},
                    PrintableCase{"LineBreakAndDelete", "a\r\nb\x7F", "a" + kR + kR + "b" + kR},
                    PrintableCase{"C1Control", "x\xC2\x9B" "31m", "x" + kR + "31m"},
                    PrintableCase{"NoBreakSpaceStays", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
                    PrintableCase{"Latin1Byte", "Ren\xE9", "Ren" + kR},
                    PrintableCase{"Overlong", "\xC0\xAF", kR + kR},
                    PrintableCase{"Surrogate", "\xED\xA0\x80", kR + kR + kR},
                    PrintableCase{"CutShort", "ab\xE6\xBC", "ab" + kR + kR},
                    PrintableCase{"PastUnicode", "\xF4\x90\x80\x80", kR + kR + kR + kR},
                    PrintableCase{"RightToLeftOverride", "photo\xE2\x80\xAEgpj.exe", "photo\\u202egpj.exe"},
                    PrintableCase{"EmbeddingAndPop", "\xE2\x80\xAA" "a\xE2\x80\xAC", "\\u202aa\\u202c"},
                    PrintableCase{"Isolates", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
                    PrintableCase{"LeftToRightMark", "EOS\xE2\x80\x8E" "7D", "EOS\\u200e7D"},
                    PrintableCase{"RightToLeftMark", "\xE2\x80\x8F" "42", "\\u200f42"},
                    PrintableCase{"ArabicLetterMark", "a\xD8\x9C" "b", "a\\u061cb"},
                    PrintableCase{"ArabicLettersStay", "\xD8\xA8\xD8\x9B", "\xD8\xA8\xD8\x9B"},
                    PrintableCase{"DashAndWordJoinerStay", "a\xE2\x80\x94" "b\xE2\x81\xA0", "a\xE2\x80\x94" "b\xE2\x81\xA0"}),
    [](const auto& p) { return std::string(p.param.name); });

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text must end with a line break";
    return out;
}

TEST(PlainPhoto, NamesTheFileThenTheSevenFieldsWithTheWindowsLabelsThenDateAndSource) {
    EXPECT_EQ(linesOf(plainPhotoReport(nikonWithCount())),
              (std::vector<std::string>{"File: photos/DSC_0001.NEF",
                                        "Product Name        : NIKON D850",
                                        "Serial Number        : 3001234",
                                        "Firmware Version   : Ver.1.10",
                                        "Frameticker     : 12345",
                                        "Wear: 6.2% of 200,000 rated (source: maker)",
                                        "Owner Name          : Ada",
                                        "Artist Name            : Ada L.",
                                        "Copyright               : (c) Ada",
                                        "Taken: 2019-03-01T12:34:56",
                                        "Count from: Nikon 0x00a7 ShutterCount"}));
}

TEST(PlainPhoto, NoCountLeavesTheFieldEmptyAndGivesTheNote) {
    const auto lines = linesOf(plainPhotoReport(notAPhoto()));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[4], "Frameticker     : ");  // and no wear line under it
    EXPECT_EQ(lines[8], "Note: This file is not a photo.");
}

TEST(PlainPhoto, TextsFromTheFileCannotReachTheTerminalRaw) {
    PhotoReading r = nikonWithCount();
    r.ownerName = "\x1B]0;owned\x07";
    r.file = "a\nFrameticker     : 1.jpg";
    const std::string text = plainPhotoReport(r);
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_EQ(linesOf(text)[0], "File: a" + kR + "Frameticker     : 1.jpg");
}

struct CountCase {
    const char* name;
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> mechanical;
    const char* field;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class CountField : public testing::TestWithParam<CountCase> {};

TEST_P(CountField, ShowsTheTotalAndTheMechanicalCountApart) {
    PhotoReading r = nikonWithCount();
    r.shutterCount = GetParam().total;
    r.mechanicalShutterCount = GetParam().mechanical;
    EXPECT_EQ(linesOf(plainPhotoReport(r))[4], std::string("Frameticker     : ") + GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CountField,
                         testing::Values(CountCase{"TotalOnly", 12345, std::nullopt, "12345"},
                                         CountCase{"Both", 52000, 48000, "52000 (mechanical shutter 48000)"},
                                         CountCase{"MechanicalOnly", std::nullopt, 48000, "48000 (mechanical shutter)"},
                                         CountCase{"Zero", 0, std::nullopt, "0"},
                                         CountCase{"Large", 4294967296ull, std::nullopt, "4294967296"}),
                         [](const auto& p) { return std::string(p.param.name); });

PhotoReading shot(const char* model, const char* serial, std::optional<std::uint64_t> count,
                  std::optional<std::string> taken) {
    PhotoReading r;
    r.make = "NIKON CORPORATION";
    r.model = model;
    r.serialNumber = serial;
    r.shutterCount = count;
    r.dateTaken = std::move(taken);
    return r;
}

TEST(BodySummary, OneLinePerBodyInOrderOfFirstPhotoWithItsHighestCountAndThatPhotosDate) {
    BodySummary summary;
    summary.add(shot("NIKON D850", "3001234", 120, "2019-03-01T10:00:00"));
    summary.add(notAPhoto());
    summary.add(shot("NIKON Z 6", "6000001", std::nullopt, std::nullopt));
    summary.add(shot("NIKON D850", "3001234", 500, "2019-02-01T10:00:00"));  // higher, though older
    summary.add(shot("NIKON D850", "3009999", 7, std::nullopt));               // another body of the same model
    summary.add(shot("NIKON D850", "3001234", 300, "2019-04-01T10:00:00"));
    summary.add(shot("NIKON D70", "", 1193, "2004-03-30T10:43:46"));
    EXPECT_EQ(linesOf(summary.plain()),
              (std::vector<std::string>{
                  "NIKON D850, serial 3001234: 3 photos read, highest count 500, taken 2019-02-01T10:00:00",
                  "NIKON Z 6, serial 6000001: 1 photo read, no count",
                  "NIKON D850, serial 3009999: 1 photo read, highest count 7, date not recorded",
                  "NIKON D70, no serial number: 1 photo read, highest count 1193, taken 2004-03-30T10:43:46"}));
}

TEST(BodySummary, FilesThatNameNoBodyMakeNoLine) {
    BodySummary summary;
    summary.add(notAPhoto());
    EXPECT_TRUE(summary.empty());
    EXPECT_EQ(summary.plain(), "");
}

// A photo's wear: its make and model name the row, and the mechanical count, where the
// maker keeps one apart, is the one set against a rating of the mechanical shutter.
struct PhotoWearCase {
    const char* name;
    const char* make;
    const char* model;
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> mechanical;
    std::optional<std::uint32_t> actuations;
    std::optional<double> percent;
    const char* sentence;  // "" for none
};

void PrintTo(const PhotoWearCase& c, std::ostream* os) { *os << c.name; }

class PhotoWear : public testing::TestWithParam<PhotoWearCase> {};

TEST_P(PhotoWear, JsonAndPlainSayTheShareOfTheRating) {
    const auto& c = GetParam();
    PhotoReading r = nikonWithCount();
    r.make = c.make;
    r.model = c.model;
    r.shutterCount = c.total;
    r.mechanicalShutterCount = c.mechanical;
    const auto j = nlohmann::json::parse(jsonLine(photoJson(r)));
    if (c.actuations)
        EXPECT_EQ(j["rated_shutter_life"]["actuations"], *c.actuations);
    else
        EXPECT_TRUE(j["rated_shutter_life"].is_null()) << j["rated_shutter_life"];
    if (c.percent)
        EXPECT_EQ(j["wear_percent"], *c.percent);
    else
        EXPECT_TRUE(j["wear_percent"].is_null()) << j["wear_percent"];

    const auto lines = linesOf(plainPhotoReport(r));
    ASSERT_GT(lines.size(), 5u);
    if (*c.sentence)
        EXPECT_EQ(lines[5], c.sentence);
    else
        for (const auto& line : lines) EXPECT_FALSE(line.starts_with("Wear:")) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, PhotoWear,
    testing::Values(
        PhotoWearCase{"Listed", "NIKON CORPORATION", "NIKON D850", 12345, std::nullopt, 200000, 6.2,
                      "Wear: 6.2% of 200,000 rated (source: maker)"},
        PhotoWearCase{"PastTheRating", "NIKON CORPORATION", "NIKON D5", 480000, std::nullopt, 400000, 120.0,
                      "Wear: 120.0% of 400,000 rated (source: maker)"},
        PhotoWearCase{"ZeroCount", "Canon", "Canon EOS 5D Mark III", 0, std::nullopt, 150000, 0.0,
                      "Wear: 0.0% of 150,000 rated (source: press-quoting-maker)"},
        PhotoWearCase{"MechanicalCountApart", "SONY", "ILCE-7M3", 52000, 48000, 200000, 24.0,
                      "Wear: 24.0% of 200,000 rated (source: press-quoting-maker)"},
        PhotoWearCase{"MechanicalOnly", "SONY", "ILCE-7M3", std::nullopt, 2000, 200000, 1.0,
                      "Wear: 1.0% of 200,000 rated (source: press-quoting-maker)"},
        PhotoWearCase{"PaddedPentax", "RICOH IMAGING COMPANY, LTD.  ", "PENTAX K-1          ", 30000, std::nullopt,
                      300000, 10.0, "Wear: 10.0% of 300,000 rated (source: review)"},
        PhotoWearCase{"ListedWithoutCount", "NIKON CORPORATION", "NIKON D850", std::nullopt, std::nullopt, 200000,
                      std::nullopt, ""},
        PhotoWearCase{"NotListed", "PENTAX", "PENTAX K-30", 1000, std::nullopt, std::nullopt, std::nullopt, ""},
        PhotoWearCase{"NearName", "NIKON CORPORATION", "NIKON D8500", 1000, std::nullopt, std::nullopt, std::nullopt,
                      ""},
        PhotoWearCase{"MakeOfAnotherMaker", "Canon", "NIKON D850", 1000, std::nullopt, std::nullopt, std::nullopt, ""}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace frametick::app
