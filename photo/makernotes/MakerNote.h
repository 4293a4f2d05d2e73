#pragma once
// What a maker's count decoder is given, and what it gives back. Decoders are pure:
// no file access, no library calls; they read only the bytes they are handed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace frametick::photo {

enum class CountKind { Total, MechanicalOnly };

struct MakerNote {
    std::string make;   // EXIF Make, as written
    std::string model;  // EXIF Model, as written
    bool littleEndian = true;  // the maker note's own byte order
    // Each maker-note tag's value bytes exactly as the file holds them: enciphered
    // blocks still enciphered, numbers in the maker note's byte order.
    std::map<std::uint16_t, std::vector<std::uint8_t>> tags;
    // The file's type where a layout depends on it: "JPEG", "CR3"; else empty.
    std::string fileType;

    const std::vector<std::uint8_t>* find(std::uint16_t tag) const {
        auto it = tags.find(tag);
        return it == tags.end() ? nullptr : &it->second;
    }
};

struct FoundCount {
    std::uint64_t value = 0;
    CountKind kind = CountKind::Total;
    std::string source;  // e.g. "Nikon 0x00a7 ShutterCount", "Sony 0x9050 ShutterCount"
};

struct DecodedCounts {
    std::optional<FoundCount> total;
    std::optional<FoundCount> mechanical;
    // A counter of the photos taken, which is not the shutter's count (Fujifilm's).
    std::optional<FoundCount> imageCount;
    // Empty when a count was found, or when this maker note simply has none.
    // Otherwise why a block that should hold one could not be decoded, one plain
    // sentence, e.g. "The Nikon shot-info block is shorter than its version needs."
    std::string failure;
};

// One per maker, each in its own subfolder.
DecodedCounts decodeNikonCounts(const MakerNote& note);
DecodedCounts decodeSonyCounts(const MakerNote& note);
DecodedCounts decodePentaxCounts(const MakerNote& note);
DecodedCounts decodeCanonCounts(const MakerNote& note);
DecodedCounts decodeFujifilmCounts(const MakerNote& note);

}  // namespace frametick::photo
