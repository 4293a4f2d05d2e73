#pragma once
// What one photo tells of the body that took it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "photo/makernotes/MakerNote.h"

namespace frametick::photo {

// Texts are UTF-8; a text the photo lacks is empty.
struct PhotoReading {
    std::string file;
    std::string make;
    std::string model;
    std::string serialNumber;     // EXIF body serial, else the maker note's
    std::string firmwareVersion;  // the firmware or software text
    std::string ownerName;
    std::string artistName;
    std::string copyright;
    std::optional<std::string> dateTaken;  // ISO 8601, e.g. "2019-03-01T12:34:56"
    std::optional<std::uint64_t> shutterCount;            // total actuations
    std::optional<std::uint64_t> mechanicalShutterCount;  // where the maker counts them apart
    // Fujifilm's counter of photos taken (15 bits, wrapping at 32,768): not a shutter
    // count, so shutterCount stays empty beside it and no wear is reckoned from it.
    std::optional<std::uint64_t> imageCount;
    std::string countSource;  // the maker-note tag a count came from, e.g. "Nikon 0x00a7 ShutterCount"
    // No count: why, in one plain sentence. Also, count or not, what was left out to
    // keep within the reading's limits (a text cut short, an outsized entry passed by).
    std::string note;
};

// The note beside an image count: what it is, and where the body's own count is told.
inline constexpr char kImageCountNote[] =
    "This is the body's image counter, not its shutter count: it counts photos in 15 bits, so it wraps at "
    "32,768, and some firmware updates reset it. The body tells its own shutter count over USB.";

// An image count as every view shows it, so it is never taken for a shutter count:
// "7 (image count, not a shutter count)".
inline std::string imageCountText(std::uint64_t imageCount) {
    return std::to_string(imageCount) + " (image count, not a shutter count)";
}

// The note of a name that is no regular file (a pipe, a device, a socket): such a
// name is never read, since reading it could wait for ever.
inline constexpr char kNotRegularFile[] =
    "This is not a regular file (a device, a pipe or a socket), so it was not opened.";

// Never throws for a bad file: the reason goes into `note`. Safe to call from several
// threads at once. Opens without blocking, reads only a regular file, and reads it
// within the limits of photo/ReadLimits.h; a file cut short or rewritten while it is
// read gets the note "The file changed while it was read."
PhotoReading readPhoto(const std::string& path);

// The same over bytes already in memory; `name` goes into `file`.
PhotoReading readPhotoData(const std::uint8_t* data, std::size_t size, const std::string& name);

}  // namespace frametick::photo
