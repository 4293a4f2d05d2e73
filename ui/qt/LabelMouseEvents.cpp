#include "LabelMouseEvents.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>

namespace frametick::ui::qt {

LabelMouseEvents::LabelMouseEvents(QWidget* label) : QObject(label), label_(label) {
    label_->installEventFilter(this);
    watchWindow();
}

// The window exists once the label's top-level widget has been created, which
// happens before the label is first shown.
void LabelMouseEvents::watchWindow() {
    QWindow* window = label_->window()->windowHandle();
    if (window == window_) return;
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (window_) window_->installEventFilter(this);
}

bool LabelMouseEvents::isOverLabel(const QPointF& windowPosition) const {
    const QWidget* top = label_->window();
    return top->childAt(windowPosition.toPoint()) == label_;
}

bool LabelMouseEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_) {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::WinIdChange:
                watchWindow();
                break;
            case QEvent::Enter:
                emit mouseEnter();
                break;
            case QEvent::Leave:
                emit mouseLeave();
                break;
            case QEvent::MouseButtonRelease:
                // Qt delivers a left release here only after a left press on the label.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit mouseUp();
                break;
            default:
                break;
        }
    } else if (watched == window_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // An open popup (a field's context menu) takes the mouse for itself.
        if (mouse->button() != Qt::LeftButton && !QApplication::activePopupWidget() && label_->isVisible() &&
            isOverLabel(mouse->position()))
            emit mouseUp();
    }
    return false;
}

}  // namespace frametick::ui::qt
