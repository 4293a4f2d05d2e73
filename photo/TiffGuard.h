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
// `tiff` starts with a TIFF header ("II*\0", "MM\0*" or a raw format's variant).
// Returns one sentence per entry left out; changes only the counts of those entries
// and the tags and types of the arrays hidden from libexiv2.
std::vector<std::string> guardTiff(std::span<std::uint8_t> tiff);

// The same for a block that may hold a TIFF structure, bare or after "Exif\0\0" and
// an offset (as JPEG, PNG, WebP and HEIF files carry EXIF data, and CR3 its boxes);
// anything else is left alone.
std::vector<std::string> guardExifBlock(std::span<std::uint8_t> block);

// A maker note's bytes as guardTiff left them: Sony's hidden arrays get their type back.
void restoreHiddenArrays(std::span<std::uint8_t> note);

}  // namespace frametick::photo
