// The image data of a TIFF structure that a reading leaves unread: the large strips,
// tiles and JPEG images its directories point to, less anything a directory or a
// value overlaps; nothing at all where the structure cannot be followed. The walk
// itself fills only directories and the offsets and lengths it reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "photo/TiffImageData.h"

namespace frametick::photo {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4;
constexpr std::uint32_t kK = 1024;

struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::vector<std::uint32_t> values;  // characters of an ASCII value
    std::uint32_t valueAt = 0;  // where values of more than 4 bytes lie
};

struct Directory {
    std::uint32_t at;
    std::vector<Field> fields;
    std::uint32_t next = 0;
};

void put(Bytes& b, std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A little-endian TIFF of `size` bytes with these directories, IFD0 first.
Bytes tiff(std::uint32_t size, const std::vector<Directory>& directories, const char* header = "II*\0") {
    Bytes b(size, 0);
    std::memcpy(b.data(), header, 4);
    put(b, 4, directories.front().at, 4);
    for (const Directory& d : directories) {
        put(b, d.at, static_cast<std::uint32_t>(d.fields.size()), 2);
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            const Field& f = d.fields[i];
            const std::size_t entry = d.at + 2 + 12 * i;
            const std::size_t width = f.type == kAscii ? 1 : f.type == kShort ? 2 : 4;
            put(b, entry, f.tag, 2);
            put(b, entry + 2, f.type, 2);
            put(b, entry + 4, static_cast<std::uint32_t>(f.values.size()), 4);
            std::size_t at = entry + 8;
            if (width * f.values.size() > 4) {
                put(b, entry + 8, f.valueAt, 4);
                at = f.valueAt;
            }
            for (std::size_t v = 0; v < f.values.size(); ++v) put(b, at + v * width, f.values[v], width);
        }
        put(b, d.at + 2 + 12 * d.fields.size(), d.next, 4);
    }
    return b;
}

Field strips(std::vector<std::uint32_t> offsets, std::uint32_t valueAt = 0x400) {
    return {0x0111, kLong, std::move(offsets), valueAt};
}
Field lengths(std::vector<std::uint32_t> lengths, std::uint32_t valueAt = 0x500) {
    return {0x0117, kLong, std::move(lengths), valueAt};
}

struct Case {
    const char* name;
    Bytes file;
    std::vector<ByteRange> unread;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ImageData : public testing::TestWithParam<Case> {};

TEST_P(ImageData, LeavesUnreadOnlyImageDataNothingElseOverlaps) {
    const Case& c = GetParam();
    Bytes memory(c.file.size(), 0);
    std::vector<ByteRange> filled;
    const FillRange fill = [&](std::uint64_t offset, std::size_t size) {
        ASSERT_LE(offset + size, c.file.size());
        std::memcpy(memory.data() + offset, c.file.data() + offset, size);
        filled.push_back({offset, size});
    };
    EXPECT_EQ(tiffImageData(memory, fill), c.unread);
    // The walk reads directories and the numbers it follows, never the image data.
    for (const ByteRange& range : filled)
        for (const ByteRange& unread : c.unread)
            EXPECT_TRUE(range.offset + range.size <= unread.offset || range.offset >= unread.offset + unread.size)
                << "filled " << range.offset << "+" << range.size;
}

const char kMake[] = "Canon";
std::vector<std::uint32_t> text(const char* s) {
    std::vector<std::uint32_t> values;
    for (const char* p = s; *p; ++p) values.push_back(static_cast<unsigned char>(*p));
    values.push_back(0);
    return values;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ImageData,
    testing::Values(
        Case{"OneLargeStrip", tiff(512 * kK, {{8, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}}}),
             {{64 * kK, 256 * kK}}},
        Case{"SmallStripsAreRead", tiff(128 * kK, {{8, {strips({64 * kK}, 0), lengths({60 * kK}, 0)}}}), {}},
        Case{"StripsSideBySideJoin",
             tiff(256 * kK, {{8, {strips({64 * kK, 104 * kK}), lengths({40 * kK, 40 * kK})}}}),
             {{64 * kK, 80 * kK}}},
        Case{"AValueInsideAStripIsRead",
             tiff(512 * kK, {{8, {{0x010f, kAscii, text(kMake), 200 * kK}, strips({64 * kK}, 0),
                                  lengths({256 * kK}, 0)}}}),
             {{64 * kK, 136 * kK}, {200 * kK + 6, 120 * kK - 6}}},
        Case{"AStripPastTheEndIsCut", tiff(256 * kK, {{8, {strips({64 * kK}, 0), lengths({1024 * kK}, 0)}}}),
             {{64 * kK, 192 * kK}}},
        Case{"ShortOffsetsAndTiles",
             tiff(512 * kK, {{8, {{0x0144, kShort, {0x1000, 0x9000}, 0x400}, {0x0145, kLong, {0x8000, 0x40000}, 0x500}}}}),
             {{0x1000, 0x8000 + 0x40000}}},
        Case{"ARawInASubIfdAndAJpegAfterIfd0",
             tiff(1024 * kK,
                  {{8, {{0x014a, kLong, {0x200}}}, 0x100},
                   {0x100, {{0x0201, kLong, {512 * kK}}, {0x0202, kLong, {128 * kK}}}},
                   {0x200, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}}}),
             {{64 * kK, 256 * kK}, {512 * kK, 128 * kK}}},
        Case{"BigEndian", [] {
                 Bytes b(256 * kK, 0);
                 const Bytes head{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 2,
                                  0x01, 0x11, 0, 4, 0, 0, 0, 1, 0, 1, 0, 0,    // strip at 64 KiB
                                  0x01, 0x17, 0, 4, 0, 0, 0, 1, 0, 2, 0, 0};  // of 128 KiB
                 std::copy(head.begin(), head.end(), b.begin());
                 return b;
             }(), {{64 * kK, 128 * kK}}},
        // Structures not followed: everything is read.
        Case{"ADirectoryChainThatLoops", tiff(512 * kK, {{8, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}, 8}}),
             {}},
        Case{"MoreOffsetsThanLengths", tiff(512 * kK, {{8, {strips({64 * kK, 200 * kK}), lengths({100 * kK}, 0)}}}),
             {}},
        Case{"ImageDataInTheExifDirectory",
             tiff(512 * kK, {{8, {{0x8769, kLong, {0x100}}}},
                             {0x100, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}}}),
             {}},
        Case{"ADirectoryPastTheEnd", tiff(512 * kK, {{8, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}, 600 * kK}}),
             {}},
        Case{"OffsetsPastTheEnd",
             tiff(512 * kK, {{8, {strips({64 * kK, 200 * kK}, 512 * kK - 4), lengths({100 * kK, 100 * kK})}}}),
             {}},
        Case{"NotTiff", tiff(512 * kK, {{8, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}}}, "XX*\0"), {}},
        Case{"BigTiff", tiff(512 * kK, {{8, {strips({64 * kK}, 0), lengths({256 * kK}, 0)}}}, "II+\0"), {}},
        Case{"TooShortForAHeader", Bytes{'I', 'I', 42, 0}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace frametick::photo
