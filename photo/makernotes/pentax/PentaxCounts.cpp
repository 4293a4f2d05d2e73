// Pentax (and Ricoh-made Pentax) bodies keep their count in maker-note tag 0x005d,
// four bytes enciphered with the maker note's Date (0x0006) and Time (0x0007) tags;
// the layout is documented in ExifTool's Pentax.pm.

#include <span>
#include <string>

#include "photo/makernotes/ByteReader.h"
#include "photo/makernotes/MakerNote.h"

namespace frametick::photo {
namespace {

constexpr std::uint16_t kDateTag = 0x0006;
constexpr std::uint16_t kTimeTag = 0x0007;
constexpr std::uint16_t kShutterCountTag = 0x005d;
constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kDateBytes = 4;
constexpr std::size_t kTimeBytes = 3;  // hour, minute, second; a fourth byte takes part when present
constexpr char kSource[] = "Pentax 0x005d ShutterCount";

// The three blocks are big-endian whatever the maker note's byte order.
std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | (i < bytes.size() ? bytes[i] : 0u);
    return value;
}

DecodedCounts failed(std::string why) {
    DecodedCounts counts;
    counts.failure = std::move(why);
    return counts;
}

}  // namespace

DecodedCounts decodePentaxCounts(const MakerNote& note) {
    const auto* count = note.find(kShutterCountTag);
    if (count == nullptr) return {};  // bodies before the count was kept (*ist D, *ist DS)
    if (count->size() != kCountBytes)
        return failed("The Pentax shutter-count tag holds " + std::to_string(count->size()) + " bytes instead of 4.");
    const auto* date = note.find(kDateTag);
    const auto* time = note.find(kTimeTag);
    if (date == nullptr || time == nullptr)
        return failed("The Pentax shutter count cannot be deciphered: the maker note lacks its date or time tag.");
    if (date->size() != kDateBytes || time->size() < kTimeBytes)
        return failed("The Pentax shutter count cannot be deciphered: the maker note's date or time tag is too short.");

    const std::uint32_t value = bigEndian32(*count) ^ bigEndian32(*date) ^ ~bigEndian32(*time);
    DecodedCounts counts;
    counts.total = FoundCount{value, CountKind::Total, kSource};
    return counts;
}

}  // namespace frametick::photo
