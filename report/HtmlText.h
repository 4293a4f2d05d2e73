#pragma once
// Outside text made safe inside an HTML page: a camera's owner name, a photo's
// artist or file name is shown as text, never read as markup.

#include <string>
#include <string_view>

namespace frametick::app {

// & < > " ' become character references; control characters and bytes that are not
// UTF-8 become U+FFFD. Safe in element content and in quoted attribute values.
std::string htmlText(std::string_view text);

}  // namespace frametick::app
