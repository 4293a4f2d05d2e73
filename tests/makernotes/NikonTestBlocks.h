#pragma once
// Nikon blocks built the way a body writes them, enciphered here step by step as the
// published rule describes it, apart from the decoder's own closed-form key stream.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "photo/makernotes/nikon/NikonCipher.h"

namespace frametick::photo::test {

inline std::vector<std::uint8_t> u32Bytes(std::uint32_t v, bool littleEndian) {
    std::vector<std::uint8_t> b{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    if (littleEndian) return {b[3], b[2], b[1], b[0]};
    return b;
}

inline std::vector<std::uint8_t> asciiBytes(std::string_view text) {
    std::vector<std::uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    return b;
}

// Step by step: j += table0[serial & 0xff] * k; k += 1; byte ^= j, with j starting at
// table1[xor of the count's bytes] and k at 0x60, all modulo 256.
inline void encipherStepwise(std::vector<std::uint8_t>& block, std::uint32_t serial, std::uint32_t count,
                             std::size_t from = 4) {
    const std::uint8_t step = nikon::kSerialTable[serial & 0xff];
    const auto countKey = static_cast<std::uint8_t>(count ^ (count >> 8) ^ (count >> 16) ^ (count >> 24));
    std::uint8_t j = nikon::kCountTable[countKey];
    std::uint8_t k = 0x60;
    for (std::size_t i = from; i < block.size(); ++i) {
        j = static_cast<std::uint8_t>(j + step * k);
        ++k;
        block[i] ^= j;
    }
}

// A plain shot-info block: version, firmware text, zeros, a big-endian count.
inline std::vector<std::uint8_t> shotInfo(std::string_view version, std::string_view firmware, std::size_t length,
                                          std::size_t countOffset, std::uint32_t count, std::size_t width = 4) {
    std::vector<std::uint8_t> block(length, 0);
    std::copy(version.begin(), version.end(), block.begin());
    std::copy(firmware.begin(), firmware.end(), block.begin() + 4);
    for (std::size_t i = 0; i < width; ++i)
        block[countOffset + i] = static_cast<std::uint8_t>(count >> (8 * (width - 1 - i)));
    return block;
}

}  // namespace frametick::photo::test
