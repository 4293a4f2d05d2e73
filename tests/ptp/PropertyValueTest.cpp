// Device property values by data type, and what each integer reads as.

#include <gtest/gtest.h>

#include <limits>

#include "camera/ptp/DatasetReader.h"
#include "camera/ptp/PropertyValue.h"
#include "camera/ptp/PtpCodes.h"

namespace frametick::ptp {
namespace {

using Bytes = std::vector<std::uint8_t>;
// All 64 bits set. It serves as the largest low half and as the high half of any negative number,
// whose sign fills the upper 64 bits.
constexpr std::uint64_t kOnes = std::numeric_limits<std::uint64_t>::max();

PtpInteger u(std::uint64_t low, std::uint64_t high = 0) { return {low, high, false}; }
// The high half has no default here, because the sign must reach through it: -1 is ones in both
// halves, and a high half of 0 would make the same low half positive.
PtpInteger s(std::uint64_t low, std::uint64_t high) { return {low, high, true}; }

// An array's bytes: its 32-bit count, then the elements' bytes.
Bytes concatCount(std::uint32_t count, const Bytes& elements) {
    // Lowest byte first, each cast keeping 8 bits: a count of 1 becomes 01 00 00 00.
    Bytes out{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
              static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    out.insert(out.end(), elements.begin(), elements.end());
    return out;
}

TEST(PtpPropertyValue, EachDataTypeDecodesFromItsLittleEndianBytes) {
    using namespace data_type;
    struct Case {
        const char* what;
        std::uint16_t type;
        Bytes bytes;
        std::vector<PtpInteger> integers;
        std::string text;
    };
    // Signed values are widened to 128 bits: 00 80 is 0x8000, or -32768, so its low half is
    // 0xFFFFFFFFFFFF8000 and its high half all ones, while FF 7F stays 0x7FFF with a high half of
    // 0. A string's count includes its zero, and the text stops at the first zero even if the
    // count goes on. A surrogate without its partner becomes U+FFFD, and the letter after it is
    // kept.
    const std::vector<Case> cases{
        {"INT8 -1", kInt8, {0xFF}, {s(kOnes, kOnes)}, ""},
        {"UINT8 255", kUint8, {0xFF}, {u(255)}, ""},
        {"INT16 minimum", kInt16, {0x00, 0x80}, {s(0xFFFFFFFFFFFF8000, kOnes)}, ""},
        {"INT16 positive", kInt16, {0xFF, 0x7F}, {s(0x7FFF, 0)}, ""},
        {"UINT16", kUint16, {0x34, 0x12}, {u(0x1234)}, ""},
        {"INT32 -2", kInt32, {0xFE, 0xFF, 0xFF, 0xFF}, {s(kOnes - 1, kOnes)}, ""},
        {"UINT32 X-T3 counter", kUint32, {0x00, 0x00, 0xDB, 0x34}, {u(886767616)}, ""},
        {"INT64 minimum", kInt64, {0, 0, 0, 0, 0, 0, 0, 0x80}, {s(0x8000000000000000, kOnes)}, ""},
        {"UINT64 maximum", kUint64, Bytes(8, 0xFF), {u(kOnes)}, ""},
        {"UINT128 2^64+1", kUint128, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, {u(1, 1)}, ""},
        {"INT128 -1", kInt128, Bytes(16, 0xFF), {s(kOnes, kOnes)}, ""},
        {"array of UINT16", kArray | kUint16, {2, 0, 0, 0, 1, 0, 2, 0}, {u(1), u(2)}, ""},
        {"empty array of INT8", kArray | kInt8, {0, 0, 0, 0}, {}, ""},
        {"array of INT8", kArray | kInt8, {2, 0, 0, 0, 0x80, 0x7F}, {s(0xFFFFFFFFFFFFFF80, kOnes), s(0x7F, 0)}, ""},
        {"array of UINT128", kArray | kUint128, concatCount(1, Bytes(16, 0xFF)), {u(kOnes, kOnes)}, ""},
        {"string", kString, {3, 'O', 0, 'K', 0, 0, 0}, {}, "OK"},
        {"empty string", kString, {0}, {}, ""},
        {"string cut at an inner zero", kString, {4, 'A', 0, 0, 0, 'B', 0, 0, 0}, {}, "A"},
        {"string with a surrogate pair", kString, {3, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}, {}, "\xF0\x9F\x98\x80"},
        {"string with a lone surrogate", kString, {3, 0x3D, 0xD8, 'A', 0, 0, 0}, {}, "\xEF\xBF\xBD" "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PropertyValue v = decodePropertyValue(c.bytes, c.type);
        EXPECT_EQ(v.dataType, c.type);
        EXPECT_EQ(v.integers, c.integers);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.isString(), c.type == kString);
        // The string type, 0xFFFF in PTP, has the array bit 0x4000 set as well, so it must be
        // ruled out before the bit is tested.
        EXPECT_EQ(v.isArray(), c.type != kString && (c.type & kArray));
    }
}

TEST(PtpPropertyValue, AnIntegerReadsAsACountOnlyWhereItFits) {
    struct Case {
        const char* what;
        PtpInteger value;
        std::optional<std::uint64_t> asUnsigned;
        std::optional<std::int64_t> asSigned;
    };
    // Looking at one half is not enough. The low half of 2^64+5 alone would read as 5. A high half
    // of ones with 0x7FFFFFFFFFFFFFFF below it is -2^63-1, one less than INT64 can hold, so the
    // top bit of the low half has to agree with the sign.
    const std::vector<Case> cases{
        {"zero", u(0), 0, 0},
        {"unsigned past INT64", u(0x8000000000000000), 0x8000000000000000, std::nullopt},
        {"unsigned past 64 bits", u(5, 1), std::nullopt, std::nullopt},
        {"signed -1", s(kOnes, kOnes), std::nullopt, -1},
        {"signed minimum of 64 bits", s(0x8000000000000000, kOnes), std::nullopt,
         std::numeric_limits<std::int64_t>::min()},
        {"signed below 64 bits", s(0x7FFFFFFFFFFFFFFF, kOnes), std::nullopt, std::nullopt},
        {"signed positive", s(16671, 0), 16671, 16671},
        {"signed 128-bit positive past 64 bits", s(0, 1), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.toUnsigned(), c.asUnsigned) << c.what;
        EXPECT_EQ(c.value.toSigned(), c.asSigned) << c.what;
    }

    // A count is one integer: an array or a string is none, even of one element.
    EXPECT_EQ(decodePropertyValue(Bytes{0x1F, 0x41, 0, 0}, data_type::kUint32).unsignedScalar(), 16671u);
    // 0xFF is -1 as an INT8, not 255, so there is no count.
    EXPECT_EQ(decodePropertyValue(Bytes{0xFF}, data_type::kInt8).unsignedScalar(), std::nullopt);
    EXPECT_EQ(decodePropertyValue(Bytes{1, 0, 0, 0, 7, 0}, data_type::kArray | data_type::kUint16).unsignedScalar(),
              std::nullopt);
    // The text "7" is not parsed into a number.
    EXPECT_EQ(decodePropertyValue(Bytes{2, '7', 0, 0, 0}, data_type::kString).unsignedScalar(), std::nullopt);
}

// A value read in the middle of a larger dataset leaves the reader just after it.
TEST(PtpPropertyValue, AValueInsideADatasetEndsWhereItsBytesDo) {
    // The array takes 8 bytes, 4 for its count of 2 and 4 for two UINT16. The next field then
    // starts at AA BB and reads 0xBBAA; a reader left one byte off would misread every later
    // field.
    const Bytes bytes{2, 0, 0, 0, 1, 0, 2, 0, 0xAA, 0xBB};
    DatasetReader reader(bytes, "DevicePropDesc");
    const PropertyValue v = readPropertyValue(reader, data_type::kArray | data_type::kUint16, "FactoryDefaultValue");
    EXPECT_EQ(v.integers.size(), 2u);
    EXPECT_EQ(reader.offset(), 8u);
    EXPECT_EQ(reader.u16("CurrentValue"), 0xBBAA);
}

}  // namespace
}  // namespace frametick::ptp
