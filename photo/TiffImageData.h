#pragma once
// Where a TIFF-based file (TIFF, DNG, CR2, NEF, ARW, PEF, ORF, RW2) keeps its image
// data: the strips, tiles and JPEG images its directories point to, most of a raw's
// bytes and nothing a reading uses. libexiv2 parses such a file as one block in
// memory; the reader gives it the file with these ranges left as zeros, unread.
//
// Only the directories are walked (IFD0 and the ones after it, their SubIFDs, the
// EXIF, GPS and interoperability directories), through `read`, each bounded; a range
// that any directory or value of theirs overlaps is read after all, and so is
// everything when the structure is not one this can follow. Pure code over bytes:
// nothing here touches the file or the library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace frametick::photo {

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool operator==(const ByteRange&) const = default;
};

// Fills `file[offset, offset + size)` from the file (the bytes the walk needs).
using FillRange = std::function<void(std::uint64_t offset, std::size_t size)>;

// A range of image data shorter than this is read with the rest: it saves little.
inline constexpr std::uint64_t kMinUnreadImageData = 64 * 1024;

// `file`: the file's size in memory, zeros where not yet filled; the walk fills what
// it reads of it through `fill`. Returns the ranges of image data to leave unread, in
// order, apart, none shorter than kMinUnreadImageData.
std::vector<ByteRange> tiffImageData(std::span<const std::uint8_t> file, const FillRange& fill);

}  // namespace frametick::photo
