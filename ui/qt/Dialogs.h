#pragma once
// The program's message boxes.

#include <QString>
#include <exception>
#include <string>

namespace frametick::ui::qt {

// A plain message: no icon, one OK button, the application title as caption,
// centred on the screen. Returns when the user dismisses it.
void showMessage(const QString& text);

// An error the program reports under its own caption: error icon, one Close button.
void showErrorDialog(const QString& caption, const QString& text);

// An exception nothing else handled: error icon, one OK button, the application
// title as caption, the text as exceptionDisplayText makes it.
void showException(const std::exception& exception);
void showException(const QString& message);

// The innermost non-empty message of a chain of nested exceptions.
std::string exceptionMessage(const std::exception& exception);

// The message with a full stop added when its last character's code is above the
// full stop's (so "failed" gets one and "failed!" or "failed." do not).
QString exceptionDisplayText(const QString& message);

}  // namespace frametick::ui::qt
