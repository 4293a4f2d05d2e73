#include "photo/AdobeMakerNote.h"

#include <algorithm>
#include <string_view>

#include "photo/makernotes/ByteReader.h"

namespace frametick::photo {
namespace {

using namespace std::string_view_literals;

// The layout, as DNG converters write it and ExifTool's DNG.pm reads it: "Adobe\0",
// then records of a four-letter name, a big-endian size and that many bytes. The
// MakN record holds "II" or "MM", the big-endian original offset, then the maker note.
constexpr std::string_view kSignature = "Adobe\0"sv;
constexpr std::string_view kMakerNoteRecord = "MakN"sv;
constexpr std::size_t kRecordHeader = 8;
constexpr std::size_t kMakerNoteHeader = 6;

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() &&
           std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

}  // namespace

std::optional<PreservedMakerNote> adobeMakerNote(std::span<const std::uint8_t> privateData) {
    if (!startsWith(privateData, 0, kSignature)) return std::nullopt;
    const ByteReader bigEndian(privateData, false);
    std::size_t at = kSignature.size();
    while (at + kRecordHeader <= privateData.size()) {
        const auto size = bigEndian.u32(at + 4);
        const std::size_t data = at + kRecordHeader;
        if (!size || *size > privateData.size() - data) return std::nullopt;
        if (startsWith(privateData, at, kMakerNoteRecord)) {
            if (*size < kMakerNoteHeader) return std::nullopt;
            PreservedMakerNote note;
            if (startsWith(privateData, data, "II"sv))
                note.littleEndian = true;
            else if (startsWith(privateData, data, "MM"sv))
                note.littleEndian = false;
            else
                return std::nullopt;
            note.originalOffset = *bigEndian.u32(data + 2);
            note.bytes = privateData.subspan(data + kMakerNoteHeader, *size - kMakerNoteHeader);
            return note;
        }
        at = data + *size;
    }
    return std::nullopt;
}

}  // namespace frametick::photo
