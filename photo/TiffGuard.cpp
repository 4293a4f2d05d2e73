#include "photo/TiffGuard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "photo/ReadLimits.h"
#include "photo/TiffTypes.h"

namespace frametick::photo {
namespace {

constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kMakerNote = 0x927c;
constexpr std::uint16_t kDngPrivateData = 0xc634;  // Pentax's maker note in its DNG and PEF files
// libexiv2 prints the whole Make and Model, whatever their type, to choose the maker
// note's layout: a Make of millions of numbers costs seconds before we see it.
constexpr std::array<std::uint16_t, 2> kNamingTexts{0x010f, 0x0110};
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kCountAt = 4;  // within an entry: tag (2), type (2), count (4), value (4)
constexpr std::uint16_t kMaxEntries = 1000;

// The maker-note tags libexiv2 0.27 takes apart into values (its binary arrays, of
// every maker). A long entry of bytes under another tag (a preview image, a maker's
// private block) stays one value in memory, so its length is no threat.
constexpr std::array<std::uint16_t, 26> kTakenApart{
    0x0001, 0x0003, 0x0004, 0x0005, 0x000f, 0x0012, 0x001f, 0x0021, 0x0023, 0x0024, 0x0025, 0x0035, 0x0088,
    0x0091, 0x0093, 0x0097, 0x0098, 0x00a0, 0x00a8, 0x00b0, 0x00b7, 0x00b8, 0x00b9, 0x0114, 0x2010, 0x9402};

bool costly(std::uint16_t tag, std::uint8_t bytesPerValue) {
    // Wider values are held in an array per entry, or one record each: limited either way.
    return bytesPerValue > 1 || std::find(kTakenApart.begin(), kTakenApart.end(), tag) != kTakenApart.end();
}  // more is not a directory, or not in this byte order


struct Reader {
    std::span<std::uint8_t> bytes;
    bool little;

    bool has(std::size_t at, std::size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    std::uint16_t u16(std::size_t at) const {
        return little ? static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8)
                      : static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
    }
    std::uint32_t u32(std::size_t at) const {
        return little ? static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16
                      : static_cast<std::uint32_t>(u16(at)) << 16 | static_cast<std::uint32_t>(u16(at + 2));
    }
    bool directoryAt(std::size_t at) const {
        if (!has(at, 2)) return false;
        const std::uint16_t n = u16(at);
        return n > 0 && n <= kMaxEntries && has(at + 2, std::size_t{n} * kEntryBytes);
    }
};

std::optional<bool> byteOrder(const std::uint8_t* two) {
    if (two[0] == 'I' && two[1] == 'I') return true;
    if (two[0] == 'M' && two[1] == 'M') return false;
    return std::nullopt;
}

std::string hexTag(std::uint16_t tag) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(tag >> shift) & 0xf];
    return text;
}

// Where a maker note's directory starts, after the header its maker puts in front.
struct MakerHeader {
    std::string_view prefix;
    std::size_t directoryAt;
    std::optional<std::size_t> orderAt;  // where the header names its byte order
};
constexpr std::array<MakerHeader, 11> kMakerHeaders{{
    {std::string_view("AOC\0", 4), 6, 4},
    {std::string_view("PENTAX \0", 8), 10, 8},
    {std::string_view("SONY DSC \0\0\0", 12), 12, std::nullopt},
    {std::string_view("SONY CAM \0\0\0", 12), 12, std::nullopt},
    {std::string_view("SONY MOBILE\0", 12), 20, std::nullopt},
    {std::string_view("OLYMPUS\0", 8), 12, 8},
    {std::string_view("OM SYSTEM\0", 10), 16, 12},
    {std::string_view("OLYMP\0", 6), 8, std::nullopt},
    {std::string_view("Panasonic\0\0\0", 12), 12, std::nullopt},
    {std::string_view("LEICA\0", 6), 8, std::nullopt},
    {std::string_view("Apple iOS\0", 10), 14, 12},
}};
constexpr std::string_view kNikonPrefix{"Nikon\0\x02", 7};
constexpr std::size_t kNikonTiffAt = 10;
constexpr std::string_view kFujiPrefix{"FUJIFILM", 8};

bool startsWith(std::span<std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

// Sony's arrays that libexiv2 0.27 takes apart byte by byte into a record each and
// that no reading uses (7,292 records for one 35 KB JPEG: thirty times the cost of
// the rest of the file): 0x2010 and 0x9400-0x94ff, of bytes or UNDEFINED values.
// libexiv2 is shown each under a tag it does not know (kHiddenTagBit set) and a type
// that marks it as hidden and keeps the type it had, so it holds the entry as one
// value; the maker note's bytes our decoders read get both back (restoreHiddenArrays).
// libexiv2 reads a type it does not know as bytes, so the type alone would not do.
constexpr std::uint16_t kHiddenTagBit = 0x4000;
constexpr std::uint16_t kHiddenTypeMark = 0xf000;  // no TIFF type is this high
constexpr std::uint16_t kTypeBits = 0x0fff;
constexpr std::array<std::uint16_t, 2> kHiddenTypes{1, 7};  // BYTE, UNDEFINED
constexpr std::uint16_t kSony2010 = 0x2010;
constexpr std::uint16_t kSony94First = 0x9400;
constexpr std::uint16_t kSony94Last = 0x94ff;
constexpr std::string_view kSonyHeader = "SONY ";

bool hiddenFromLibrary(std::uint16_t tag) { return tag == kSony2010 || (tag >= kSony94First && tag <= kSony94Last); }

void put16(Reader& reader, std::size_t at, std::uint16_t value) {
    reader.bytes[at + (reader.little ? 0 : 1)] = static_cast<std::uint8_t>(value & 0xff);
    reader.bytes[at + (reader.little ? 1 : 0)] = static_cast<std::uint8_t>(value >> 8);
}

bool sonyNote(std::span<std::uint8_t> note) {
    return std::any_of(kMakerHeaders.begin(), kMakerHeaders.end(), [&](const MakerHeader& header) {
        return header.prefix.starts_with(kSonyHeader) && startsWith(note, header.prefix);
    });
}

// The maker note's directory, after its maker's header, in the order it is written.
std::optional<Reader> noteDirectory(std::span<std::uint8_t> note, bool parentLittle, std::size_t& directory) {
    directory = 0;
    std::optional<bool> order;
    if (startsWith(note, kNikonPrefix)) {
        if (note.size() < kNikonTiffAt + 8) return std::nullopt;
        order = byteOrder(&note[kNikonTiffAt]);
        if (!order) return std::nullopt;
        directory = kNikonTiffAt + Reader{note, *order}.u32(kNikonTiffAt + 4);
    } else if (startsWith(note, kFujiPrefix)) {
        if (note.size() < 12) return std::nullopt;
        order = true;
        directory = Reader{note, true}.u32(8);
    } else {
        for (const auto& header : kMakerHeaders) {
            if (!startsWith(note, header.prefix)) continue;
            directory = header.directoryAt;
            if (header.orderAt && note.size() >= *header.orderAt + 2) order = byteOrder(&note[*header.orderAt]);
            break;
        }
    }
    Reader reader{note, order.value_or(parentLittle)};
    if (!reader.directoryAt(directory)) {
        reader.little = !reader.little;  // some bodies write the note in the other order
        if (!reader.directoryAt(directory)) return std::nullopt;
    }
    return reader;
}

// The maker-note tags whose records ExifFields.cpp reads, of any maker: Canon's
// firmware (0x0007), owner (0x0009) and serial (0x000c); Nikon's serials (0x001d,
// 0x00a0); Pentax's (0x0229); Panasonic's firmware and Sigma's serial (0x0002); and
// Olympus' Equipment directory (0x2010), which holds its serial. Kept in every
// maker's note: where another maker uses the number, the entry is only one more.
constexpr std::array<std::uint16_t, 8> kReadFromLibrary{0x0002, 0x0007, 0x0009, 0x000c, 0x001d, 0x00a0, 0x0229, 0x2010};
// libexiv2 reads no directory of more entries (its sanity limit): one left longer
// would be read where today it is not.
constexpr std::uint16_t kLibraryMaxEntries = 256;
constexpr std::size_t kNextPointerBytes = 4;
// The notes one file's reading keeps trimmed (a file may hold its EXIF block more
// than once); past them, notes are shown whole.
constexpr std::size_t kMaxTrimmedNotes = 8;

constexpr std::uint16_t kOlympusEquipment = 0x2010;
constexpr std::uint64_t kLargestOffset = 0xffffffff;

// Where a maker note's offsets count from in the TIFF structure, by its header:
// Nikon's TIFF header inside the note; the note itself for Olympus', OM System's,
// Fujifilm's, Apple's and Pentax's DNG notes; the TIFF header for Canon's, Sony's,
// Panasonic's and the rest, or either where a maker is not known here.
std::vector<std::uint64_t> offsetBases(std::span<const std::uint8_t> note, std::uint64_t noteAt) {
    constexpr std::array<std::string_view, 5> kFromTheNote{
        std::string_view("OLYMPUS\0", 8), std::string_view("OM SYSTEM\0", 10), kFujiPrefix,
        std::string_view("Apple iOS\0", 10), std::string_view("PENTAX \0", 8)};
    constexpr std::array<std::string_view, 7> kFromTheTiff{
        std::string_view("AOC\0", 4), kSonyHeader, std::string_view("Panasonic\0", 10),
        std::string_view("OLYMP\0", 6), std::string_view("LEICA\0", 6), std::string_view("SIGMA\0", 6),
        std::string_view("FOVEON\0", 7)};
    const auto starts = [&](std::string_view prefix) {
        return note.size() >= prefix.size() && std::memcmp(note.data(), prefix.data(), prefix.size()) == 0;
    };
    if (starts(kNikonPrefix)) return {noteAt + kNikonTiffAt};
    if (std::any_of(kFromTheNote.begin(), kFromTheNote.end(), starts)) return {noteAt};
    if (std::any_of(kFromTheTiff.begin(), kFromTheTiff.end(), starts)) return {0};
    return {0, noteAt};
}

// A range of bytes within the TIFF structure.
struct Span {
    std::uint64_t at;
    std::uint64_t size;
    bool overlaps(const Span& other) const { return at < other.at + other.size && other.at < at + size; }
};

// Where an entry's values lie when they are not in the entry itself, counted from
// the entry's base; libexiv2 reads a type it does not know as bytes.
std::optional<Span> outOfLine(const Reader& reader, std::size_t entry) {
    const std::uint64_t width = std::max<std::uint8_t>(tiffTypeBytes(reader.u16(entry + 2)), 1);
    const std::uint64_t size = width * reader.u32(entry + kCountAt);
    if (size <= 4) return std::nullopt;
    return Span{reader.u32(entry + 8), size};
}

// The count libexiv2 reads where it takes the directory in the other byte order.
std::uint16_t swapped(std::uint16_t count) { return static_cast<std::uint16_t>(count >> 8 | (count & 0xff) << 8); }

// Moves the entries libexiv2 is to read to the front of the directory, in their
// order, and ends it after them with the directory's own next pointer: libexiv2
// reads the same entries and the same next directory as before, and no others.
// `noteAt`: where the note lies in the TIFF structure; `values`: where the values of
// the directories around it lie. Left whole wherever the trim could show libexiv2
// anything else: a directory it does not read, a value that lies in the bytes the
// trim rewrites (it would read other bytes there), or one it could read in the other
// byte order (its makers' layouts do not all take the order the guard finds).
void trimMakerNote(std::span<std::uint8_t> note, std::uint64_t noteAt, bool parentLittle, const std::vector<Span>& values,
                   std::vector<TrimmedMakerNote>& trimmed) {
    if (trimmed.size() >= kMaxTrimmedNotes) return;
    std::size_t directory = 0;
    std::optional<Reader> found = noteDirectory(note, parentLittle, directory);
    if (!found) return;
    Reader& reader = *found;
    const std::uint16_t entries = reader.u16(directory);
    const std::size_t first = directory + 2;
    const std::size_t next = first + std::size_t{entries} * kEntryBytes;
    if (entries > kLibraryMaxEntries || swapped(entries) <= kLibraryMaxEntries || !reader.has(next, kNextPointerBytes))
        return;
    const Span rewritten{noteAt + directory, next + kNextPointerBytes - directory};
    for (const Span& value : values)
        if (value.overlaps(rewritten)) return;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = first + i * kEntryBytes;
        // libexiv2 refuses the whole file ("corrupted image metadata") for an entry
        // whose offset, added to where its maker's offsets count from, passes 32 bits:
        // a note with one is shown whole, so that it still does.
        if (const auto value = outOfLine(reader, at); value && value->at + noteAt + kNikonTiffAt > kLargestOffset)
            return;
        if (std::find(kReadFromLibrary.begin(), kReadFromLibrary.end(), reader.u16(at)) != kReadFromLibrary.end())
            kept.push_back(i);
    }
    // At least two entries, so that the count in the other byte order stays past
    // what libexiv2 reads; the first ones left out make up the number.
    for (std::size_t i = 0; i < entries && swapped(static_cast<std::uint16_t>(kept.size())) <= kLibraryMaxEntries; ++i)
        if (std::find(kept.begin(), kept.end(), i) == kept.end()) kept.insert(std::upper_bound(kept.begin(), kept.end(), i), i);
    if (kept.size() >= entries) return;
    // Nor may what the entries read from libexiv2 point to (their values, Olympus'
    // Equipment directory) lie there, counted from where their maker's offsets count.
    constexpr std::uint64_t kPointedAtBytes = 2;  // a directory's count, at least
    for (const std::size_t i : kept) {
        const std::size_t at = first + i * kEntryBytes;
        const std::uint16_t tag = reader.u16(at);
        if (std::find(kReadFromLibrary.begin(), kReadFromLibrary.end(), tag) == kReadFromLibrary.end()) continue;
        std::optional<Span> value = outOfLine(reader, at);
        if (!value && tag == kOlympusEquipment) value = Span{reader.u32(at + 8), kPointedAtBytes};
        if (!value) continue;
        for (const std::uint64_t base : offsetBases(note, noteAt))
            if (Span{base + value->at, value->size}.overlaps(rewritten)) return;
    }
    std::vector<std::uint8_t> whole(note.begin(), note.end());
    for (std::size_t k = 0; k < kept.size(); ++k)
        std::memcpy(&note[first + k * kEntryBytes], &whole[first + kept[k] * kEntryBytes], kEntryBytes);
    put16(reader, directory, static_cast<std::uint16_t>(kept.size()));
    std::memcpy(&note[first + kept.size() * kEntryBytes], &whole[next], kNextPointerBytes);
    trimmed.push_back({{note.begin(), note.end()}, std::move(whole)});
}

void guardMakerNote(std::span<std::uint8_t> note, std::size_t tiffSize, bool parentLittle, std::vector<std::string>& cuts) {
    std::size_t directory = 0;
    std::optional<Reader> found = noteDirectory(note, parentLittle, directory);
    if (!found) return;
    Reader& reader = *found;
    const bool sony = sonyNote(note);
    const std::uint16_t entries = reader.u16(directory);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = directory + 2 + i * kEntryBytes;
        const std::uint16_t type = reader.u16(at + 2);
        if (sony && hiddenFromLibrary(reader.u16(at)) &&
            std::find(kHiddenTypes.begin(), kHiddenTypes.end(), type) != kHiddenTypes.end()) {
            put16(reader, at, static_cast<std::uint16_t>(reader.u16(at) | kHiddenTagBit));
            put16(reader, at + 2, static_cast<std::uint16_t>(kHiddenTypeMark | type));
            continue;
        }
        const std::uint8_t bytesPerValue = tiffTypeBytes(type);
        if (bytesPerValue == 0) continue;  // libexiv2 passes it by
        const std::uint32_t count = reader.u32(at + kCountAt);
        if (!costly(reader.u16(at), bytesPerValue)) continue;
        // Values that cannot lie inside the TIFF structure are passed by by libexiv2.
        if (std::uint64_t{count} * bytesPerValue > tiffSize) continue;
        if (count < kMaxMakerNoteValues && total + count <= kMaxMakerNoteTotalValues) {
            total += count;
            continue;
        }
        std::memset(&note[at + kCountAt], 0, 4);
        cuts.push_back("The maker note's entry " + hexTag(reader.u16(at)) + " holds " + std::to_string(count) +
                       " values, far more than a camera writes, so it was left out.");
    }
}

}  // namespace

void restoreHiddenArrays(std::span<std::uint8_t> note) {
    if (!sonyNote(note)) return;
    // A Sony note's header names no byte order: the hidden entries are found in
    // whichever order reads them as marked.
    for (const bool little : {true, false}) {
        std::size_t directory = 0;
        std::optional<Reader> found = noteDirectory(note, little, directory);
        if (!found) continue;
        Reader& reader = *found;
        const std::uint16_t entries = reader.u16(directory);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = directory + 2 + i * kEntryBytes;
            const std::uint16_t type = reader.u16(at + 2);
            const auto tag = static_cast<std::uint16_t>(reader.u16(at) & ~kHiddenTagBit);
            if ((type & ~kTypeBits) != kHiddenTypeMark || (reader.u16(at) & kHiddenTagBit) == 0 || !hiddenFromLibrary(tag))
                continue;
            put16(reader, at, tag);
            put16(reader, at + 2, static_cast<std::uint16_t>(type & kTypeBits));
        }
    }
}

void restoreTrimmedNote(std::vector<std::uint8_t>& note, const std::vector<TrimmedMakerNote>& trimmed) {
    for (const TrimmedMakerNote& one : trimmed)
        if (one.shown == note) {
            note = one.whole;
            return;
        }
}

std::vector<std::string> guardTiff(std::span<std::uint8_t> tiff, std::vector<TrimmedMakerNote>* trimmed) {
    std::vector<std::string> cuts;
    if (tiff.size() < 8) return cuts;
    const std::optional<bool> order = byteOrder(tiff.data());
    if (!order) return cuts;
    const Reader reader{tiff, *order};
    // The first directory, and the EXIF directory it points to: where libexiv2 looks
    // for a maker note.
    std::array<std::size_t, 2> directories{reader.u32(4), 0};
    struct GuardedNote {
        std::size_t entry;
        std::span<std::uint8_t> bytes;
    };
    std::vector<GuardedNote> notes;
    for (std::size_t d = 0; d < directories.size(); ++d) {
        const std::size_t at = directories[d];
        if (at == 0 || !reader.directoryAt(at)) continue;
        const std::uint16_t entries = reader.u16(at);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t entry = at + 2 + i * kEntryBytes;
            const std::uint16_t tag = reader.u16(entry);
            const std::uint32_t count = reader.u32(entry + kCountAt);
            const std::uint32_t value = reader.u32(entry + 8);
            if (d == 0 && tag == kExifIfdPointer) directories[1] = value;
            // Kept one value longer than a text may be, so the reader still cuts the
            // text and says so.
            if (d == 0 && count > kMaxTextBytes + 1 &&
                std::find(kNamingTexts.begin(), kNamingTexts.end(), tag) != kNamingTexts.end()) {
                const std::uint32_t kept = static_cast<std::uint32_t>(kMaxTextBytes + 1);
                for (std::size_t b = 0; b < 4; ++b)
                    tiff[entry + kCountAt + b] =
                        static_cast<std::uint8_t>(*order ? kept >> (8 * b) : kept >> (8 * (3 - b)));
            }
            const bool note = (d == 1 && tag == kMakerNote) || (d == 0 && tag == kDngPrivateData);
            if (note && count > 4 && reader.has(value, count)) {
                guardMakerNote(tiff.subspan(value, count), tiff.size(), *order, cuts);
                notes.push_back({entry, tiff.subspan(value, count)});
            }
        }
    }
    if (!trimmed) return cuts;
    // Trimmed once the guard is done: where both directories and their values lie,
    // as libexiv2 is to read them.
    std::vector<Span> values;
    for (const std::size_t at : directories) {
        if (at == 0 || !reader.directoryAt(at)) continue;
        const std::uint16_t entries = reader.u16(at);
        values.push_back({at, 2 + std::uint64_t{entries} * kEntryBytes + kNextPointerBytes});
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t entry = at + 2 + i * kEntryBytes;
            const bool note = std::any_of(notes.begin(), notes.end(), [&](const GuardedNote& n) { return n.entry == entry; });
            if (const auto value = outOfLine(reader, entry); value && !note) values.push_back(*value);
        }
    }
    const auto placeOf = [&](const GuardedNote& note) {
        return Span{static_cast<std::uint64_t>(note.bytes.data() - tiff.data()), note.bytes.size()};
    };
    for (const GuardedNote& note : notes) {
        std::vector<Span> around = values;  // and the other notes: a trim must not rewrite them
        for (const GuardedNote& other : notes)
            if (other.entry != note.entry) around.push_back(placeOf(other));
        trimMakerNote(note.bytes, placeOf(note).at, *order, around, *trimmed);
    }
    return cuts;
}

std::vector<std::string> guardExifBlock(std::span<std::uint8_t> block, std::vector<TrimmedMakerNote>* trimmed) {
    // The TIFF header starts the block, or follows "Exif\0\0" (JPEG, PNG, WebP), or
    // a 4-byte offset and "Exif\0\0" (HEIF): libexiv2 takes the first header it meets.
    constexpr std::size_t kLookAhead = 12;
    for (std::size_t at = 0; at <= kLookAhead && at + 8 <= block.size(); ++at) {
        const bool intel = std::memcmp(&block[at], "II*\0", 4) == 0;
        const bool motorola = std::memcmp(&block[at], "MM\0*", 4) == 0;
        if (intel || motorola) return guardTiff(block.subspan(at), trimmed);
    }
    return {};
}

}  // namespace frametick::photo
