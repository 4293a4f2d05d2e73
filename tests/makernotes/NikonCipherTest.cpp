#include <gtest/gtest.h>

#include <vector>

#include "NikonTestBlocks.h"
#include "photo/makernotes/nikon/NikonCipher.h"

namespace frametick::photo {
namespace {

using nikon::NikonCipher;

// The closed-form key stream must equal the step-by-step rule far past the point where
// the step counter wraps (256 bytes) and for keys that hit every corner of the tables.
TEST(NikonCipher, ClosedFormMatchesTheStepwiseRule) {
    const std::pair<std::uint32_t, std::uint32_t> keys[] = {
        {0, 0}, {6004321, 12345}, {0xff, 0xffffffff}, {0x60, 0xfffff7ff}, {3020117, 1}};
    for (const auto& [serial, count] : keys) {
        std::vector<std::uint8_t> zeros(4 + 3000, 0);
        test::encipherStepwise(zeros, serial, count);
        const NikonCipher cipher(serial, count);
        for (std::size_t i = 0; i + 4 < zeros.size(); ++i)
            ASSERT_EQ(cipher.keyAt(i), zeros[i + 4]) << "serial " << serial << " count " << count << " byte " << i;
    }
}

TEST(NikonCipher, ApplyFromAnOffsetDeciphersThatPartOnly) {
    std::vector<std::uint8_t> block(600);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);
    const auto plain = block;
    test::encipherStepwise(block, 4321, 999);
    const NikonCipher cipher(4321, 999);
    cipher.apply(std::span(block).subspan(500, 20), 496);
    EXPECT_TRUE(std::equal(plain.begin() + 500, plain.begin() + 520, block.begin() + 500));
    EXPECT_NE(plain[499], block[499]);
    EXPECT_NE(plain[520], block[520]);
}

TEST(NikonCipher, SerialKeys) {
    struct Case {
        const char* serial;
        const char* model;
        std::optional<std::uint32_t> key;
    };
    const Case cases[] = {
        {"6004321", "NIKON D90", 6004321u},
        {"", "NIKON D90", std::nullopt},
        {"No= 3000ab", "NIKON D200", 0x60u},  // letters: the fixed key
        {"ABC123", "NIKON D50", 0x22u},       // the D50's own fixed key
        {"ABC123", "NIKON XD50", 0x60u},      // "D50" only as the end of a longer word
        {"ABC123", "NIKON D750", 0x60u},
        {"42949672961", "NIKON D3", 1u},      // beyond 32 bits: only the low byte matters
    };
    for (const auto& c : cases) {
        const auto key = nikon::serialKey(c.serial, c.model);
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.serial;
        if (key) {
            EXPECT_EQ(*key & 0xff, *c.key & 0xff) << c.serial << " " << c.model;
        }
    }
}

}  // namespace
}  // namespace frametick::photo
