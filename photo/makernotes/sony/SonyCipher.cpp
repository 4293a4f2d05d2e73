#include "photo/makernotes/sony/SonyCipher.h"

#include <array>

namespace frametick::photo::sony {

namespace {
constexpr unsigned kModulus = 249;

constexpr std::uint8_t cube(unsigned b) {
    return b < kModulus ? static_cast<std::uint8_t>(b * b % kModulus * b % kModulus) : static_cast<std::uint8_t>(b);
}

constexpr std::array<std::uint8_t, 256> inverseTable() {
    std::array<std::uint8_t, 256> inverse{};
    for (unsigned b = 0; b < 256; ++b) inverse[cube(b)] = static_cast<std::uint8_t>(b);
    return inverse;
}

constexpr auto kDecipher = inverseTable();

constexpr bool isPermutation() {
    std::array<bool, 256> seen{};
    for (unsigned b = 0; b < 256; ++b) {
        if (seen[cube(b)]) return false;
        seen[cube(b)] = true;
    }
    return true;
}
static_assert(isPermutation(), "the cipher must be invertible");
}  // namespace

std::uint8_t encipherByte(std::uint8_t plain) { return cube(plain); }

std::uint8_t decipherByte(std::uint8_t enciphered) { return kDecipher[enciphered]; }

void decipher(std::span<std::uint8_t> bytes) {
    for (auto& b : bytes) b = kDecipher[b];
}

}  // namespace frametick::photo::sony
