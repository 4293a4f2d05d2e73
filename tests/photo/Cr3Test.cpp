// Canon's CR3 files: the metadata boxes found in ISO base media files of every shape
// the walk must survive, and the texts and count of real CR3 files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "photo/BmffMakerNote.h"
#include "photo/PhotoReading.h"

namespace frametick::photo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the path from a CR3 file to its maker note in three stages. Small files built from nested
// boxes go through findCanonMetadataBoxes, which fetches bytes through a callback; bare TIFF
// headers go through makerNoteOfTiff; real files go through the photo reader as a whole. The real
// R6 sample has no count block, so withCameraInfo splices one in and corrects the offsets and box
// sizes that depend on it. Tests on real files are skipped when the fixture is absent.
const Bytes kCanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                          0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

// Writes the highest byte first over bytes already there, so b must reach at least at + width. The
// 64-bit parameter lets one helper serve both 4-byte and 8-byte box sizes.
void putBig(Bytes& b, std::size_t at, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A box with a 32-bit size (or `sizeField` written in its place).
Bytes box(const std::string& type, const Bytes& content, std::optional<std::uint32_t> sizeField = std::nullopt) {
    Bytes b(4);
    // The size counts the 8-byte header too: 20 bytes of content give 28. A given sizeField
    // replaces that number while the content stays as it is, which is how the malformed cases are
    // made.
    putBig(b, 0, sizeField.value_or(static_cast<std::uint32_t>(8 + content.size())), 4);
    b.resize(4 + type.size());
    for (std::size_t i = 0; i < type.size(); ++i) b[4 + i] = static_cast<std::uint8_t>(type[i]);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

// A box with a 64-bit size.
Bytes largeBox(const std::string& type, const Bytes& content) {
    Bytes b(16);
    // A 32-bit size of 1 says that the real size follows the type as 64 bits. The header is then
    // 16 bytes and counts in that size, so 26 bytes of content give 42.
    putBig(b, 0, 1, 4);
    for (std::size_t i = 0; i < type.size() && 4 + i < b.size(); ++i) b[4 + i] = static_cast<std::uint8_t>(type[i]);
    putBig(b, 8, 16 + content.size(), 8);
    b.insert(b.end(), content.begin(), content.end());
    return b;
}

const Bytes kFtyp = box("ftyp", text("crx \0\0\0\1crx isom"));
// The explicit length of 26 keeps the NULs, which would otherwise end the string. The directory
// starts at 8 and holds one entry whose four-byte value "abc" with its NUL sits in the entry
// itself, followed by a next-directory link of 0.
const Bytes kMakerTiff = text(std::string("II*\0\x08\0\0\0\x01\0\x07\0\x02\0\x04\0\0\0abc\0\0\0\0\0", 26));

// The identifier comes before the children, so the first child lies 24 bytes into the box: 8 of
// header and 16 of identifier.
Bytes canonUuid(const Bytes& children) { return box("uuid", cat({kCanonUuid, children})); }

// Serves the walk from memory in the way a file would: a read across the end comes back short, and
// one starting at or past the end comes back empty.
std::optional<CanonMetadataBoxes> find(const Bytes& file) {
    const ReadAt read = [&](std::uint64_t offset, std::size_t size) {
        // Needed before the subtraction below, which is unsigned and would wrap to a huge length
        // for an offset past the end.
        if (offset >= file.size()) return Bytes{};
        const auto start = file.begin() + static_cast<std::ptrdiff_t>(offset);
        return Bytes(start, start + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(size, file.size() - offset)));
    };
    return findCanonMetadataBoxes(file.size(), read);
}

struct BoxCase {
    const char* name;
    Bytes file;
    bool found;
};

class CanonBoxWalk : public ::testing::TestWithParam<BoxCase> {};

TEST_P(CanonBoxWalk, FindsTheMakerNoteBoxOnlyWhereTheFileHoldsOne) {
    const BoxCase& c = GetParam();
    const auto boxes = find(c.file);
    ASSERT_EQ(boxes.has_value(), c.found);
    if (c.found) {
        EXPECT_EQ(boxes->cmt3, kMakerTiff);
    }
}

const Bytes kCmt3 = box("CMT3", kMakerTiff);
// The maker note box is the first child nowhere: mvhd comes before the uuid box and CNCV before
// CMT3, so the walk has to step over siblings at both levels.
const Bytes kCr3 = cat({kFtyp, box("moov", cat({box("mvhd", Bytes(20)), canonUuid(cat({box("CNCV", text("x")), kCmt3}))})),
                       box("mdat", Bytes(32))});

// CutShort removes the 40 bytes of mdat and 10 more, which end inside CMT3. NotAnIsoFile is a
// sound file pushed back by four bytes, so no ftyp box opens it. In SizeBelowItsHeader a size of 4
// would put the next box inside the current header. TooLargeForMetadata is well formed and only
// one content byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Files, CanonBoxWalk,
    ::testing::Values(
        BoxCase{"Cr3", kCr3, true},
        BoxCase{"LargeSizes", cat({kFtyp, largeBox("moov", canonUuid(largeBox("CMT3", kMakerTiff)))}), true},
        // A size of 0 runs to the end of what holds the box.
        BoxCase{"SizeZeroRunsToTheEnd", cat({kFtyp, box("moov", canonUuid(kCmt3), 0)}), true},
        BoxCase{"NotAnIsoFile", cat({text("\xff\xd8\xff\xe1"), kCr3}), false},
        BoxCase{"AnotherUuid", cat({kFtyp, box("moov", box("uuid", cat({Bytes(16, 0x11), kCmt3})))}), false},
        BoxCase{"NoMoov", cat({kFtyp, canonUuid(kCmt3)}), false},
        BoxCase{"CutShort", Bytes(kCr3.begin(), kCr3.end() - 50), false},  // into the maker-note box
        // A box that claims more than its parent holds ends the walk there.
        BoxCase{"ChildPastItsParent", cat({kFtyp, box("moov", canonUuid(box("CMT3", kMakerTiff, 4000)))}), false},
        BoxCase{"SizeBelowItsHeader", cat({kFtyp, box("moov", canonUuid(box("CMT3", kMakerTiff, 4)))}), false},
        BoxCase{"TooLargeForMetadata",
                cat({kFtyp, box("moov", canonUuid(box("CMT3", Bytes(kMaxCanonMetadataBox + 1, 'I'))))}), false}),
    [](const auto& param) { return std::string(param.param.name); });

// An empty directoryAt means the header must be refused; little is then not compared.
struct TiffCase {
    const char* name;
    Bytes tiff;
    std::optional<std::uint64_t> directoryAt;
    bool little;
};

class CanonMakerNoteTiff : public ::testing::TestWithParam<TiffCase> {};

TEST_P(CanonMakerNoteTiff, TheDirectoryWhereTheHeaderPointsAndItsByteOrder) {
    const TiffCase& c = GetParam();
    const auto note = makerNoteOfTiff(c.tiff);
    ASSERT_EQ(note.has_value(), c.directoryAt.has_value());
    if (!note) return;
    EXPECT_EQ(note->offsetInTiff, *c.directoryAt);
    EXPECT_EQ(note->littleEndian, c.little);
    // The directory is handed over with everything behind it, up to the end of the TIFF data: 26 -
    // 8 = 18 bytes for kMakerTiff.
    EXPECT_EQ(note->directory.size(), c.tiff.size() - *c.directoryAt);
}

// Motorola points at 10 instead of the usual 8, so the offset has to be read from the header and
// in its byte order. The refused offsets lie on both sides of the valid range: 0x40 is past the
// end of 10 bytes, and 4 is inside the 8-byte header.
INSTANTIATE_TEST_SUITE_P(
    Headers, CanonMakerNoteTiff,
    ::testing::Values(TiffCase{"Intel", kMakerTiff, 8, true},
                      TiffCase{"Motorola", text(std::string("MM\0*\0\0\0\x0a\0\0\0\0\0\0", 14)), 10, false},
                      TiffCase{"NotTiff", text(std::string("II+\0\x08\0\0\0\0\0", 10)), std::nullopt, true},
                      TiffCase{"DirectoryPastTheEnd", text(std::string("II*\0\x40\0\0\0\0\0", 10)), std::nullopt, true},
                      TiffCase{"DirectoryInTheHeader", text(std::string("II*\0\x04\0\0\0\0\0", 10)), std::nullopt, true},
                      TiffCase{"TooShort", text("II*"), std::nullopt, true}),
    [](const auto& param) { return std::string(param.param.name); });

// ---- Real CR3 files ----

Bytes fileBytes(const std::filesystem::path& path) {
    // Binary mode keeps line-end translation from changing the bytes on platforms that do it.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t big32(const Bytes& b, std::size_t at) {
    // The bytes are widened to unsigned before the shift; as plain int, a first byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
std::uint32_t little(const Bytes& b, std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}
void putLittle(Bytes& b, std::size_t at, std::uint32_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The offset of the first child box of `type` between `start` and `end` (32-bit sizes).
std::size_t childAt(const Bytes& b, std::size_t start, std::size_t end, const std::string& type) {
    // Each step is the size field itself, so the boxes in the range must carry their real 32-bit
    // sizes. The check for 8 bytes keeps the size and type readable at every stop.
    for (std::size_t at = start; at + 8 <= end; at += big32(b, at))
        if (std::string(b.begin() + static_cast<std::ptrdiff_t>(at + 4), b.begin() + static_cast<std::ptrdiff_t>(at + 8)) ==
            type)
            return at;
    // ADD_FAILURE marks the test as failed but does not stop it, so a value still has to be
    // returned.
    ADD_FAILURE() << "no " << type << " box";
    return end;
}

constexpr std::uint16_t kCameraInfoTag = 0x000d;
constexpr std::size_t kCameraInfoSize = 0x1000;
constexpr std::size_t kR6CountOffset = 0x0af1;

// A real R6 CR3 whose maker note was cut down to leave out CameraInfo, given one
// again as the camera writes it: a new directory entry 0x000d in tag order (every
// offset into the data after the directory moves by one entry), its block at the end
// of CMT3 with `count` at the R6's offset, and the sizes of CMT3 and the boxes around
// it grown to match. Nothing else in the file moves but what follows the moov box,
// which the reader finds by walking the top-level boxes.
Bytes withCameraInfo(Bytes file, std::uint32_t count) {
    const std::size_t moov = childAt(file, 0, file.size(), "moov");
    const std::size_t uuid = childAt(file, moov + 8, moov + big32(file, moov), "uuid");
    // The search starts past the 8-byte header and the 16-byte identifier of the uuid box.
    const std::size_t cmt3 = childAt(file, uuid + 24, uuid + big32(file, uuid), "CMT3");
    const std::size_t tiff = cmt3 + 8;
    const std::size_t tiffSize = big32(file, cmt3) - 8;
    // The note is edited as a copy starting at the TIFF header, so the offsets stored in it can be
    // used directly as indexes.
    Bytes note(file.begin() + static_cast<std::ptrdiff_t>(tiff),
               file.begin() + static_cast<std::ptrdiff_t>(tiff + tiffSize));
    const std::size_t dir = little(note, 4, 4);
    const std::size_t entries = little(note, dir, 2);
    constexpr std::size_t kEntry = 12;
    // Bytes per value for each TIFF field type; the types of one byte, such as text and undefined
    // data, fall to the default.
    auto unit = [](std::uint32_t type) -> std::size_t {
        switch (type) {
            case 3: case 8: return 2;
            case 4: case 9: case 11: case 13: return 4;
            case 5: case 10: case 12: return 8;
            default: return 1;
        }
    };
    // Starting at the entry count means the new entry goes last if no tag is greater.
    std::size_t insertAt = entries;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t e = dir + 2 + i * kEntry;
        // The second condition keeps the first greater tag; without it each later entry would move
        // the place further down and break the tag order.
        if (little(note, e, 2) > kCameraInfoTag && insertAt == entries) insertAt = i;
        // A value of up to four bytes sits in the entry itself and must stay untouched. Three
        // 16-bit values take 6 bytes, so that field holds an offset, and 0x200 becomes 0x20c.
        if (unit(little(note, e + 2, 2)) * little(note, e + 4, 4) > 4)
            putLittle(note, e + 8, little(note, e + 8, 4) + kEntry, 4);
    }
    const std::size_t next = dir + 2 + entries * kEntry;
    // The link to the next directory is an offset too and moves with the data, but 0 means there
    // is none and has to stay 0.
    if (little(note, next, 4) != 0) putLittle(note, next, little(note, next, 4) + kEntry, 4);
    Bytes entry(kEntry);
    putLittle(entry, 0, kCameraInfoTag, 2);
    putLittle(entry, 2, 7, 2);  // undefined bytes
    putLittle(entry, 4, kCameraInfoSize, 4);
    // The note has not grown yet, so the coming entry is added to its size: in a note of 1000
    // bytes the block will start at 1012, which is where the append below puts it.
    putLittle(entry, 8, static_cast<std::uint32_t>(note.size() + kEntry), 4);
    putLittle(note, dir, static_cast<std::uint32_t>(entries + 1), 2);
    // Comes after the edits above, which use positions from before the insertion.
    note.insert(note.begin() + static_cast<std::ptrdiff_t>(dir + 2 + insertAt * kEntry), entry.begin(), entry.end());
    Bytes block(kCameraInfoSize, 0);
    putLittle(block, kR6CountOffset, count, 4);
    note.insert(note.end(), block.begin(), block.end());

    // One entry and the block: 12 + 4096 = 4108 bytes.
    const std::size_t grown = note.size() - tiffSize;
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(tiff), file.begin() + static_cast<std::ptrdiff_t>(tiff + tiffSize));
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(tiff), note.begin(), note.end());
    // The three boxes are nested, so each grows by the same amount. Their positions still hold
    // after the splice because all three headers lie before the replaced bytes.
    for (const std::size_t at : {moov, uuid, cmt3}) putBig(file, at, big32(file, at) + grown, 4);
    return file;
}

// An empty path stands for a missing file, which is what REQUIRE_FIXTURE tests for.
std::filesystem::path fixture(const char* folder, const char* name) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    return std::filesystem::is_regular_file(path) ? path : std::filesystem::path{};
}

// A macro because GTEST_SKIP returns from the function it stands in, which must be the test body.
// The fetch argument has to be a string literal, as it is joined to the message at compile time.
#define REQUIRE_FIXTURE(path, fetch)                     \
    if ((path).empty()) {                                \
        GTEST_SKIP() << "fixture missing: run " fetch; \
    }

TEST(CanonCr3, TheR6FileGivesItsTextsAndSaysItsMakerNoteLacksTheCountsBlock) {
    const auto path = fixture(FRAMETICK_PHOTO_FIXTURES, "Canon-R6-pruned.CR3");
    REQUIRE_FIXTURE(path, "scripts/fetch-photo-fixtures.sh");
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_EQ(reading.make, "Canon");
    EXPECT_EQ(reading.model, "Canon EOS R6");
    EXPECT_EQ(reading.serialNumber, "093022004357");
    EXPECT_EQ(reading.firmwareVersion, "1.3.1");
    EXPECT_FALSE(reading.shutterCount);
    // Found, and read: the pruned file left CameraInfo out.
    EXPECT_EQ(reading.note, "The Canon maker note lacks the block 0x000d this model keeps its count in (a program "
                            "that rewrote the file may have left it out).");
}

TEST(CanonCr3, AnR6FileWithItsCameraInfoGivesTheCount) {
    const auto path = fixture(FRAMETICK_PHOTO_FIXTURES, "Canon-R6-pruned.CR3");
    REQUIRE_FIXTURE(path, "scripts/fetch-photo-fixtures.sh");
    // The changed file stays in memory and goes through readPhotoData, so the fixture on disk is
    // left as it was.
    const Bytes file = withCameraInfo(fileBytes(path), 48213);
    const PhotoReading reading = readPhotoData(file.data(), file.size(), "R6-with-camera-info.CR3");
    EXPECT_EQ(reading.model, "Canon EOS R6");
    EXPECT_EQ(reading.serialNumber, "093022004357");
    ASSERT_TRUE(reading.shutterCount) << reading.note;
    // The R6 stores the count as it is, so the number written into the block comes back unchanged,
    // with nothing added.
    EXPECT_EQ(*reading.shutterCount, 48213u);
    EXPECT_EQ(reading.countSource, "Canon 0x000d CameraInfo ShutterCount");
}

// ExifTool's sample replaces the preview with a few bytes but keeps the preview box's
// size, so libexiv2 refuses the whole file; Canon's metadata boxes are sound.
TEST(CanonCr3, TheM50SampleThatLibexiv2RefusesIsReadFromCanonsBoxes) {
    const auto path = fixture(FRAMETICK_EXIFTOOL_IMAGES, "CanonRaw.cr3");
    REQUIRE_FIXTURE(path, "scripts/fetch-exiftool-fixtures.sh");
    const PhotoReading reading = readPhoto(path.string());
    EXPECT_EQ(reading.make, "Canon");
    EXPECT_EQ(reading.model, "Canon EOS M50");
    EXPECT_EQ(reading.serialNumber, "613040000565");
    EXPECT_FALSE(reading.shutterCount);
    // A different answer from the pruned R6 file: there the model has a known place and the block
    // is absent, here the model has no place for a count at all.
    EXPECT_EQ(reading.note, "The Canon maker note of this model holds no shutter count.");
}

}  // namespace
}  // namespace frametick::photo
