// Which bytes of a photo on a camera's card its metadata needs, found from bytes the
// camera sent: the input is the whole file, of which a head is held at first (its
// first byte says how much), then whatever the metadata asks for, round after round
// as a reading does. Every range asked for must lie within the file, be new, and the
// rounds must end.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "cardcount/MetadataSpan.h"

using frametick::cardcount::PartialFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t held = std::min<std::size_t>(size - 1, std::size_t{data[0]} * 64);
    ++data;
    --size;
    PartialFile file;
    file.fileSize = size;
    file.bytes.assign(size, 0);
    file.have.assign(size, false);
    std::copy_n(data, held, file.bytes.begin());
    std::fill_n(file.have.begin(), held, true);

    // Each round holds at least one more byte, so a file of n bytes needs at most n.
    for (std::size_t round = 0; round <= size; ++round) {
        const auto missing = frametick::cardcount::missingMetadata(file);
        if (missing.empty()) return 0;
        for (const auto& range : missing) {
            FRAMETICK_FUZZ_CHECK(range.size > 0);
            FRAMETICK_FUZZ_CHECK(range.end() <= size);
            FRAMETICK_FUZZ_CHECK(!file.holds(range));
        }
        for (const auto& range : missing) {
            std::copy_n(data + range.offset, range.size, file.bytes.begin() + static_cast<std::ptrdiff_t>(range.offset));
            std::fill_n(file.have.begin() + static_cast<std::ptrdiff_t>(range.offset), range.size, true);
        }
    }
    FRAMETICK_FUZZ_CHECK(false);  // never ended
    return 0;
}
