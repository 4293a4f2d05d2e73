// Fujifilm X and GFX bodies (from the X-Pro2 and X-T2, and the X-T1 from firmware 3)
// write an image counter in maker-note tag 0x1438, an int16u of which the low 15 bits
// count (ExifTool 13.64's FujiFilm module: ImageCount). It wraps at 32,768 and may
// restart with new firmware, and it is not the actuation count the body tells over USB:
// it is given as an image count of its own, never as a shutter count.

#include <string>

#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"

namespace frametick::photo {
namespace {
constexpr std::uint16_t kImageCountTag = 0x1438;
constexpr std::size_t kImageCountBytes = 2;
constexpr std::uint16_t kImageCountMask = 0x7fff;
constexpr char kSource[] = "Fujifilm 0x1438 ImageCount";
}  // namespace

DecodedCounts decodeFujifilmCounts(const MakerNote& note) {
    DecodedCounts counts;
    const auto* tag = note.find(kImageCountTag);
    if (tag == nullptr) return counts;  // older bodies keep no counter
    if (tag->size() != kImageCountBytes) {
        counts.failure = "The Fujifilm image-counter tag holds " + std::to_string(tag->size()) + " bytes instead of 2.";
        return counts;
    }
    const auto value = ByteReader(*tag, note.littleEndian).u16(0);
    counts.imageCount = FoundCount{static_cast<std::uint64_t>(*value & kImageCountMask), CountKind::Total, kSource};
    return counts;
}

}  // namespace frametick::photo
