#pragma once
// Where each version of Nikon's enciphered shot-info block (tag 0x0091) keeps its copy
// of the shutter count. Versions, block lengths and offsets as documented in ExifTool's
// Nikon module (its ShotInfo tables); the data lives in NikonShotInfoLayouts.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace frametick::photo::nikon {

// One place a count may sit; which one applies can depend on the firmware text that
// opens the enciphered part of the block.
struct ShotInfoCountField {
    std::string_view firmwarePrefix;  // empty: any firmware
    std::uint16_t offset = 0;         // from the start of the block, version included
    std::uint8_t width = 0;           // bytes, big-endian; 0 ends the list
};

struct ShotInfoLayout {
    std::string_view version;            // the block's first four characters
    std::array<std::uint16_t, 2> lengths;  // the block's byte length must be one of them; {0, 0}: any
    bool opensWithFirmware = false;      // a firmware text like "1.01a" follows the version
    std::array<ShotInfoCountField, 2> counts;
};

// The bytes before this offset are the plain version text; the cipher starts here.
inline constexpr std::size_t kShotInfoCipherStart = 4;

std::span<const ShotInfoLayout> shotInfoLayouts();

// The first layout whose version and length match, the order a reader must try them in;
// nullptr when no layout with a count matches.
const ShotInfoLayout* findShotInfoLayout(std::string_view version, std::size_t length);

// Whether the version belongs to a family Nikon bodies write (01xx plain, 02xx and 08xx
// enciphered, 04xx for Nikon 1), so that a version without a count layout is a block
// known to hold none rather than one this reader does not understand.
bool isKnownShotInfoVersion(std::string_view version);

}  // namespace frametick::photo::nikon
