// Whole photo files through the reader, mutated from real camera files (exiv2's test
// files are the seeds): libexiv2's parsers and ours together, as a damaged card gives
// them. Beside the sanitizers, the test runs this under libFuzzer's memory and time
// limits, so that a file that makes libexiv2 take gigabytes or seconds (a maker-note
// count raised by one byte) fails it. Each reading must also keep its texts within the
// limit and give a note whenever it gives no count.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "photo/PhotoReading.h"
#include "photo/ReadLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace frametick::photo;
    const PhotoReading reading = readPhotoData(data, size, "fuzz");
    for (const std::string* text : {&reading.make, &reading.model, &reading.serialNumber, &reading.firmwareVersion,
                                    &reading.ownerName, &reading.artistName, &reading.copyright})
        FRAMETICK_FUZZ_CHECK(text->size() <= kMaxTextBytes);
    FRAMETICK_FUZZ_CHECK(reading.file == "fuzz");
    FRAMETICK_FUZZ_CHECK(reading.shutterCount || reading.mechanicalShutterCount || !reading.note.empty());
    return 0;
}
