#pragma once
// The SDK's 8-bit texts are in the system's ANSI code page. Where the system has
// none (Linux), Windows-1252 stands in for it, so both builds show the same text.

#include <optional>
#include <string>
#include <string_view>

namespace frametick {

std::u16string ansiToUtf16(std::string_view text);
std::string ansiToUtf8(std::string_view text);

}  // namespace frametick

namespace frametick {

// The reverse, for texts written by people (scenario files): each character becomes
// its Windows-1252 byte. nullopt when the text is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> utf8ToAnsi(std::string_view text);

// One code point from the front of `text`, which it then leaves out; nullopt for an
// empty text or a malformed, overlong or surrogate sequence (nothing is taken then).
std::optional<char32_t> takeUtf8(std::string_view& text);

// The same for texts from outside that must be shown whatever they hold (a photo's
// metadata, file names): a character the code page lacks becomes '?', as Windows'
// own conversion makes it, and a byte that is not part of valid UTF-8 is taken as
// the Windows-1252 byte it is (older cameras write Latin-1).
std::string utf8ToAnsiReplacing(std::string_view text);

}  // namespace frametick
