/*
 * Turns a maker note into the body's serial text by two separate routes. makerNoteSerial works on
 * entries already split by tag and formats each as its table row says. olympusEquipmentSerial
 * starts from raw bytes: it matches a header, takes the byte order and offset base from it, then
 * follows one directory entry to a second directory and the text there. Both clean texts with
 * textOf and give nothing rather than an empty string.
 */
#include "photo/makernotes/BodySerial.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

#include "photo/makernotes/ByteReader.h"

namespace frametick::photo {
namespace {

// Row order matters: makerNoteSerial lets a later row overwrite an earlier one, so Nikon's 0x00a0
// has to stay below 0x001d.
constexpr std::array kSerialTags{
    SerialTag{"Canon", 0x000c, SerialForm::CanonNumber},
    SerialTag{"Nikon", 0x001d, SerialForm::Text},  // the newer bodies'
    SerialTag{"Nikon", 0x00a0, SerialForm::Text},  // the older bodies' ("No= 20025585")
    SerialTag{"Pentax", 0x0229, SerialForm::Text},
};

// Olympus's maker-note headers (as ExifTool's MakerNotes.pm lays them out): the older
// one uses the file's byte order and counts offsets from the TIFF header; the newer
// ones name their byte order and count offsets from the maker note's start.
struct OlympusHeader {
    std::string_view signature;
    std::size_t size;              // where the directory starts
    // Zero can mean "none" because the signature occupies the start of the note.
    std::size_t byteOrderAt;       // where "II" or "MM" is; 0 for the file's
    // When true, the note's own position is subtracted from an offset before it indexes into the
    // note.
    bool offsetsFromTiff;
};
constexpr std::array kOlympusHeaders{
    OlympusHeader{std::string_view("OLYMPUS\0", 8), 12, 8, false},
    OlympusHeader{std::string_view("OM SYSTEM\0\0\0", 12), 16, 12, false},
    OlympusHeader{std::string_view("OLYMP\0", 6), 8, 0, true},
};
constexpr std::uint16_t kOlympusEquipment = 0x2010;
constexpr std::uint16_t kOlympusSerial = 0x0101;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kInlineBytes = 4;

struct Entry {
    std::uint16_t type;
    std::uint32_t count;
    std::size_t valueAt;  // where the value field is
};

// The entry `tag` of the directory at `at`; nothing when it or the directory is not there.
std::optional<Entry> findEntry(const ByteReader& bytes, std::size_t at, std::uint16_t tag) {
    const auto count = bytes.u16(at);
    if (!count) return std::nullopt;
    // Entries are compared one by one, with no assumption that tags are sorted. A directory cut
    // off midway ends the search, yet entries before the cut can still be found.
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t entry = at + 2 + i * kEntrySize;
        const auto entryTag = bytes.u16(entry);
        const auto type = bytes.u16(entry + 2);
        const auto values = bytes.u32(entry + 4);
        if (!entryTag || !type || !values) return std::nullopt;
        if (*entryTag == tag) return Entry{*type, *values, entry + 8};
    }
    return std::nullopt;
}

// ExifTool tells the bodies apart by these names in EXIF's Model.
constexpr std::string_view kCanonD30 = "EOS D30";
constexpr std::string_view kCanonOneD = "EOS-1D";

// Only the end of the word is checked: "EOS D30" is found in "Canon EOS D30" but not in "EOS
// D300", where a digit carries the word on. After such a miss the search resumes one character
// later.
bool containsWord(std::string_view text, std::string_view word) {
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const auto end = at + word.size();
        const bool wordEnds = end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_');
        if (wordEnds) return true;
    }
    return false;
}

std::string textOf(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // A zero byte ends the text and control characters before it are dropped; bytes from 0x80 up
    // stay, so non-ASCII text passes through unchanged.
    for (std::uint8_t b : bytes) {
        if (b == 0) break;
        if (b >= 0x20 && b != 0x7f) text += static_cast<char>(b);
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// For 0x01233039 the D30 form gives "0123" and 12345, so "012312345". A value of 12345 gives
// "012345" on an EOS-1D and "0000012345" elsewhere. The widths are minimums, so larger numbers
// print in full.
std::string canonSerialText(std::uint32_t value, std::string_view model) {
    char text[16];
    if (containsWord(model, kCanonD30))
        std::snprintf(text, sizeof text, "%04x%05u", value >> 16, value & 0xffffu);
    else if (model.find(kCanonOneD) != std::string_view::npos)
        std::snprintf(text, sizeof text, "%06u", value);
    else
        std::snprintf(text, sizeof text, "%010u", value);
    return text;
}

std::optional<std::string> olympusEquipmentSerial(std::span<const std::uint8_t> note, std::uint64_t offsetInTiff,
                                                  bool tiffLittleEndian) {
    const auto header = std::find_if(kOlympusHeaders.begin(), kOlympusHeaders.end(), [&](const OlympusHeader& h) {
        // The size test comes first: it keeps the comparison inside the note and guarantees that
        // the two byte-order bytes read below exist.
        return note.size() >= h.size && std::equal(h.signature.begin(), h.signature.end(), note.begin(),
                                                   [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
    });
    if (header == kOlympusHeaders.end()) return std::nullopt;
    bool little = tiffLittleEndian;
    if (header->byteOrderAt != 0) {
        const char first = static_cast<char>(note[header->byteOrderAt]);
        const char second = static_cast<char>(note[header->byteOrderAt + 1]);
        if (first != second || (first != 'I' && first != 'M')) return std::nullopt;
        little = first == 'I';
    }
    const ByteReader bytes(note, little);
    // An offset as the header counts it, as a place in `note`.
    const auto place = [&](std::uint32_t offset) -> std::optional<std::size_t> {
        // With a note at 1000 in the TIFF structure, an older header's offset 1500 becomes place
        // 500. An offset below the base is refused before the subtraction could wrap.
        const std::uint64_t base = header->offsetsFromTiff ? offsetInTiff : 0;
        if (offset < base || offset - base >= note.size()) return std::nullopt;
        return static_cast<std::size_t>(offset - base);
    };
    const auto equipment = findEntry(bytes, header->size, kOlympusEquipment);
    if (!equipment) return std::nullopt;
    // The value field is taken as an offset whatever type the entry declares, so a directory typed
    // "undefined" is followed too.
    const auto directory = bytes.u32(equipment->valueAt);
    const auto directoryAt = directory ? place(*directory) : std::nullopt;
    if (!directoryAt) return std::nullopt;
    const auto serial = findEntry(bytes, *directoryAt, kOlympusSerial);
    if (!serial || serial->type != kTypeAscii || serial->count == 0 || serial->count > note.size()) return std::nullopt;
    std::optional<std::size_t> valueAt = serial->valueAt;
    // Text of up to four bytes sits in the value field itself; for longer text that field holds an
    // offset.
    if (serial->count > kInlineBytes) {
        const auto offset = bytes.u32(serial->valueAt);
        valueAt = offset ? place(*offset) : std::nullopt;
    }
    if (!valueAt || *valueAt + serial->count > note.size()) return std::nullopt;
    const auto begin = note.begin() + static_cast<std::ptrdiff_t>(*valueAt);
    std::string text = textOf(std::vector<std::uint8_t>(begin, begin + serial->count));
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> makerNoteSerial(const MakerNote& note, std::string_view maker) {
    std::optional<std::string> serial;
    for (const SerialTag& tag : kSerialTags) {
        if (tag.maker != maker) continue;
        const auto* bytes = note.find(tag.tag);
        if (!bytes) continue;
        std::string text;
        if (tag.form == SerialForm::CanonNumber) {
            // One 32-bit number; anything else is not Canon's serial.
            const auto value = bytes->size() == 4 ? ByteReader(*bytes, note.littleEndian).u32(0) : std::nullopt;
            if (value) text = canonSerialText(*value, note.model);
        } else {
            text = textOf(*bytes);
        }
        // An empty text leaves an earlier tag's serial standing, so a blank later entry cannot
        // erase it.
        if (!text.empty()) serial = std::move(text);
    }
    return serial;
}

}  // namespace frametick::photo
