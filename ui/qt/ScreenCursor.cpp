#include "ScreenCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace frametick::ui::qt {

// Qt keeps override cursors on a stack; the program's cursor is one value, so the
// stack holds at most one entry and Default empties it.
void setScreenCursor(ScreenCursor cursor) {
    if (cursor == ScreenCursor::Default) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        return;
    }
    const QCursor hand(Qt::PointingHandCursor);
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(hand);
    else
        QGuiApplication::setOverrideCursor(hand);
}

ScreenCursor screenCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::PointingHandCursor ? ScreenCursor::HandPoint : ScreenCursor::Default;
}

}  // namespace frametick::ui::qt
