#pragma once
// Outside text (a file's keys and values, its name, an argument) made safe to put in
// a message on a terminal: a control character could move the cursor, recolour the
// screen or hide what follows it.

#include <string>
#include <string_view>

namespace frametick {

// The text with every C0 or C1 control character and DEL written as \u00XX (\n, \t
// and \r as themselves escaped) and every byte that is not part of valid UTF-8 as
// \xNN; everything else, backslashes included, as it is.
std::string printable(std::string_view text);

// The same in double quotes, with backslash and double quote escaped too, so that
// the quoted form reads back unambiguously.
std::string printableQuoted(std::string_view text);

}  // namespace frametick
