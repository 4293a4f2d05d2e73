#include "DatasetReader.h"

namespace frametick::ptp {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

void DatasetReader::fail(std::string_view field, std::string_view what) const {
    std::string message(dataset_);
    message += ": ";
    message += field;
    message += " at byte ";
    message += std::to_string(offset_);
    message += ": ";
    message += what;
    throw DecodeError(message);
}

void DatasetReader::need(std::size_t size, std::string_view field) const {
    if (size <= remaining()) return;
    fail(field, "the answer ends there (" + std::to_string(size) + " bytes needed, " + std::to_string(remaining()) +
                    " left)");
}

std::uint64_t DatasetReader::little(std::size_t size, std::string_view field) {
    need(size, field);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += size;
    return value;
}

std::uint8_t DatasetReader::u8(std::string_view field) { return static_cast<std::uint8_t>(little(1, field)); }
std::uint16_t DatasetReader::u16(std::string_view field) { return static_cast<std::uint16_t>(little(2, field)); }
std::uint32_t DatasetReader::u32(std::string_view field) { return static_cast<std::uint32_t>(little(4, field)); }
std::uint64_t DatasetReader::u64(std::string_view field) { return little(8, field); }

std::span<const std::uint8_t> DatasetReader::bytes(std::size_t size, std::string_view field) {
    need(size, field);
    const auto out = bytes_.subspan(offset_, size);
    offset_ += size;
    return out;
}

std::u16string DatasetReader::ucs2(std::string_view field) {
    const std::size_t count = u8(field);
    if (count == 0) return {};
    const std::size_t size = count * kUcs2Size;
    if (size > remaining()) {
        if (remaining() % kUcs2Size != 0)
            fail(field, "the answer ends inside a UCS-2 character (" + std::to_string(count) + " characters claimed, " +
                            std::to_string(remaining()) + " bytes left)");
        fail(field, "the string claims " + std::to_string(count) + " characters, " +
                        std::to_string(remaining() / kUcs2Size) + " are left");
    }
    std::u16string text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        text.push_back(static_cast<char16_t>(bytes_[offset_ + 2 * i] | bytes_[offset_ + 2 * i + 1] << 8));
    if (text.back() != u'\0') fail(field, "the string has no terminating zero");
    offset_ += size;
    // The count includes the zero; a zero before it ends the text there.
    text.resize(text.find(u'\0'));
    return text;
}

std::string DatasetReader::text(std::string_view field) { return utf16ToUtf8(ucs2(field)); }

std::uint32_t DatasetReader::arrayCount(std::size_t elementSize, std::string_view field) {
    const std::uint32_t count = u32(field);
    if (static_cast<std::uint64_t>(count) * elementSize > remaining())
        fail(field, "the array claims " + std::to_string(count) + " elements of " + std::to_string(elementSize) +
                        " bytes, " + std::to_string(remaining()) + " bytes are left");
    return count;
}

std::vector<std::uint16_t> DatasetReader::u16Array(std::string_view field) {
    const std::uint32_t count = arrayCount(sizeof(std::uint16_t), field);
    std::vector<std::uint16_t> values(count);
    for (auto& v : values) v = u16(field);
    return values;
}

std::vector<std::uint32_t> DatasetReader::u32Array(std::string_view field) {
    const std::uint32_t count = arrayCount(sizeof(std::uint32_t), field);
    std::vector<std::uint32_t> values(count);
    for (auto& v : values) v = u32(field);
    return values;
}

}  // namespace frametick::ptp
