#pragma once
// Which bytes of a photo hold its metadata, from the bytes read so far: a JPEG's
// segments before its image data, a TIFF-based raw's directories and the values they
// point to (the EXIF block, the maker note), a HEIF file's boxes and its Exif item.
// Reading a photo off a camera's card starts with its head and reads further only
// where these say the metadata lies.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace frametick::cardcount {

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t end() const { return offset + size; }
};

// A file's bytes as far as they have been read: `have[i]` says whether byte i is real.
struct PartialFile {
    std::vector<std::uint8_t> bytes;
    std::vector<bool> have;
    std::uint64_t fileSize = 0;

    bool holds(const ByteRange& range) const;
};

struct MetadataNeeds {
    // The ranges the metadata needs that the file does not hold yet, each within the file.
    std::vector<ByteRange> ranges;
    // The metadata says part of it lies past the file's size: the file as given is cut short.
    bool pastTheEnd = false;
};

MetadataNeeds metadataNeeds(const PartialFile& file);

// Only the ranges: empty when everything known to be needed is there (or the format
// is not one of these).
std::vector<ByteRange> missingMetadata(const PartialFile& file);

}  // namespace frametick::cardcount
