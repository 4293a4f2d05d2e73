#pragma once
// The program from its application object on: title, style, the main window, the
// message loop, and the display of an exception that reaches the entry.

#include <memory>

#include "camera/CameraBackend.h"
#include "ui/qt/Application.h"
#include "ui/qt/MainForm.h"

namespace frametick::app {

// Everything before the message loop; returns the main window, shown. The style's
// absence is reported in its dialog and start-up goes on in the default look.
std::unique_ptr<ui::qt::TForm1> startUp(CameraBackend& backend);

// startUp and the message loop until the main window is closed. An exception that
// escapes either is shown, and ends the program. Returns 0.
int runApplication(ui::qt::Application& application, CameraBackend& backend);

}  // namespace frametick::app
