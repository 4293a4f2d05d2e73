#pragma once
// Canon's CR3 files (ISO base media files) keep their EXIF in boxes of their own
// inside a Canon "uuid" box of "moov": CMT1 (the first image directory), CMT2 (the
// EXIF directory), CMT3 (the maker note) and CMT4 (GPS), each a small TIFF file.
// libexiv2 0.27 parses them but keeps no maker-note bytes, so the count decoders
// get CMT3 from here. Pure code over bytes: the file is read through `ReadAt`, in
// bounded pieces, and nothing here touches the library.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace frametick::photo {

// Up to `size` bytes from `offset` of the file; fewer where the file ends.
using ReadAt = std::function<std::vector<std::uint8_t>(std::uint64_t offset, std::size_t size)>;

struct CanonMetadataBoxes {
    // Each box's contents (a TIFF header and its directories), empty when absent.
    std::vector<std::uint8_t> cmt1, cmt2, cmt3, cmt4;
};

// A metadata box larger than this is not Canon's: the real ones are a few kilobytes.
inline constexpr std::size_t kMaxCanonMetadataBox = 4u << 20;

// Canon's metadata boxes of a CR3 (or of any ISO base media file that holds them);
// nothing when the file is not one or holds none of them.
std::optional<CanonMetadataBoxes> findCanonMetadataBoxes(std::uint64_t fileSize, const ReadAt& read);

// The maker note inside a CMT3 box: its directory's bytes, where they start in the
// box's TIFF (the offsets count from there) and its byte order.
struct TiffMakerNote {
    std::span<const std::uint8_t> directory;
    std::uint64_t offsetInTiff = 0;
    bool littleEndian = true;
};
std::optional<TiffMakerNote> makerNoteOfTiff(std::span<const std::uint8_t> tiff);

}  // namespace frametick::photo
