#pragma once
// The identification texts and the date taken, from a photo's EXIF data.

#include <optional>
#include <string>
#include <string_view>

#include "photo/PhotoReading.h"

namespace Exiv2 {
class ExifData;
}

namespace frametick::photo {

// Fills make, model, serial, owner, artist, copyright, firmware and date taken.
// Returns whether the serial came from the maker note (not from EXIF's BodySerialNumber).
bool fillFields(const Exiv2::ExifData& exif, PhotoReading& reading);

// "2019:03:01 12:34:56" (and an optional "+01:00" offset) as ISO 8601
// ("2019-03-01T12:34:56+01:00"); nothing for a date that is blank or malformed.
std::optional<std::string> isoDate(std::string_view exifDate, std::string_view exifOffset);

// A text as the camera wrote it, without padding: no trailing NULs or blanks; a NUL
// inside ends it (Copyright holds photographer and editor apart, joined with "; ").
std::string cleanText(std::string_view raw);

}  // namespace frametick::photo
