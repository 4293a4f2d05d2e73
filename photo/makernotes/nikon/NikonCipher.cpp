#include "photo/makernotes/nikon/NikonCipher.h"

namespace frametick::photo::nikon {

namespace {
constexpr std::uint8_t kInitialStep = 0x60;
constexpr std::uint32_t kLetterSerialKey = 0x60;
constexpr std::uint32_t kLetterSerialKeyD50 = 0x22;

bool isWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

std::uint8_t xorOfBytes(std::uint32_t value) {
    return static_cast<std::uint8_t>(value ^ (value >> 8) ^ (value >> 16) ^ (value >> 24));
}
}  // namespace

NikonCipher::NikonCipher(std::uint32_t serialKey, std::uint32_t shutterCount)
    : step_(kSerialTable[serialKey & 0xff]), start_(kCountTable[xorOfBytes(shutterCount)]) {}

std::uint8_t NikonCipher::keyAt(std::size_t index) const {
    // Byte n is XORed with start + step * (sum of k for k = 0x60 .. 0x60 + n), modulo 256;
    // the increment k itself wraps at 256, which a sum modulo 256 does not notice.
    const std::uint64_t n = index;
    const std::uint64_t sum = (n + 1) * kInitialStep + n * (n + 1) / 2;
    return static_cast<std::uint8_t>(start_ + step_ * (sum & 0xff));
}

void NikonCipher::apply(std::span<std::uint8_t> bytes, std::size_t firstIndex) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= keyAt(firstIndex + i);
}

std::optional<std::uint32_t> serialKey(std::string_view serial, std::string_view model) {
    if (serial.empty()) return std::nullopt;
    std::uint32_t lowBits = 0;  // the number modulo 2^32 is all the key uses (its low byte)
    for (char c : serial) {
        if (c < '0' || c > '9') {
            // "D50" as a word of its own at the end of the model name.
            const bool d50 = model.ends_with("D50") && (model.size() == 3 || !isWordChar(model[model.size() - 4]));
            return d50 ? kLetterSerialKeyD50 : kLetterSerialKey;
        }
        lowBits = lowBits * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return lowBits;
}

}  // namespace frametick::photo::nikon
