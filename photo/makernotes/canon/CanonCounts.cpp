// Canon bodies that keep a count in their photos: the EOS-1D series and the EOS R
// bodies whose camera-info layout is documented. Other Canon maker notes hold none
// that is documented.

#include <string>

#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"
#include "photo/makernotes/canon/CanonModels.h"

namespace frametick::photo {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::uint64_t toCount(std::uint32_t stored, canon::CountForm form) {
    switch (form) {
        case canon::CountForm::HalvesSwapped: return (stored >> 16) | (stored << 16);
        case canon::CountForm::PlusOne: return std::uint64_t{stored} + 1;
        case canon::CountForm::AsStored: break;
    }
    return stored;
}

}  // namespace

DecodedCounts decodeCanonCounts(const MakerNote& note) {
    const auto place = canon::countPlaceFor(trimmed(note.model));
    if (!place || (place->bigEndianOnly && note.littleEndian)) return {};
    DecodedCounts counts;
    const auto* block = note.find(place->tag);
    if (block == nullptr) return counts;  // a copy whose maker note was cut down holds no count
    const auto stored = ByteReader(*block, note.littleEndian).u32(place->offset);
    if (!stored) {
        counts.failure = "The Canon block that holds the count is " + std::to_string(block->size()) +
                         " bytes long, too short to reach it.";
        return counts;
    }
    counts.total = FoundCount{toCount(*stored, place->form), CountKind::Total, std::string(place->source)};
    return counts;
}

}  // namespace frametick::photo
