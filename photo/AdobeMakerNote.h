#pragma once
// The camera's maker note as Adobe's DNG converter keeps it: a "MakN" record inside
// the DNGPrivateData tag, holding the maker note's bytes, its byte order and where it
// lay in the original raw file (its offsets count from that file's TIFF header).
// libexiv2 0.27 does not read these records.

#include <cstdint>
#include <optional>
#include <span>

namespace frametick::photo {

struct PreservedMakerNote {
    std::span<const std::uint8_t> bytes;  // within the DNGPrivateData value
    bool littleEndian = true;
    std::uint64_t originalOffset = 0;
};

// The MakN record of an "Adobe\0" DNGPrivateData value, or nothing when there is
// none or it is malformed.
std::optional<PreservedMakerNote> adobeMakerNote(std::span<const std::uint8_t> privateData);

}  // namespace frametick::photo
