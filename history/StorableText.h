#pragma once
// What a store is given: texts that are valid UTF-8 and within the readers' own
// bound, whatever a camera, a photo's file name or another desk's file held. A
// server refuses a row whose text is not UTF-8, and a row refused is a reading lost
// (or, waiting on a desk, one that would block those behind it).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Reading.h"

namespace frametick::history {

// The longest text a reading keeps, in bytes: the photo and camera readers' bound.
inline constexpr std::size_t kMaxStoredTextBytes = 4096;
// The largest count a history takes: no camera's counter holds more than 32 bits,
// and a larger number is a fault of the reader or a forgery, not a worn body.
inline constexpr std::uint64_t kMaxStoredCount = 0xFFFF'FFFFull;

// `text` with every byte that does not start a well-formed UTF-8 sequence (a stray
// continuation byte, a sequence cut short, an overlong form, an encoded surrogate, a
// code point past U+10FFFF) replaced by U+FFFD, then cut at a character's start to
// at most kMaxStoredTextBytes bytes.
std::string storableText(std::string_view text);

// The reading with each of its texts storable.
Reading storableReading(const Reading& reading);

}  // namespace frametick::history
