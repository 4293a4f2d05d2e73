#pragma once
// What the window's tests share: our application object on the offscreen platform,
// a catcher for the modal message boxes a test provokes, and backends to read.

#include <QAbstractButton>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

#include "camera/CameraBackend.h"
#include "camera/virtual/VirtualCameraBackend.h"
#include "ui/qt/Application.h"

namespace frametick::qttest {

// One message box as the user saw it.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
};

// While alive, answers every modal message box: records it and presses its first
// button, so the code that showed it goes on.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &MessageBoxCatcher::answer);
        timer_.start();
    }
    const std::vector<SeenBox>& seen() const { return seen_; }

private:
    void answer() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || handled_.contains(box)) continue;
            handled_.append(box);
            seen_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                             box->isModal() || QApplication::activeModalWidget() == box});
            box->buttons().first()->click();
        }
    }

    QTimer timer_;
    std::vector<SeenBox> seen_;
    QList<QMessageBox*> handled_;
};

// A backend the test can change between readings, as if another camera were plugged in.
class SwitchableBackend final : public CameraBackend {
public:
    explicit SwitchableBackend(std::unique_ptr<CameraBackend> current) : current_(std::move(current)) {}
    void replace(std::unique_ptr<CameraBackend> next) { current_ = std::move(next); }
    CameraSdk& sdk() override { return current_->sdk(); }
    ShutterCountSource& shutterCountSource() override { return current_->shutterCountSource(); }

private:
    std::unique_ptr<CameraBackend> current_;
};

inline std::unique_ptr<CameraBackend> virtualBackend(virtualcam::Scenario scenario) {
    return std::make_unique<virtualcam::VirtualCameraBackend>(std::move(scenario));
}

}  // namespace frametick::qttest

// Runs a test class in our application object, on the offscreen platform unless
// the environment names another.
#define FRAMETICK_QT_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char** argv) {                                                            \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        frametick::ui::qt::Application application(argc, argv);                                  \
        TestClass test;                                                                          \
        return QTest::qExec(&test, argc, argv);                                                  \
    }
