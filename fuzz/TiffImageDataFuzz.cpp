// The image data of a TIFF structure left unread, found from its directories: the
// input is the file's head, and its first byte says how many zero bytes of 64 KiB
// follow it (image data long enough to be left unread). The walk may fill only
// ranges inside the file; what it leaves unread must lie inside it too, in order,
// apart, each at least kMinUnreadImageData long, and never hold the bytes it filled.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "photo/TiffImageData.h"

using frametick::photo::ByteRange;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    constexpr std::size_t kPadUnit = 64 * 1024;
    const std::size_t padding = static_cast<std::size_t>(data[0] % 32) * kPadUnit;
    ++data;
    --size;
    std::vector<std::uint8_t> file(size + padding, 0);
    std::vector<ByteRange> filled;
    const frametick::photo::FillRange fill = [&](std::uint64_t offset, std::size_t count) {
        FRAMETICK_FUZZ_CHECK(offset <= file.size() && count <= file.size() - offset);
        if (offset < size) std::memcpy(file.data() + offset, data + offset, std::min<std::size_t>(count, size - offset));
        filled.push_back({offset, count});
    };
    const std::vector<ByteRange> unread = frametick::photo::tiffImageData(file, fill);
    std::uint64_t end = 0;
    for (const ByteRange& range : unread) {
        FRAMETICK_FUZZ_CHECK(range.size >= frametick::photo::kMinUnreadImageData);
        FRAMETICK_FUZZ_CHECK(range.offset >= end && range.offset <= file.size() && range.size <= file.size() - range.offset);
        end = range.offset + range.size;
        for (const ByteRange& one : filled)
            FRAMETICK_FUZZ_CHECK(one.offset + one.size <= range.offset || one.offset >= end);
    }
    return 0;
}
