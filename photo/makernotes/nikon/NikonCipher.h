#pragma once
// Nikon's shot-info cipher: a byte-wise XOR with a key stream seeded by the body's
// serial number and its shutter count. Layout as documented in ExifTool's Nikon module.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace frametick::photo::nikon {

extern const std::array<std::uint8_t, 256> kSerialTable;
extern const std::array<std::uint8_t, 256> kCountTable;

// The key stream starts over at the first enciphered byte of a block (the byte after
// its four-character version).
class NikonCipher {
public:
    NikonCipher(std::uint32_t serialKey, std::uint32_t shutterCount);

    // The key byte for the stream's `index`-th byte; closed form, so a field deep
    // inside a block is read without deciphering what lies before it.
    std::uint8_t keyAt(std::size_t index) const;

    // XOR is its own inverse: the same call enciphers and deciphers.
    void apply(std::span<std::uint8_t> bytes, std::size_t firstIndex) const;

private:
    std::uint8_t step_;   // from the serial table
    std::uint8_t start_;  // from the count table
};

// The serial-number key: the number itself when the serial is all digits, else the
// fixed keys Nikon uses for bodies whose serial holds letters (0x22 for the D50,
// 0x60 for the rest). Nothing when the serial is empty.
std::optional<std::uint32_t> serialKey(std::string_view serial, std::string_view model);

}  // namespace frametick::photo::nikon
