#pragma once
// The sizes of TIFF's value types, as the readers of TIFF structures here read them.

#include <array>
#include <cstdint>

namespace frametick::photo {

// TIFF types 1..13 and BigTIFF's 16..18: bytes per value; 0 for a type not defined.
inline constexpr std::array<std::uint8_t, 19> kTiffTypeBytes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};

// Bytes per value of `type`; 0 where TIFF defines none.
constexpr std::uint8_t tiffTypeBytes(std::uint16_t type) { return type < kTiffTypeBytes.size() ? kTiffTypeBytes[type] : 0; }

}  // namespace frametick::photo
