#include "Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <array>

#include "QtText.h"

namespace frametick::ui::qt {
namespace {

// Debian's fonts-wine carries a Tahoma in a folder fontconfig does not search.
constexpr std::array<const char*, 2> kExtraFontFiles{
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

void registerExtraFontsOnce() {
    static const bool registered = [] {
        for (const char* path : kExtraFontFiles)
            if (QFile::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        return true;
    }();
    (void)registered;
}

}  // namespace

QFont windowFont(const ui::Font& font) {
    const QString face = fromAnsi(font.face);
    if (!QFontDatabase::hasFamily(face)) registerExtraFontsOnce();
    QFont result = QFontDatabase::hasFamily(face) ? QFont(face) : QApplication::font();
    // A negative height is the character height in pixels; Qt's high-DPI scaling
    // turns these into device pixels as it does every other length of the window.
    result.setPixelSize(font.height < 0 ? -font.height : font.height);
    return result;
}

}  // namespace frametick::ui::qt
