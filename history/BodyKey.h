#pragma once
// Which body a reading is of, whichever way it was read. A body names itself in
// slightly different words on each path: over USB "Nikon Corporation", "D5300" and
// "0002567806"; in its photos "NIKON CORPORATION", "NIKON D5300" and "2567806". The
// history groups readings by this key, so that they are one body.

#include <string>
#include <string_view>
#include <utility>

namespace frametick::history {

// The model in upper case without white space and without a leading word that
// repeats the make's first word (never the whole model), then the serial as
// serialKey gives it. The make itself is left out: bodies of one model and serial
// are one body, whichever spelling of the maker each path gives.
std::string bodyKey(std::string_view make, std::string_view model, std::string_view serial);

// A serial as it is compared: upper case, without white space, without the "No="
// that older Nikon bodies write before it, and without leading zeros (libgphoto2
// pads a Nikon's serial with them).
std::string serialKey(std::string_view serial);

// The model parts of body keys a name a person gives may stand for: the name itself,
// and the name without its first word ("NIKON D5300" is the body key's "D5300").
std::pair<std::string, std::string> modelKeysOfName(std::string_view name);

}  // namespace frametick::history
