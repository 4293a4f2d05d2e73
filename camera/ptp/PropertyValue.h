#pragma once
// A device property's value (GetDevicePropValue, 0x1015) by its PTP data type: an
// integer of 8 to 128 bits, an array of them, or a string.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace frametick::ptp {

class DatasetReader;

// An integer of up to 128 bits, a signed one sign-extended over both halves.
struct PtpInteger {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool isSigned = false;

    // nullopt where the value does not fit: negative, or beyond 64 bits.
    std::optional<std::uint64_t> toUnsigned() const;
    std::optional<std::int64_t> toSigned() const;
    bool operator==(const PtpInteger&) const = default;
};

struct PropertyValue {
    std::uint16_t dataType = 0;
    std::vector<PtpInteger> integers;  // one for a scalar, the elements of an array
    std::string text;                  // a string's, in UTF-8

    bool isString() const;
    bool isArray() const;
    // A scalar that is a count: unsigned, or signed and not negative, in 64 bits.
    std::optional<std::uint64_t> unsignedScalar() const;
};

// The answer to GetDevicePropDesc (0x1014): the property's type, and its values.
struct DevicePropDesc {
    std::uint16_t property = 0;
    std::uint16_t dataType = 0;
    bool writable = false;
    PropertyValue factoryDefault;
    PropertyValue current;
    std::uint8_t formFlag = 0;
    // A range form: minimum, maximum and step; an enumeration: its values.
    std::vector<PropertyValue> form;
};

namespace prop_form {
inline constexpr std::uint8_t kNone = 0x00;
inline constexpr std::uint8_t kRange = 0x01;
inline constexpr std::uint8_t kEnumeration = 0x02;
}  // namespace prop_form

// How wide a scalar type's integers are; 0 for a code that is no integer type.
std::size_t integerSize(std::uint16_t scalarType);

// The value of `dataType` at the reader's place. Throws DecodeError for a type it
// does not know or bytes that do not hold the value.
PropertyValue readPropertyValue(DatasetReader& reader, std::uint16_t dataType, std::string_view field);
// A whole data phase holding one value.
PropertyValue decodePropertyValue(std::span<const std::uint8_t> bytes, std::uint16_t dataType);
// Throws DecodeError for a form it does not know, as for bytes that do not hold one.
DevicePropDesc decodeDevicePropDesc(std::span<const std::uint8_t> bytes);

}  // namespace frametick::ptp
