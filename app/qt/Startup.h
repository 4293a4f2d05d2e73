#pragma once
// The program from its application object on: title, style, the main window, the
// message loop, and the display of an exception that reaches the entry.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/BackendChoice.h"
#include "camera/CameraBackend.h"
#include "ui/CountMeaning.h"
#include "ui/qt/Application.h"
#include "ui/qt/MainForm.h"

namespace frametick::app {

// The backend the options ask for (a stand-in that reports the SDK's absence where
// the platform has none). When it cannot be made, the error goes to `err` and into
// a message box, for a window started from a desktop entry has no terminal, and
// nullptr comes back with the program's exit status in `status`.
std::unique_ptr<CameraBackend> openBackend(const BackendChoice& choice, std::ostream& err, int& status);

// Everything before the message loop; returns the main window, shown. The style's
// absence is reported in its dialog and start-up goes on in the default look.
// `photos` (named on the command line, or by a file manager's "Open With") are read
// as a drop once the loop runs, so that the window is on the screen first.
// `recorder` (optional) is handed every finished reading with a count; `sharing`
// (optional, outlives the window) makes what Copy Reading and Save Report give;
// `cameraOrigin` says how Connect reaches the camera (ui::cameraOrigin).
std::unique_ptr<ui::qt::TForm1> startUp(CameraBackend& backend, const std::vector<std::string>& photos = {},
                                        const ui::WindowReadings::Recorder& recorder = {},
                                        ui::ReadingSharing* sharing = nullptr,
                                        std::string_view cameraOrigin = ui::kOverUsb);

// startUp and the message loop until the main window is closed. An exception that
// escapes either is shown, and ends the program. Returns 0.
int runApplication(ui::qt::Application& application, CameraBackend& backend,
                   const std::vector<std::string>& photos = {},
                   const ui::WindowReadings::Recorder& recorder = {},
                   ui::ReadingSharing* sharing = nullptr, std::string_view cameraOrigin = ui::kOverUsb);

}  // namespace frametick::app
