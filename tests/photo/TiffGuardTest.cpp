// Sony's arrays hidden from libexiv2 (0x2010, 0x94xx of bytes or UNDEFINED values)
// while it parses a TIFF structure, and maker notes trimmed to the entries read from
// it, each given back exactly in the maker note our decoders read; what is not
// Sony's, or not such an array, or cannot be trimmed unseen, is left as it is.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "photo/TiffGuard.h"

namespace frametick::photo {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;  // values of 1 byte each; more than 4 lie after the directory
    std::string text = {};  // the values, else bytes of `fill`
};

class Writer {
public:
    explicit Writer(bool little) : little_(little) {}
    void u16(Bytes& b, std::uint16_t v) const {
        for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * (little_ ? i : 1 - i))));
    }
    void u32(Bytes& b, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * (little_ ? i : 3 - i))));
    }
    // A directory at `base` within its TIFF, its values after it, filled with `fill`.
    Bytes directory(const std::vector<Entry>& entries, std::uint32_t base, std::uint8_t fill = 0x5a) const {
        Bytes b, values;
        u16(b, static_cast<std::uint16_t>(entries.size()));
        const std::uint32_t valuesAt = base + 2 + static_cast<std::uint32_t>(entries.size()) * 12 + 4;
        for (const Entry& e : entries) {
            u16(b, e.tag);
            u16(b, e.type);
            u32(b, e.count);
            if (e.count <= 4) {
                u32(b, 0);
            } else {
                u32(b, valuesAt + static_cast<std::uint32_t>(values.size()));
                if (e.text.empty()) values.insert(values.end(), e.count, fill);
                else values.insert(values.end(), e.text.begin(), e.text.end());
            }
        }
        u32(b, 0);
        b.insert(b.end(), values.begin(), values.end());
        return b;
    }

private:
    bool little_;
};

// A TIFF of Make SONY whose EXIF directory holds a maker note of `header` and then
// `entries` (libexiv2 takes the note for Sony's by the Make). `noteAt` is set to where
// the note starts.
Bytes tiffWithNote(bool little, const std::string& header, const std::vector<Entry>& entries, std::size_t& noteAt) {
    const Writer w(little);
    Bytes tiff(little ? Bytes{'I', 'I', 42, 0} : Bytes{'M', 'M', 0, 42});
    w.u32(tiff, 8);
    // The EXIF directory's offset is set below, once the values before it are placed.
    const Bytes ifd0 = w.directory({{0x010f, 2, 8, std::string("SONY\0\0\0\0", 8)}, {0x8769, 4, 1}}, 8);
    const auto exifAt = static_cast<std::uint32_t>(8 + ifd0.size());
    tiff.insert(tiff.end(), ifd0.begin(), ifd0.end());
    Bytes pointer;
    w.u32(pointer, exifAt);
    std::copy(pointer.begin(), pointer.end(), tiff.begin() + 8 + 2 + 12 + 8);

    const auto notePlace = static_cast<std::uint32_t>(exifAt + 2 + 12 + 4);
    Bytes note(header.begin(), header.end());
    const Bytes noteDirectory = w.directory(entries, notePlace + static_cast<std::uint32_t>(header.size()));
    note.insert(note.end(), noteDirectory.begin(), noteDirectory.end());
    Bytes exif;
    w.u16(exif, 1);
    w.u16(exif, 0x927c);
    w.u16(exif, 7);
    w.u32(exif, static_cast<std::uint32_t>(note.size()));
    w.u32(exif, notePlace);
    w.u32(exif, 0);
    tiff.insert(tiff.end(), exif.begin(), exif.end());
    noteAt = tiff.size();
    tiff.insert(tiff.end(), note.begin(), note.end());
    return tiff;
}

const std::string kSony("SONY DSC \0\0\0", 12);
const std::string kOlympus("OLYMPUS\0II\3\0", 12);
const std::vector<Entry> kSonyArrays{
    {0x0020, 7, 8}, {0x2010, 7, 600}, {0x9050, 7, 200}, {0x9400, 7, 40}, {0x9402, 1, 300}, {0x9404, 3, 30}};

std::uint16_t tagAt(const Bytes& tiff, std::size_t directory, std::size_t entry, bool little) {
    const std::size_t at = directory + 2 + entry * 12;
    return little ? static_cast<std::uint16_t>(tiff[at] | tiff[at + 1] << 8)
                  : static_cast<std::uint16_t>(tiff[at] << 8 | tiff[at + 1]);
}

long parsedEntries(const Bytes& tiff) {
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
    return exif.count();
}

TEST(TiffGuard, HidesSonysArraysFromLibexiv2AndGivesThemBackExactly) {
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        std::size_t noteAt = 0;
        const Bytes original = tiffWithNote(little, kSony, kSonyArrays, noteAt);
        Bytes guarded = original;
        EXPECT_TRUE(guardTiff(guarded).empty());  // nothing cut: only hidden
        const std::size_t directory = noteAt + kSony.size();
        // Only the arrays of bytes and UNDEFINED values under 0x2010 and 0x94xx.
        const std::vector<bool> hidden{false, true, false, true, true, false};
        for (std::size_t i = 0; i < kSonyArrays.size(); ++i)
            EXPECT_EQ(tagAt(guarded, directory, i, little) != kSonyArrays[i].tag, hidden[i]) << "entry " << i;
        // libexiv2 takes 0x2010 and 0x94xx apart into records (310 here); hidden, each is one.
        EXPECT_LT(parsedEntries(guarded) * 10, parsedEntries(original));

        Bytes note(guarded.begin() + static_cast<long>(noteAt), guarded.end());
        restoreHiddenArrays(note);
        EXPECT_EQ(note, Bytes(original.begin() + static_cast<long>(noteAt), original.end()));
    }
}

TEST(TiffGuard, LeavesOtherMakersNotesAndPlainNotesAlone) {
    std::size_t noteAt = 0;
    const Bytes olympus = tiffWithNote(true, kOlympus, kSonyArrays, noteAt);
    Bytes guarded = olympus;
    guardTiff(guarded);
    EXPECT_EQ(guarded, olympus);

    // A note that reads as Sony's is given back as it is when nothing was hidden.
    Bytes plain = tiffWithNote(true, kSony, {{0x2010, 3, 10}, {0x9050, 7, 20}}, noteAt);
    Bytes note(plain.begin() + static_cast<long>(noteAt), plain.end());
    const Bytes before = note;
    restoreHiddenArrays(note);
    EXPECT_EQ(note, before);
}


// The maker-note records libexiv2 makes of `tiff`, in order: tag and key.
std::vector<std::pair<std::uint16_t, std::string>> makerRecords(const Bytes& tiff) {
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
    std::vector<std::pair<std::uint16_t, std::string>> records;
    for (const Exiv2::Exifdatum& datum : exif)
        if (Exiv2::ExifTags::isMakerGroup(datum.groupName()) && datum.groupName() != "MakerNote")  // not its place
            records.emplace_back(datum.tag(), datum.key());
    return records;
}

TEST(TiffGuard, TrimsMakerNotesToTheEntriesReadFromLibexiv2AndGivesThemBackExactly) {
    // Entries no reading takes from libexiv2 around the ones it does (0x0229, Pentax's
    // serial, and 0x000c, Canon's: both kept in any maker's note), a tag written twice.
    const std::vector<Entry> kEntries{{0x0001, 7, 40}, {0x0229, 2, 8, std::string("1234567\0", 8)},
                                      {0x0005, 4, 1},  {0x000c, 4, 1},
                                      {0x0229, 2, 8, std::string("7654321\0", 8)}, {0x0200, 7, 20}};
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        const std::string header = std::string("AOC\0", 4) + (little ? "II" : "MM");
        std::size_t noteAt = 0;
        Bytes original = tiffWithNote(little, header, kEntries, noteAt);
        constexpr std::size_t kMakeAt = 8 + 2 + 2 * 12 + 4;  // the first value after IFD0
        std::copy_n("PENTAX\0", 7, original.begin() + kMakeAt);  // libexiv2 takes the note for Pentax's
        Bytes guarded = original;
        std::vector<TrimmedMakerNote> trimmed;
        EXPECT_TRUE(guardTiff(guarded, &trimmed).empty());
        ASSERT_EQ(trimmed.size(), 1u);
        const Bytes note(original.begin() + static_cast<long>(noteAt), original.end());
        EXPECT_EQ(trimmed[0].whole, note);
        EXPECT_EQ(trimmed[0].shown, Bytes(guarded.begin() + static_cast<long>(noteAt), guarded.end()));
        // libexiv2 reads the kept entries in their order, and nothing else of the note.
        const auto records = makerRecords(guarded);
        std::vector<std::pair<std::uint16_t, std::string>> wanted;
        for (const auto& record : makerRecords(original))
            if (record.first == 0x0229 || record.first == 0x000c) wanted.push_back(record);
        EXPECT_EQ(records, wanted);
        EXPECT_EQ(records.size(), 3u);
        EXPECT_GE(makerRecords(original).size(), kEntries.size());

        Bytes copied = trimmed[0].shown;
        restoreTrimmedNote(copied, trimmed);
        EXPECT_EQ(copied, note);
        Bytes other = note;  // a note that was not trimmed is left as it is
        restoreTrimmedNote(other, trimmed);
        EXPECT_EQ(other, note);
    }
}

TEST(TiffGuard, LeavesNotesWholeWhereTrimmingWouldChangeWhatLibexiv2Reads) {
    std::size_t noteAt = 0;
    // More entries than libexiv2 reads of a directory: trimmed, it would read them.
    std::vector<Entry> many(300, Entry{0x0005, 4, 1});
    many[7] = {0x000c, 4, 1};
    const Bytes crowded = tiffWithNote(true, kOlympus, many, noteAt);
    // A directory whose next pointer lies past the note's bytes.
    Bytes cut = tiffWithNote(true, kOlympus, {{0x0005, 4, 1}, {0x000c, 4, 1}}, noteAt);
    const std::size_t countAt = noteAt - (2 + 12 + 4) + 2 + 4;  // the EXIF directory's one entry's count
    cut[countAt] = static_cast<std::uint8_t>(kOlympus.size() + 2 + 2 * 12);
    const std::vector<Entry> onlyRead{{0x0002, 4, 1}, {0x2010, 4, 1}};  // nothing to leave out
    const Bytes plain = tiffWithNote(true, kOlympus, onlyRead, noteAt);
    // 256 entries: in the other byte order, a directory of one entry libexiv2 reads.
    std::vector<Entry> full(256, Entry{0x0005, 4, 1});
    full[3] = {0x000c, 4, 1};
    const Bytes either = tiffWithNote(true, kOlympus, full, noteAt);
    // The Make's value in the bytes a trim rewrites: libexiv2 would read it changed.
    Bytes overlapped = tiffWithNote(true, kOlympus, {{0x0005, 4, 1}, {0x0006, 4, 1}, {0x000c, 4, 1}}, noteAt);
    constexpr std::size_t kMakeValueAt = 8 + 2 + 8;  // IFD0's first entry's value
    const auto inDirectory = static_cast<std::uint32_t>(noteAt + kOlympus.size() + 2);
    for (std::size_t b = 0; b < 4; ++b) overlapped[kMakeValueAt + b] = static_cast<std::uint8_t>(inDirectory >> (8 * b));
    // An entry whose offset passes 32 bits from where the note's offsets count: for
    // it libexiv2 refuses the whole file, and must go on doing so.
    Bytes farOff = tiffWithNote(true, kOlympus, {{0x0005, 4, 1}, {0x0006, 7, 8}, {0x000c, 4, 1}}, noteAt);
    const std::size_t farValueAt = noteAt + kOlympus.size() + 2 + 12 + 8;
    for (std::size_t b = 0; b < 4; ++b) farOff[farValueAt + b] = 0xff;  // 0xffffffff
    for (const Bytes* tiff : std::vector<const Bytes*>{&crowded, &cut, &plain, &either, &overlapped, &farOff}) {
        Bytes guarded = *tiff;
        std::vector<TrimmedMakerNote> trimmed;
        guardTiff(guarded, &trimmed);
        EXPECT_TRUE(trimmed.empty());
        EXPECT_EQ(guarded, *tiff);
    }
    // Without a place to keep what it leaves out, the guard trims nothing.
    Bytes untouched = tiffWithNote(true, kOlympus, {{0x0005, 4, 1}, {0x000c, 4, 1}}, noteAt);
    const Bytes before = untouched;
    guardTiff(untouched);
    EXPECT_EQ(untouched, before);
}

// A note of which libexiv2 is to read nothing keeps its first two entries: a count of
// two (or more) read in the other byte order is past what libexiv2 reads, as the
// whole directory's was, so a layout that takes the other order reads none either way.
TEST(TiffGuard, KeepsTwoEntriesSoTheOtherByteOrderReadsNoneAsBefore) {
    std::size_t noteAt = 0;
    const std::vector<Entry> kSonyEntries{{0x0102, 4, 1}, {0x0104, 4, 1}, {0x0105, 4, 1}, {0xb020, 4, 1}};
    Bytes guarded = tiffWithNote(true, kSony, kSonyEntries, noteAt);
    std::vector<TrimmedMakerNote> trimmed;
    guardTiff(guarded, &trimmed);
    ASSERT_EQ(trimmed.size(), 1u);
    const std::size_t directory = noteAt + kSony.size();
    EXPECT_EQ(guarded[directory] | guarded[directory + 1] << 8, 2);
    EXPECT_EQ(tagAt(guarded, directory, 0, true), 0x0102);
    EXPECT_EQ(tagAt(guarded, directory, 1, true), 0x0104);
}

}  // namespace
}  // namespace frametick::photo
