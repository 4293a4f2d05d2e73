#pragma once
// The reader's texts as the Linux reader gets them from libgphoto2, so that both
// platforms give a body the same seven fields. A PTP string (UCS-2) is kept as the
// UTF-8 DatasetReader gives (the body's make, the vendor's name looked for in it);
// the Linux reader has libgphoto2 convert them to UTF-8 too, whatever the process's
// locale. The SDK seam takes texts in the SDK's 8-bit form (AnsiText.h), so a PTP
// string leaves the reader as its Windows-1252 bytes, as the Linux reader hands it
// over. Canon's event texts and byte-array owner are the camera's own 8-bit bytes:
// libgphoto2 does not convert them, and they go through as they are, up to their
// zero byte.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace frametick::ptp {

// A decoded PTP string as the SDK hands it over: each character as its Windows-1252
// byte, '?' for one the code page lacks (as Windows' own conversion gives it).
std::string ptpStringAsSdkText(std::string_view utf8);

// An 8-bit text value (Canon's event records, a byte array): up to its first zero
// byte, or all of it where it has none.
std::string bytesUpToZero(std::span<const std::uint8_t> bytes);

}  // namespace frametick::ptp
