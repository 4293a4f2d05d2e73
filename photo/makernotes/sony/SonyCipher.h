#pragma once
// Sony's substitution cipher over tags 0x2010, 0x9050 and 0x940x: a byte b below 249 is
// written as b*b*b mod 249, bytes 249-255 stay as they are (documented in ExifTool's
// Sony module). Cubing is one-to-one modulo 249 = 3 * 83, so the rule can be inverted.

#include <cstdint>
#include <span>

namespace frametick::photo::sony {

std::uint8_t encipherByte(std::uint8_t plain);
std::uint8_t decipherByte(std::uint8_t enciphered);

void decipher(std::span<std::uint8_t> bytes);

}  // namespace frametick::photo::sony
