#pragma once
// Reads a PTP dataset field by field from the bytes a camera sent, checking every
// length against what is left: a short or impossible answer throws DecodeError,
// naming the dataset, the field and where it stopped; nothing is read past the end
// and nothing is allocated for a count the bytes cannot hold.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace frametick::ptp {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A PTP string counts its UCS-2 characters, the terminating zero included, in one
// byte; an empty string is that byte alone, 0.
inline constexpr std::size_t kStringCountSize = 1;
inline constexpr std::size_t kUcs2Size = 2;
// An array counts its elements in 32 bits before them.
inline constexpr std::size_t kArrayCountSize = 4;

class DatasetReader {
public:
    // `dataset` names what is read in the errors ("DeviceInfo").
    DatasetReader(std::span<const std::uint8_t> bytes, std::string_view dataset)
        : bytes_(bytes), dataset_(dataset) {}

    std::uint8_t u8(std::string_view field);
    std::uint16_t u16(std::string_view field);
    std::uint32_t u32(std::string_view field);
    std::uint64_t u64(std::string_view field);
    // `size` bytes as they are.
    std::span<const std::uint8_t> bytes(std::size_t size, std::string_view field);
    // A PTP string as its UCS-2 units, up to its zero.
    std::u16string ucs2(std::string_view field);
    // The same in UTF-8 (an unpaired surrogate becomes U+FFFD).
    std::string text(std::string_view field);
    std::vector<std::uint16_t> u16Array(std::string_view field);
    std::vector<std::uint32_t> u32Array(std::string_view field);

    // An array's element count, checked against the bytes its elements need.
    std::uint32_t arrayCount(std::size_t elementSize, std::string_view field);

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }

    [[noreturn]] void fail(std::string_view field, std::string_view what) const;

private:
    // Throws unless `size` more bytes are left.
    void need(std::size_t size, std::string_view field) const;
    std::uint64_t little(std::size_t size, std::string_view field);

    std::span<const std::uint8_t> bytes_;
    std::string_view dataset_;
    std::size_t offset_ = 0;
};

std::string utf16ToUtf8(std::u16string_view text);

}  // namespace frametick::ptp
