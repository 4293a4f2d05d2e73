/*
 * Connects the box walk to libexiv2: one function reads Canon's boxes through the image's own file
 * access, the other decodes them as separate TIFF files and merges the results into one EXIF set.
 * CMT4 is not merged.
 */
#include "photo/Cr3Metadata.h"

#include <limits>
#include <string>
#include <vector>

namespace frametick::photo {
namespace {

// Adds the directory of `tiff` to `exif` under `group` ("Image", "Photo", "Canon").
void addDirectory(Exiv2::ExifData& exif, const std::vector<std::uint8_t>& tiff, const std::string& group) {
    if (tiff.empty() || tiff.size() > std::numeric_limits<std::uint32_t>::max()) return;
    Exiv2::ExifData directory;
    Exiv2::ExifParser::decode(directory, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
    for (const Exiv2::Exifdatum& datum : directory) {
        // Decoding a box on its own files its first directory under "Image", whichever box it is;
        // the next line stores the same tag under the group the box stands for.
        if (datum.groupName() != "Image") continue;  // sub-directories it followed belong to none of ours
        exif.add(Exiv2::ExifKey(datum.tag(), group), &datum.value());
    }
}

}  // namespace

std::optional<CanonMetadataBoxes> canonBoxesOf(Exiv2::Image& image) {
    if (image.imageType() != Exiv2::ImageType::bmff) return std::nullopt;
    Exiv2::BasicIo& io = image.io();
    if (io.open() != 0) return std::nullopt;
    // Closes the file on every return below; `read` holds a reference to `io` and is used only
    // until then.
    Exiv2::IoCloser closer(io);
    const std::uint64_t size = io.size();
    const ReadAt read = [&io](std::uint64_t offset, std::size_t length) {
        std::vector<std::uint8_t> bytes;
        // seek and read take a `long`, which has 32 bits on Windows. An offset past its maximum
        // gives no bytes, so the box walk ends there.
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
            length > static_cast<std::size_t>(std::numeric_limits<long>::max()))
            return bytes;
        if (io.seek(static_cast<long>(offset), Exiv2::BasicIo::beg) != 0) return bytes;
        bytes.resize(length);
        const long got = io.read(bytes.data(), static_cast<long>(length));
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    };
    return findCanonMetadataBoxes(size, read);
}

Exiv2::ExifData exifOfCanonBoxes(const CanonMetadataBoxes& boxes) {
    Exiv2::ExifData exif;
    addDirectory(exif, boxes.cmt1, "Image");
    addDirectory(exif, boxes.cmt2, "Photo");
    addDirectory(exif, boxes.cmt3, "Canon");
    return exif;
}

}  // namespace frametick::photo
