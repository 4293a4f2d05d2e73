#pragma once
// Whether a photo's text is UTF-8, and where a long one may be cut.

#include <cstddef>
#include <string_view>

namespace frametick::photo {

// How many bytes from the start of `text` are whole, well-formed UTF-8 sequences:
// an overlong form, an encoded surrogate (U+D800..U+DFFF), a code point past
// U+10FFFF, a stray continuation byte or a sequence cut short each end it.
std::size_t validUtf8Length(std::string_view text);

inline bool isValidUtf8(std::string_view text) { return validUtf8Length(text) == text.size(); }

// Where `text` is cut to keep at most `bound` bytes: `bound`, or the start of the
// character the bound falls inside (the text's size when it is no longer).
std::size_t utf8CutPoint(std::string_view text, std::size_t bound);

}  // namespace frametick::photo
