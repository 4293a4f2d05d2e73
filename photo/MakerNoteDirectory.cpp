#include "photo/MakerNoteDirectory.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "photo/makernotes/ByteReader.h"

namespace frametick::photo {
namespace {

using namespace std::string_view_literals;

// What an entry's value offset counts from.
enum class OffsetBase {
    Tiff,           // the file's TIFF header (Canon, Sony, older Nikon, Pentax "AOC")
    MakerNote,      // the maker note's first byte (Pentax "PENTAX ", as in DNG and Ricoh-made bodies)
    EmbeddedHeader  // a TIFF header inside the maker note (Nikon type 3)
};

constexpr std::size_t kNoByteOrder = static_cast<std::size_t>(-1);

// The maker-note headers we meet, as laid out in ExifTool's MakerNotes.pm and
// exiv2's makernote_int.cpp.
struct Layout {
    std::string_view signature;
    std::size_t directoryStart;  // for EmbeddedHeader: where the embedded TIFF header starts
    OffsetBase base;
    std::size_t byteOrderAt;  // "II" or "MM" here, or kNoByteOrder
    // The header's byte order is the note's, whatever libexiv2 or the file around it says.
    bool headerOrderWins = false;
    // The note is little-endian whatever the file around it is (Fujifilm's).
    bool alwaysLittle = false;
    // directoryStart holds a little-endian pointer to the directory, counted from the
    // note's first byte, rather than the directory itself (Fujifilm's).
    bool directoryPointer = false;
};

constexpr Layout kLayouts[] = {
    {"Nikon\0\x02"sv, 10, OffsetBase::EmbeddedHeader, 10},
    {"Nikon\0\x01"sv, 8, OffsetBase::Tiff, kNoByteOrder},
    {"AOC\0"sv, 6, OffsetBase::Tiff, kNoByteOrder},  // its two bytes after "AOC\0" do not always tell
    {"PENTAX \0"sv, 10, OffsetBase::MakerNote, 8},
    // Ricoh's GR III, GR IIIx and GR IV: Pentax's tags after a header naming the byte order.
    {"RICOH\0II"sv, 8, OffsetBase::MakerNote, 6, true},
    {"RICOH\0MM"sv, 8, OffsetBase::MakerNote, 6, true},
    {"FUJIFILM"sv, 8, OffsetBase::MakerNote, kNoByteOrder, false, true, true},
    {"SONY DSC \0\0\0"sv, 12, OffsetBase::Tiff, kNoByteOrder},
    {"SONY CAM \0\0\0"sv, 12, OffsetBase::Tiff, kNoByteOrder},
};
// No header: the directory starts at once (Canon, the oldest Nikon and some Sony).
constexpr Layout kBare{""sv, 0, OffsetBase::Tiff, kNoByteOrder};

constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kInlineBytes = 4;
constexpr std::uint16_t kTiffMagic = 42;

std::size_t typeSize(std::uint16_t type) {
    switch (type) {
        case 1: case 2: case 6: case 7: return 1;  // byte, ascii, sbyte, undefined
        case 3: case 8: return 2;                  // short, sshort
        case 4: case 9: case 11: case 13: return 4;  // long, slong, float, ifd
        case 5: case 10: case 12: return 8;          // rational, srational, double
        default: return 0;
    }
}

const Layout& layoutOf(std::span<const std::uint8_t> note) {
    for (const Layout& layout : kLayouts) {
        if (note.size() >= layout.signature.size() &&
            std::equal(layout.signature.begin(), layout.signature.end(), note.begin(),
                       [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }))
            return layout;
    }
    return kBare;
}

std::optional<bool> byteOrderAt(std::span<const std::uint8_t> note, std::size_t at) {
    if (at == kNoByteOrder || note.size() < at + 2) return std::nullopt;
    if (note[at] == 'I' && note[at + 1] == 'I') return true;
    if (note[at] == 'M' && note[at + 1] == 'M') return false;
    return std::nullopt;
}

}  // namespace

MakerNoteEntries readMakerNoteEntries(std::span<const std::uint8_t> note, std::uint64_t offsetInTiff,
                                      std::optional<bool> littleEndian) {
    MakerNoteEntries out;
    const Layout& layout = layoutOf(note);
    // A maker note with a TIFF header of its own is in that header's byte order, as
    // ExifTool reads it, whatever the file around it says: tools that copy such a note
    // into a DNG of the other byte order (and record that order beside it) move it
    // whole. Else libexiv2's order, else the one the header names, else Intel's.
    const std::optional<bool> ownOrder = layout.base == OffsetBase::EmbeddedHeader || layout.headerOrderWins
                                             ? byteOrderAt(note, layout.byteOrderAt)
                                             : std::nullopt;
    out.littleEndian = layout.alwaysLittle ? true
                       : ownOrder        ? *ownOrder
                       : littleEndian ? *littleEndian
                                      : byteOrderAt(note, layout.byteOrderAt).value_or(true);
    const ByteReader bytes(note, out.littleEndian);

    std::size_t directory = layout.directoryStart;
    if (layout.directoryPointer) {
        const auto pointer = ByteReader(note, true).u32(layout.directoryStart);
        if (!pointer) {
            out.failure = "The maker note's directory lies outside the maker note.";
            return out;
        }
        directory = *pointer;
    }
    // Where offset 0 lies, counted from the maker note's first byte (may lie before it).
    std::int64_t base = 0;
    switch (layout.base) {
        case OffsetBase::Tiff: base = -static_cast<std::int64_t>(offsetInTiff); break;
        case OffsetBase::MakerNote: base = 0; break;
        case OffsetBase::EmbeddedHeader: {
            const std::size_t header = layout.directoryStart;
            const auto magic = bytes.u16(header + 2);
            const auto first = bytes.u32(header + 4);
            if (!magic || *magic != kTiffMagic || !first) {
                out.failure = "The maker note's own TIFF header is damaged.";
                return out;
            }
            base = static_cast<std::int64_t>(header);
            directory = header + *first;
            break;
        }
    }

    const auto count = bytes.u16(directory);
    if (!count) {
        out.failure = "The maker note's directory lies outside the maker note.";
        return out;
    }
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t entry = directory + 2 + i * kEntrySize;
        const auto tag = bytes.u16(entry);
        const auto type = bytes.u16(entry + 2);
        const auto items = bytes.u32(entry + 4);
        const auto field = bytes.u32(entry + 8);
        if (!tag || !type || !items || !field) break;  // the directory is cut short: keep what came before
        const std::size_t unit = typeSize(*type);
        if (unit == 0) {
            if (i == 0) out.firstEntryInvalid = true;
            continue;
        }
        const std::uint64_t size = static_cast<std::uint64_t>(unit) * *items;
        std::int64_t start = static_cast<std::int64_t>(entry + 8);
        if (size > kInlineBytes) start = base + static_cast<std::int64_t>(*field);
        if (start < 0 || static_cast<std::uint64_t>(start) > note.size() ||
            size > note.size() - static_cast<std::uint64_t>(start)) {
            out.outside.push_back(*tag);
            continue;
        }
        const auto first = note.begin() + static_cast<std::ptrdiff_t>(start);
        std::vector<std::uint8_t> value(first, first + static_cast<std::ptrdiff_t>(size));
        if (std::find(out.ambiguous.begin(), out.ambiguous.end(), *tag) != out.ambiguous.end()) continue;
        const auto [held, added] = out.tags.try_emplace(*tag, std::move(value));
        if (!added && held->second != value) out.ambiguous.push_back(*tag);
    }
    for (const std::uint16_t tag : out.ambiguous) out.tags.erase(tag);
    return out;
}

}  // namespace frametick::photo
