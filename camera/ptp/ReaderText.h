#pragma once
// The reader's texts as the Linux reader gets them from libgphoto2, so that both
// platforms give a body the same seven fields. libgphoto2 converts a PTP string
// (UCS-2) to the locale's character set, and the command-line reader keeps the C
// locale, whose set is ASCII: a string with any character past it is converted unit
// by unit instead, each such unit becoming '?'. Canon's event texts are 8-bit and go
// through as they are, up to their zero byte.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace frametick::ptp {

// A decoded PTP string (UTF-8, as DatasetReader gives it) as libgphoto2 hands it over:
// ASCII kept, every UTF-16 unit past it '?' (two for a character beyond U+FFFF).
std::string asciiAsLibgphoto2(std::string_view utf8);

// An 8-bit text value (Canon's event records, a byte array): up to its first zero
// byte, or all of it where it has none.
std::string bytesUpToZero(std::span<const std::uint8_t> bytes);

}  // namespace frametick::ptp
