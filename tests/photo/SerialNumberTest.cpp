// The body's serial number as a photo records it. Over the real camera files of exiv2's
// and ExifTool's test sets: the serial ExifTool prints for each file, taken once with
// Debian's ExifTool and kept in exiftool-serials.tsv; and Canon's number at the edges of
// its printed forms.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "photo/PhotoReading.h"
#include "photo/makernotes/BodySerial.h"
#include "tests/photo/MakerNoteBuilder.h"

namespace frametick::photo {
namespace {

namespace fs = std::filesystem;

// Files ExifTool reads a serial from and Frametick does not read at all, and why.
struct NotRead {
    std::string_view file;
    std::string_view why;
};
constexpr std::array kNotRead{
    NotRead{"exiftool/ExifTool.jpg", "the serial is in a JPEG's PictureInfo text segment, which no reader of ours parses"},
    NotRead{"exiftool/Lytro.lfp", "a Lytro light-field file: not a photo format Frametick reads"},
    NotRead{"exiftool/MIE.mie", "ExifTool's own MIE format: not a photo format Frametick reads"},
    NotRead{"exiftool/Motorola.jpg", "the serial is in Motorola's maker note, which libexiv2 does not read"},
    NotRead{"exiftool/Pentax.avi", "a video"},
    NotRead{"exiftool/PhaseOne.iiq", "the serial is in Leaf's maker note, which libexiv2 does not read"},
    NotRead{"exiftool/Red.r3d", "a RED video file"},
    NotRead{"exiftool/XMP2.xmp", "libexiv2's XMP toolkit refuses this packet as malformed XML"},
    NotRead{"exiftool/Sigma.x3f", "Sigma's X3F raw: not a photo format Frametick reads"},
    NotRead{"exiftool/SigmaDP2.x3f", "Sigma's X3F raw: not a photo format Frametick reads"},
};

const NotRead* notRead(std::string_view file) {
    for (const NotRead& n : kNotRead)
        if (n.file == file) return &n;
    return nullptr;
}

struct Expected {
    std::string file;    // "exiv2/..." or "exiftool/..."
    std::string serial;  // empty: ExifTool prints none
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.file; }

std::vector<Expected> expectedSerials() {
    std::vector<Expected> rows;
    std::ifstream in(FRAMETICK_EXIFTOOL_SERIALS);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Expected e;
        std::getline(fields, e.file, '\t');
        std::getline(fields, e.serial, '\t');
        if (e.serial == "-") e.serial.clear();
        rows.push_back(std::move(e));
    }
    return rows;
}

fs::path fixturePath(const std::string& file) {
    const auto slash = file.find('/');
    const std::string corpus = file.substr(0, slash);
    const fs::path folder = corpus == "exiv2" ? fs::path(FRAMETICK_PHOTO_FIXTURES) : fs::path(FRAMETICK_EXIFTOOL_IMAGES);
    return folder / file.substr(slash + 1);
}

// Spaces, letter case and leading zeros aside: ExifTool keeps a Canon D60's zeros
// where a DNG's XMP drops them, and both are the body's number.
std::string comparable(std::string_view serial) {
    std::string out;
    for (char c : serial)
        if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto first = out.find_first_not_of('0');
    return first == std::string::npos ? std::string() : out.substr(first);
}

TEST(ExifToolSerials, TheTableIsThere) {
    // The Windows builds' run has no fixtures to set it against.
    if (std::string_view(FRAMETICK_PHOTO_FIXTURES).empty()) GTEST_SKIP() << "no photo fixtures in this build";
    // Without it every case below would be missing, and nothing would be checked.
    EXPECT_GT(expectedSerials().size(), 200u) << FRAMETICK_EXIFTOOL_SERIALS;
}

class ExifToolSerials : public ::testing::TestWithParam<Expected> {};

TEST_P(ExifToolSerials, SameSerialAsExifTool) {
    const Expected& e = GetParam();
    const fs::path path = fixturePath(e.file);
    if (!fs::exists(path)) GTEST_SKIP() << "fixture missing: run scripts/fetch-photo-fixtures.sh and scripts/fetch-exiftool-fixtures.sh";
    const PhotoReading reading = readPhoto(path.string());
    if (const NotRead* n = notRead(e.file)) {
        EXPECT_EQ(reading.serialNumber, "") << e.file << " is listed as not read (" << n->why << "), but gives a serial";
        return;
    }
    EXPECT_EQ(comparable(reading.serialNumber), comparable(e.serial))
        << e.file << ": ExifTool prints \"" << e.serial << "\", Frametick \"" << reading.serialNumber << "\"";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExifToolSerials, ::testing::ValuesIn(expectedSerials()), [](const auto& param) {
    std::string name = param.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExifToolSerials);

// Canon's maker-note serial (tag 0x000c, a 32-bit number), printed by body.
struct CanonSerialCase {
    const char* name;
    std::string_view model;
    std::uint32_t value;
    std::string_view printed;
};

class CanonSerialForms : public ::testing::TestWithParam<CanonSerialCase> {};

TEST_P(CanonSerialForms, PrintedAsTheBodyPrintsIt) {
    const auto& c = GetParam();
    EXPECT_EQ(canonSerialText(c.value, c.model), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, CanonSerialForms,
    ::testing::Values(
        // The D30: the high half in four hex digits, the low half in five decimal ones.
        CanonSerialCase{"D30", "Canon EOS D30", 0x09311b93, "093107059"},
        CanonSerialCase{"D30HalvesAtTheirLargest", "Canon EOS D30", 0xffffffff, "ffff65535"},
        CanonSerialCase{"D30Zero", "Canon EOS D30", 0, "000000000"},
        // "EOS D300" is not a D30 (ExifTool matches the name as a word).
        CanonSerialCase{"NotTheD30", "Canon EOS D300", 0x09311b93, "0154213267"},
        // The EOS-1D family: six digits at least, more where the number has them.
        CanonSerialCase{"OneD", "Canon EOS-1D", 1234, "001234"},
        CanonSerialCase{"OneDs", "Canon EOS-1Ds", 500292, "500292"},
        CanonSerialCase{"OneDMarkIII", "Canon EOS-1D Mark III", 500292, "500292"},
        CanonSerialCase{"OneDX", "Canon EOS-1D X", 12345678, "12345678"},
        CanonSerialCase{"OneDXLargest", "Canon EOS-1D X", 0xffffffff, "4294967295"},
        // Every other body: ten digits.
        CanonSerialCase{"FiveDMarkII", "Canon EOS 5D Mark II", 210104331, "0210104331"},
        CanonSerialCase{"ThreeHundredD", "Canon EOS 300D DIGITAL", 570004681, "0570004681"},
        CanonSerialCase{"TenDigitsWhole", "Canon EOS 30D", 4294967295u, "4294967295"},
        CanonSerialCase{"Zero", "Canon EOS 20D", 0, "0000000000"}),
    [](const auto& param) { return std::string(param.param.name); });

// The same number through the maker note's own entries (a DNG's moved maker note), in
// either byte order; Nikon's older tag wins over its newer one, as in ExifTool.
TEST(MakerNoteSerial, FromTheEntriesOfAMovedMakerNote) {
    const MakerNote little{"Canon", "Canon EOS 350D DIGITAL", true, {{0x000c, {0x4e, 0x61, 0xbc, 0x00}}}, ""};
    EXPECT_EQ(makerNoteSerial(little, "Canon"), "0012345678");
    const MakerNote big{"Canon", "Canon EOS 350D DIGITAL", false, {{0x000c, {0x00, 0xbc, 0x61, 0x4e}}}, ""};
    EXPECT_EQ(makerNoteSerial(big, "Canon"), "0012345678");
    // Not one 32-bit number: not Canon's serial.
    const MakerNote odd{"Canon", "Canon EOS 350D DIGITAL", true, {{0x000c, {0x4e, 0x61}}}, ""};
    EXPECT_EQ(makerNoteSerial(odd, "Canon"), std::nullopt);
    // Canon's internal serial is another number.
    const MakerNote internal{"Canon", "Canon EOS 6D", true, {{0x0096, {'G', 'D', '0', '5', 0}}}, ""};
    EXPECT_EQ(makerNoteSerial(internal, "Canon"), std::nullopt);

    const MakerNote nikon{"NIKON CORPORATION", "NIKON D70", true,
                          {{0x001d, {'1', '2', '3', 0}}, {0x00a0, {'N', 'o', '=', ' ', '2', '0', '0', '2', '5', '5', '8', '5', 0}}},
                          ""};
    EXPECT_EQ(makerNoteSerial(nikon, "Nikon"), "No= 20025585");
    const MakerNote pentax{"PENTAX", "PENTAX K-30", true, {{0x0229, {'4', '3', '6', '4', '0', '6', '9', 0, 0}}}, ""};
    EXPECT_EQ(makerNoteSerial(pentax, "Pentax"), "4364069");
    EXPECT_EQ(makerNoteSerial(pentax, "Canon"), std::nullopt);
}

// Olympus's and OM System's Equipment directory, under each of their headers: the
// older one counts offsets from the file's TIFF header and uses its byte order.
struct OlympusCase {
    const char* name;
    std::string header;
    std::size_t directoryAt;
    bool little;
    std::uint64_t offsetInTiff;
    std::uint16_t equipmentType;  // 7 (undefined, the E-1's) or 13 (a directory)
};

class OlympusEquipment : public ::testing::TestWithParam<OlympusCase> {};

TEST_P(OlympusEquipment, SerialUnderEachHeader) {
    const auto& c = GetParam();
    NoteBuilder builder;
    builder.little = c.little;
    // The Equipment directory, its serial inline: 0x0100 (a version) first, as bodies write it.
    const Bytes equipment = builder.build("", 0, 0, {{0x0100, 7, Bytes{'0', '1', '0', '0'}}, {0x0101, 2, Bytes{'B', 'J', '7', 0}}});
    const std::int64_t base = c.header.starts_with(std::string("OLYMP\0", 6)) ? static_cast<std::int64_t>(c.offsetInTiff) : 0;
    const Bytes note = builder.build(c.header, c.directoryAt, base, {{0x0207, 2, Bytes{'D', '4', '0', '4', '0', 0}}, {0x2010, c.equipmentType, equipment}});
    EXPECT_EQ(olympusEquipmentSerial(note, c.offsetInTiff, c.little), "BJ7");
    // Cut anywhere short of the serial: nothing, and nothing read past the end.
    for (std::size_t size = 0; size < note.size(); ++size) {
        const auto cut = olympusEquipmentSerial(std::span(note.data(), size), c.offsetInTiff, c.little);
        EXPECT_TRUE(!cut || *cut == "BJ7") << size;
    }
    // Another maker's note, or the wrong place in the file: nothing.
    EXPECT_EQ(olympusEquipmentSerial(Bytes(note.begin() + 1, note.end()), c.offsetInTiff, c.little), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, OlympusEquipment,
    ::testing::Values(OlympusCase{"OlderFromTheTiff", std::string("OLYMP\0\x01\0", 8), 8, true, 1002, 7},
                      OlympusCase{"OlderBigEndian", std::string("OLYMP\0\x02\0", 8), 8, false, 4000, 13},
                      OlympusCase{"Newer", std::string("OLYMPUS\0II\x03\0", 12), 12, true, 1002, 13},
                      OlympusCase{"NewerBigEndian", std::string("OLYMPUS\0MM\x03\0", 12), 12, false, 0, 13},
                      OlympusCase{"OmSystem", std::string("OM SYSTEM\0\0\0II\x04\0", 16), 16, true, 500, 13}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frametick::photo
