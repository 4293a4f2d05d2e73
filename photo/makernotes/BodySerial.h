#pragma once
// The body's serial number as a maker note records it, in the form ExifTool prints:
// the number people read on the body's plate and in the maker's own software.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "photo/makernotes/MakerNote.h"

namespace frametick::photo {

// Canon keeps its serial (maker-note tag 0x000c) as a 32-bit number whose printed
// form depends on the body: the EOS D30's as four hex digits of its high half and five
// decimal digits of its low half, the EOS-1D family's with at least six digits, every
// other body's with ten.
std::string canonSerialText(std::uint32_t value, std::string_view model);

// The maker-note tags that hold the body's serial, by maker (as CountDispatch names
// makers: "Canon", "Nikon", "Pentax"). Never an internal serial (Canon's 0x0096,
// Pentax's 0x0004), which is another number.
enum class SerialForm { Text, CanonNumber };
struct SerialTag {
    std::string_view maker;
    std::uint16_t tag;
    SerialForm form;
};

// The serial a maker note's entries give, for a maker note libexiv2 does not read
// (one that a DNG converter moved into DNGPrivateData); nothing when they hold none.
// Where a maker writes two serial tags, the later one (Nikon's older 0x00a0 after its
// 0x001d) wins, as in ExifTool, which keeps the last one it meets.
std::optional<std::string> makerNoteSerial(const MakerNote& note, std::string_view maker);

// The serial of an Olympus or OM System maker note's Equipment directory (tag 0x2010,
// entry 0x0101), read from the maker note's bytes: libexiv2 does not descend into the
// directory where older bodies (the E-1) give it the type "undefined". `offsetInTiff`:
// where the maker note starts in the TIFF structure (the older header's offsets count
// from the TIFF header); `tiffLittleEndian`: the file's byte order, which that header
// uses. Nothing for another maker's note, or one that holds no serial.
std::optional<std::string> olympusEquipmentSerial(std::span<const std::uint8_t> note, std::uint64_t offsetInTiff,
                                                  bool tiffLittleEndian);

}  // namespace frametick::photo
