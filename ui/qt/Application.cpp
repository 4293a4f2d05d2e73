#include "Application.h"

#include <exception>

#include "Dialogs.h"

namespace frametick::ui::qt {
namespace {

QString& storedTitle() {
    static QString title;
    return title;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

// Kept apart from QGuiApplication's display name, which Qt would append to every
// window's caption.
void Application::setTitle(const QString& title) { storedTitle() = title; }

QString Application::title() { return storedTitle(); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showException(QString());
    }
    return false;
}

}  // namespace frametick::ui::qt
