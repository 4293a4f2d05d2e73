#pragma once
// The About box's text and the link's address, as 8-bit text for every front end.

#include <string>
#include <string_view>

namespace frametick::ui {

// The five About lines joined by CR LF, with none at the end.
std::string aboutMessage();

// The address the link label shows and opens: a build setting.
std::string_view webAddress();

// "Style 'Auric' not found"
std::string styleNotFoundMessage();

}  // namespace frametick::ui
