// The entry of photo-reader.so: the reader of PhotoReader.cpp, linked in whole.

#include <exiv2/exiv2.hpp>

#include "photo/module/ReaderModule.h"

namespace {

// The XMP namespaces a photo registers stay in libexiv2's registry until it is told
// to let them go: at the process's end, before libexiv2's own statics (it was
// loaded, and made them, before this module's).
struct XmpNamespacesRelease {
    ~XmpNamespacesRelease() { Exiv2::XmpParser::terminate(); }
} xmpNamespacesRelease;

constexpr frametick::photo::ReaderModuleEntry kEntry{frametick::photo::kReaderModuleVersion,
                                                     &frametick::photo::readPhoto,
                                                     &frametick::photo::readPhotoData};

}  // namespace

extern "C" __attribute__((visibility("default"))) const frametick::photo::ReaderModuleEntry*
frametick_photo_reader_entry() {
    return &kEntry;
}
