#pragma once
// The application object: the title that captions the program's own message
// boxes, and the last stop for an exception that escapes an event handler: it is
// shown and the program goes on.

#include <QApplication>
#include <QString>

namespace frametick::ui::qt {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    static void setTitle(const QString& title);
    static QString title();

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace frametick::ui::qt
