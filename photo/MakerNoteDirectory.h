#pragma once
// The entries of a maker note's directory, read from the maker note's own bytes.
//
// libexiv2 takes some maker-note blocks apart into fields (and deciphers some Nikon
// ones) without keeping their bytes, but it keeps the whole maker note as the file
// holds it (Exif.Photo.MakerNote) with its place in the TIFF structure
// (Exif.MakerNote.Offset). The decoders need each block's bytes as written, so this
// walks that one directory; nothing here touches the file or the library.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace frametick::photo {

struct MakerNoteEntries {
    bool littleEndian = true;  // the directory's own byte order
    std::map<std::uint16_t, std::vector<std::uint8_t>> tags;
    // Tags whose value lies outside the maker note's bytes (their data is skipped).
    std::vector<std::uint16_t> outside;
    // Tags the directory holds more than once with different values: which one the
    // camera meant cannot be told, so none of them is kept.
    std::vector<std::uint16_t> ambiguous;
    // The directory's first entry has no valid type: the mark of a directory that is
    // not one (a damaged file, or a maker note of another layout).
    bool firstEntryInvalid = false;
    // Empty when the directory could be read; else why not, one plain sentence.
    std::string failure;
};

// `note`: the maker note's bytes; `offsetInTiff`: where they start, counted from the
// TIFF header that the file's EXIF offsets count from; `littleEndian`: the byte order
// libexiv2 found for the maker note, else the one its header names, else Intel's.
MakerNoteEntries readMakerNoteEntries(std::span<const std::uint8_t> note, std::uint64_t offsetInTiff,
                                      std::optional<bool> littleEndian);

}  // namespace frametick::photo
