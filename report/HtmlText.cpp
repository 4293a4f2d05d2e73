#include "HtmlText.h"

#include "PhotoReport.h"

namespace frametick::app {

std::string htmlText(std::string_view text) {
    // printable() replaces the controls and the bytes that are not UTF-8 first.
    const std::string clean = printable(text);
    std::string out;
    out.reserve(clean.size());
    for (char c : clean) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace frametick::app
