#pragma once
// libexiv2 takes many maker-note entries apart into one record per value, a few
// hundred bytes each: one changed count byte in a raw file can ask for gigabytes.
// Before libexiv2 parses a TIFF structure, this walks to its maker note and sets the
// count of every entry past the limits of ReadLimits.h to zero, so libexiv2 passes it
// by. The rest of the metadata is read as usual. A Make or Model of more values than a
// text may hold is shortened too: libexiv2 prints each whole before we see it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace frametick::photo {

// Sony's arrays that no reading uses (0x2010, 0x94xx) are shown to libexiv2 under a
// tag it does not know, so it does not take them apart value by value;
// restoreHiddenArrays gives a maker note copied out of the parsed data their tags and
// types back.
//
// libexiv2 builds a record and a key for every entry of a maker note, and takes
// many of them apart further: most of what a photo costs. Given `trimmed`, the guard
// also leaves out of each maker-note directory the entries no reading takes from
// libexiv2 (ExifFields.cpp reads serials, owners and firmware of a few tags; our
// decoders read the rest from the note's own bytes), keeping what was left out:
// `shown` is the note as libexiv2 sees it, `whole` as it was before. Keep the
// vector as long as the parsed metadata, and give the note its entries back with
// restoreTrimmedNote.
struct TrimmedMakerNote {
    std::vector<std::uint8_t> shown;
    std::vector<std::uint8_t> whole;
};

// `tiff` starts with a TIFF header ("II*\0", "MM\0*" or a raw format's variant).
// Returns one sentence per entry left out for its size; changes only the counts of
// those entries, the tags and types of the arrays hidden from libexiv2 and, with
// `trimmed`, the maker-note directories trimmed.
std::vector<std::string> guardTiff(std::span<std::uint8_t> tiff, std::vector<TrimmedMakerNote>* trimmed = nullptr);

// The same for a block that may hold a TIFF structure, bare or after "Exif\0\0" and
// an offset (as JPEG, PNG, WebP and HEIF files carry EXIF data, and CR3 its boxes);
// anything else is left alone.
std::vector<std::string> guardExifBlock(std::span<std::uint8_t> block,
                                        std::vector<TrimmedMakerNote>* trimmed = nullptr);

// A maker note copied out of the parsed data, with its left-out entries back where
// it is one of `trimmed`'s; any other note is left as it is.
void restoreTrimmedNote(std::vector<std::uint8_t>& note, const std::vector<TrimmedMakerNote>& trimmed);

// A maker note's bytes as guardTiff left them: Sony's hidden arrays get their type back.
void restoreHiddenArrays(std::span<std::uint8_t> note);

}  // namespace frametick::photo
