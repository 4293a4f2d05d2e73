#include "AboutMessage.h"

#include "AppTexts.h"

#ifndef FRAMETICK_WEB_ADDRESS
#error "FRAMETICK_WEB_ADDRESS is a build setting"
#endif

namespace frametick::ui {

std::string aboutMessage() {
    std::string text;
    for (std::size_t i = 0; i < kAboutLines.size(); ++i) {
        if (i != 0) text += "\r\n";
        text += kAboutLines[i];
    }
    return text;
}

std::string_view webAddress() { return FRAMETICK_WEB_ADDRESS; }

std::string styleNotFoundMessage() {
    std::string text(kStyleNotFoundFormat);
    text.replace(text.find("%s"), 2, kStyleName);
    return text;
}

}  // namespace frametick::ui
