#pragma once
// A CR3's metadata through Canon's own boxes: the maker note libexiv2 keeps no bytes
// of, and the EXIF of a file libexiv2 refuses as a whole for a fault in a box the
// metadata does not need (ExifTool's sample CR3 cuts its preview short but keeps the
// preview box's size).

#include <exiv2/exiv2.hpp>

#include <optional>

#include "photo/BmffMakerNote.h"

namespace frametick::photo {

// Canon's metadata boxes of an ISO base media image, read through the image's own
// file access; nothing for other images or when there are none.
std::optional<CanonMetadataBoxes> canonBoxesOf(Exiv2::Image& image);

// The EXIF libexiv2 would give for these boxes: CMT1 as the first image directory,
// CMT2 as the EXIF directory, CMT3 as Canon's maker note.
Exiv2::ExifData exifOfCanonBoxes(const CanonMetadataBoxes& boxes);

}  // namespace frametick::photo
