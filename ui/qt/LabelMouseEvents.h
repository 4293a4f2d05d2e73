#pragma once
// A label's mouse events as a Windows label has them. A left press on the label
// captures the mouse, so the left button's release anywhere after it is the
// label's; the other buttons do not capture, so their releases count wherever they
// were pressed, but only over the label. Qt hands every release to the widget that
// took the press, so the other buttons are watched on the label's window.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace frametick::ui::qt {

class LabelMouseEvents : public QObject {
    Q_OBJECT
public:
    explicit LabelMouseEvents(QWidget* label);

signals:
    void mouseUp();
    void mouseEnter();
    void mouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();
    bool isOverLabel(const QPointF& windowPosition) const;

    QWidget* label_;
    QPointer<QWindow> window_;
};

}  // namespace frametick::ui::qt
