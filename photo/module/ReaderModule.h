#pragma once
// The photo reader as a module of its own (photo-reader.so, with libexiv2 and the
// libraries it needs), which the Linux programs load at their first photo: a run that
// reads no photo (--version, a camera, the history) neither maps libexiv2, libexpat
// and zlib nor runs libexiv2's initialisers, which cost more of the start than all
// the rest of the program. The module and the programs come from one build: the
// entry's version only guards against a module left from another build.

#include <cstddef>
#include <cstdint>
#include <string>

#include "photo/PhotoReading.h"

namespace frametick::photo {

struct ReaderModuleEntry {
    unsigned version;
    PhotoReading (*readPhoto)(const std::string& path);
    PhotoReading (*readPhotoData)(const std::uint8_t* data, std::size_t size, const std::string& name);
};

// Raised whenever the entry's layout or meaning changes.
inline constexpr unsigned kReaderModuleVersion = 1;

// The module's one exported symbol: a function returning its entry.
inline constexpr char kReaderModuleSymbol[] = "frametick_photo_reader_entry";
using ReaderModuleEntryFunction = const ReaderModuleEntry* (*)();

}  // namespace frametick::photo
