#pragma once
// What one photo's reading may cost, whatever its bytes say: a damaged or hostile
// file gets a note naming what was too large, and the run goes on.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace frametick::photo {

// Formats that libexiv2 parses as one TIFF structure (TIFF, CR2, NEF, DNG, ARW, PEF,
// ORF, RW2) need the whole file in memory at once; it is read, not mapped.
constexpr std::uint64_t kMaxWholeFileBytes = 160ull << 20;
// The bytes libexiv2 may ask for by reading (blocks and headers of the other formats).
constexpr std::uint64_t kMaxReadBytes = 160ull << 20;
// The bytes it may look at one at a time, searching for a marker: real files need a
// few; a run of empty space needs them all.
constexpr std::uint64_t kMaxScannedBytes = 16ull << 20;

// A maker-note entry that libexiv2 would take apart into this many values or more
// costs hundreds of megabytes; no camera writes one that large.
constexpr std::uint32_t kMaxMakerNoteValues = 65536;
// And all of one maker note's entries together.
constexpr std::uint64_t kMaxMakerNoteTotalValues = 262144;

// Each text of a reading, in bytes of UTF-8.
constexpr std::size_t kMaxTextBytes = 4096;

// Thrown from inside a reading when a limit is met: `what()` is the note's sentence.
class ReadLimitExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when the file is cut short while it is read.
class FileChanged : public std::runtime_error {
public:
    FileChanged() : std::runtime_error("The file changed while it was read.") {}
};

// "160 MB": a limit as a person reads it (binary megabytes, as the constants are).
inline std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace frametick::photo
