#include "Dialogs.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "Application.h"

namespace frametick::ui::qt {
namespace {

constexpr char16_t kFullStop = u'.';

// Without a parent the box is application-modal and centred on the screen.
void runBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QMessageBox::StandardButton button) {
    QMessageBox box(icon, caption, text, button);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void showMessage(const QString& text) {
    runBox(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
}

void showErrorDialog(const QString& caption, const QString& text) {
    runBox(QMessageBox::Critical, caption, text, QMessageBox::Close);
}

void showException(const std::exception& exception) {
    showException(QString::fromLocal8Bit(exceptionMessage(exception)));
}

void showException(const QString& message) {
    runBox(QMessageBox::Critical, Application::title(), exceptionDisplayText(message), QMessageBox::Ok);
}

std::string exceptionMessage(const std::exception& exception) {
    std::string message = exception.what();
    try {
        std::rethrow_if_nested(exception);
    } catch (const std::exception& inner) {
        if (auto innerMessage = exceptionMessage(inner); !innerMessage.empty()) message = std::move(innerMessage);
    } catch (...) {
    }
    return message;
}

QString exceptionDisplayText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > kFullStop) return message + QChar(kFullStop);
    return message;
}

}  // namespace frametick::ui::qt
