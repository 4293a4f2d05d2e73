// The entry of photo-reader.so: the reader of PhotoReader.cpp, linked in whole.

#include "photo/module/ReaderModule.h"

namespace {

constexpr frametick::photo::ReaderModuleEntry kEntry{frametick::photo::kReaderModuleVersion,
                                                     &frametick::photo::readPhoto,
                                                     &frametick::photo::readPhotoData};

}  // namespace

extern "C" __attribute__((visibility("default"))) const frametick::photo::ReaderModuleEntry*
frametick_photo_reader_entry() {
    return &kEntry;
}
