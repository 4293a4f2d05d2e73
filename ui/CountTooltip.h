#pragma once
// The tooltip of the count field (Edit4): where the number came from, then how much of
// the body's rated shutter life it has used. Either sentence may be absent.

#include <string>
#include <string_view>

namespace frametick::ui {

// The present sentences, one per line; empty when both are.
inline std::string countTooltip(std::string_view origin, std::string_view wear) {
    std::string text(origin);
    if (!text.empty() && !wear.empty()) text += '\n';
    text += wear;
    return text;
}

}  // namespace frametick::ui
