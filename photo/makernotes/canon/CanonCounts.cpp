// Canon bodies that keep a count in their photos: the EOS-1D series, the EOS R
// bodies and the PowerShot whose camera-info layout is documented. Other Canon maker
// notes hold none that is documented.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/canon/CanonModels.h"

namespace frametick::photo {
namespace {

constexpr std::uint16_t kFirmwareTag = 0x0007;  // "Firmware Version 1.6.0"
// Compared with the number as stored, before toCount changes it, and only for places that set
// `placeholders`.
constexpr std::uint32_t kPlaceholders[] = {0, 0xffff, 0xffffffff};

std::string hexTag(std::uint16_t tag) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(tag >> shift) & 0xf];
    return text;
}

// Cuts only the end, so spaces or NULs that pad the EXIF model play no part in the table lookup.
std::string_view trimmed(std::string_view text) {
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Swapping halves turns 0x00010002 into 0x00020001, which is 131073. PlusOne widens to 64 bits
// before adding, so 0xffffffff becomes 4294967296 instead of wrapping to 0.
std::uint64_t toCount(std::uint32_t stored, canon::CountForm form) {
    switch (form) {
        case canon::CountForm::HalvesSwapped: return (stored >> 16) | (stored << 16);
        case canon::CountForm::PlusOne: return std::uint64_t{stored} + 1;
        case canon::CountForm::AsStored: break;
    }
    return stored;
}

// The first "digits.digits.digits" in the firmware text, as ExifTool takes it.
std::string firmwareVersion(const MakerNote& note) {
    const auto* tag = note.find(kFirmwareTag);
    if (tag == nullptr) return {};
    const std::string text(tag->begin(), std::find(tag->begin(), tag->end(), 0));
    auto digitsAt = [&](std::size_t at) {
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        return end;
    };
    // Tries each position as the start of three digit runs, the first two followed by a dot. In
    // "Firmware Version 1.6.0" the match starts at 17 and ends at 22, giving "1.6.0"; text after
    // the third run is ignored.
    for (std::size_t start = 0; start < text.size(); ++start) {
        std::size_t at = start;
        bool ok = true;
        for (int part = 0; part < 3 && ok; ++part) {
            const std::size_t end = digitsAt(at);
            ok = end > at && (part == 2 || (end < text.size() && text[end] == '.'));
            at = part == 2 ? end : end + 1;
        }
        if (ok) return text.substr(start, at - start);
    }
    return {};
}

bool firmwareFits(const canon::CountPlace& place, const MakerNote& note) {
    if (place.firmwareRule == canon::FirmwareRule::Any) return true;
    const std::string version = firmwareVersion(note);
    // A place that depends on firmware is not used when the version is unknown, so no count is
    // read from a layout that may not apply.
    if (version.empty()) return false;
    return place.firmwareRule == canon::FirmwareRule::Exactly ? version == place.firmware : version >= place.firmware;
}

// A blockSize of 0 accepts any length, and an empty blockStart accepts any content. The length is
// compared before the bytes, which keeps std::equal inside the block.
bool blockFits(const canon::CountPlace& place, const std::vector<std::uint8_t>& block) {
    if (place.blockSize != 0 && block.size() != place.blockSize) return false;
    return block.size() >= place.blockStart.size() &&
           std::equal(place.blockStart.begin(), place.blockStart.end(), block.begin(),
                      [](char expected, std::uint8_t byte) { return static_cast<std::uint8_t>(expected) == byte; });
}

}  // namespace

// Walks the model's places in table order. A place ruled out by byte order, file type, firmware or
// block layout passes the turn to the next; the first whose block fits settles the result, as a
// count or a failure. A model with no places gets neither.
DecodedCounts decodeCanonCounts(const MakerNote& note) {
    DecodedCounts counts;
    // Remembered rather than reported at once, because a later place may still give the count.
    // With several blocks missing, the last one is named.
    std::optional<std::uint16_t> missingBlock;
    for (const canon::CountPlace& place : canon::countPlacesFor(trimmed(note.model))) {
        if (place.bigEndianOnly && note.littleEndian) continue;
        if (!place.fileType.empty() && place.fileType != note.fileType) continue;
        if (!firmwareFits(place, note)) continue;
        const auto* block = note.find(place.tag);
        if (block == nullptr) {  // a copy whose maker note was cut down holds no count
            missingBlock = place.tag;
            continue;
        }
        if (!blockFits(place, *block)) continue;  // another layout, which ExifTool does not decode either
        // The block fits but may still end before the count, since a place can leave its size
        // open; that ends the search with a failure.
        const auto stored = ByteReader(*block, note.littleEndian).u32(place.offset);
        if (!stored) {
            counts.failure = "The Canon block that holds the count is " + std::to_string(block->size()) +
                             " bytes long, too short to reach it.";
            return counts;
        }
        if (place.placeholders && std::find(std::begin(kPlaceholders), std::end(kPlaceholders), *stored) !=
                                      std::end(kPlaceholders)) {
            counts.failure = "The camera wrote no count into this photo (its count field holds " +
                             std::to_string(*stored) + ", as in composite images).";
            return counts;
        }
        counts.total = FoundCount{toCount(*stored, place.form), CountKind::Total, std::string(place.source)};
        return counts;
    }
    // Reached only when no place gave a result. Places skipped by the earlier tests leave this
    // unset, so a photo they do not apply to gets no failure text.
    if (missingBlock)
        counts.failure = std::string("The Canon maker note lacks the block ") + hexTag(*missingBlock) +
                         " this model keeps its count in (a program that rewrote the file may have left it out).";
    return counts;
}

}  // namespace frametick::photo
