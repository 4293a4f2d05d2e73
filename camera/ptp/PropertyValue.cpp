#include "PropertyValue.h"

#include <array>
#include <cstdio>
#include <limits>

#include "DatasetReader.h"
#include "PtpCodes.h"

namespace frametick::ptp {
namespace {

struct IntegerType {
    std::uint16_t code;
    std::size_t size;
    bool isSigned;
};

constexpr std::array<IntegerType, 10> kIntegerTypes{{
    {data_type::kInt8, 1, true},
    {data_type::kUint8, 1, false},
    {data_type::kInt16, 2, true},
    {data_type::kUint16, 2, false},
    {data_type::kInt32, 4, true},
    {data_type::kUint32, 4, false},
    {data_type::kInt64, 8, true},
    {data_type::kUint64, 8, false},
    {data_type::kInt128, 16, true},
    {data_type::kUint128, 16, false},
}};

const IntegerType* integerType(std::uint16_t code) {
    for (const auto& t : kIntegerTypes)
        if (t.code == code) return &t;
    return nullptr;
}

constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kSignBit = 1ull << 63;

PtpInteger readInteger(DatasetReader& reader, const IntegerType& type, std::string_view field) {
    PtpInteger value;
    value.isSigned = type.isSigned;
    if (type.size == 16) {
        value.low = reader.u64(field);
        value.high = reader.u64(field);
        return value;
    }
    const unsigned bits = static_cast<unsigned>(type.size * 8);
    switch (type.size) {
    case 1: value.low = reader.u8(field); break;
    case 2: value.low = reader.u16(field); break;
    case 4: value.low = reader.u32(field); break;
    default: value.low = reader.u64(field); break;
    }
    if (type.isSigned && (value.low >> (bits - 1)) & 1) {
        if (bits < 64) value.low |= kAllOnes << bits;
        value.high = kAllOnes;
    }
    return value;
}

std::string hex16(std::uint16_t code) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%04X", code);
    return text.data();
}

}  // namespace

std::optional<std::uint64_t> PtpInteger::toUnsigned() const {
    if (high != 0) return std::nullopt;
    if (isSigned && (low & kSignBit)) return std::nullopt;
    return low;
}

std::optional<std::int64_t> PtpInteger::toSigned() const {
    const bool negative = isSigned && (high & kSignBit);
    if (negative ? (high != kAllOnes || !(low & kSignBit)) : (high != 0 || (low & kSignBit))) return std::nullopt;
    return static_cast<std::int64_t>(low);
}

bool PropertyValue::isString() const { return dataType == data_type::kString; }
bool PropertyValue::isArray() const { return !isString() && (dataType & data_type::kArray) != 0; }

std::optional<std::uint64_t> PropertyValue::unsignedScalar() const {
    if (isString() || isArray() || integers.size() != 1) return std::nullopt;
    return integers.front().toUnsigned();
}

std::size_t integerSize(std::uint16_t scalarType) {
    const IntegerType* type = integerType(scalarType);
    return type ? type->size : 0;
}

PropertyValue readPropertyValue(DatasetReader& reader, std::uint16_t dataType, std::string_view field) {
    PropertyValue value;
    value.dataType = dataType;
    if (dataType == data_type::kString) {
        value.text = reader.text(field);
        return value;
    }
    const bool array = (dataType & data_type::kArray) != 0;
    const IntegerType* type = integerType(static_cast<std::uint16_t>(dataType & ~data_type::kArray));
    if (!type) reader.fail(field, "unknown data type " + hex16(dataType));
    const std::uint32_t count = array ? reader.arrayCount(type->size, field) : 1;
    value.integers.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) value.integers.push_back(readInteger(reader, *type, field));
    return value;
}

PropertyValue decodePropertyValue(std::span<const std::uint8_t> bytes, std::uint16_t dataType) {
    DatasetReader reader(bytes, "DevicePropValue");
    return readPropertyValue(reader, dataType, "value");
}

DevicePropDesc decodeDevicePropDesc(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kRangeValues = 3;
    DatasetReader r(bytes, "DevicePropDesc");
    DevicePropDesc desc;
    desc.property = r.u16("DevicePropertyCode");
    desc.dataType = r.u16("DataType");
    desc.writable = r.u8("GetSet") != 0;
    desc.factoryDefault = readPropertyValue(r, desc.dataType, "FactoryDefaultValue");
    desc.current = readPropertyValue(r, desc.dataType, "CurrentValue");
    desc.formFlag = r.u8("FormFlag");
    switch (desc.formFlag) {
    case prop_form::kNone:
        break;
    case prop_form::kRange:
        for (std::size_t i = 0; i < kRangeValues; ++i)
            desc.form.push_back(readPropertyValue(r, desc.dataType, "range"));
        break;
    case prop_form::kEnumeration: {
        const std::uint16_t count = r.u16("NumberOfValues");
        // Each value takes at least a byte: a count beyond the bytes left is refused
        // before anything is made for it.
        if (count > r.remaining())
            r.fail("NumberOfValues", std::to_string(count) + " values claimed, " + std::to_string(r.remaining()) +
                                         " bytes are left");
        for (std::uint16_t i = 0; i < count; ++i) desc.form.push_back(readPropertyValue(r, desc.dataType, "enumeration"));
        break;
    }
    default:
        r.fail("FormFlag", "unknown form " + std::to_string(desc.formFlag));
    }
    return desc;
}

}  // namespace frametick::ptp
