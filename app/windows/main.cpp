// The Windows program's entry: the application object, the style, the main window
// (with the photos named on the command line, read as a drop) and the message loop,
// inside one guard that shows whatever escapes.

#include <windows.h>

#include <exception>
#include <iostream>
#include <stdexcept>

#include "app/BackendChoice.h"
#include "app/windows/PhotoArguments.h"
#include "ui/AppTexts.h"
#include "ui/win32/Main.h"
#include "ui/win32/vcl/Application.h"
#include "ui/win32/vcl/Style.h"
#ifdef FRAMETICK_HAVE_HISTORY
#include "keeping/HistoryRecording.h"
#include "keeping/WindowSharing.h"
#endif

namespace {
frametick::ui::win32::TForm1* Form1 = nullptr;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using frametick::vcl::application;
    using frametick::vcl::StyleManager;
    try {
        try {
            application().initialize();
            application().setMainFormOnTaskBar(true);
            application().setTitle(frametick::ui::kApplicationTitle);
            StyleManager::trySetStyle(frametick::ui::kStyleName, true);
            application().createForm(Form1);
            // Connect reads as frametick-cli.exe does: EDSDK's Canon bodies, else any
            // camera over WPD, and the card's newest photo for a body that keeps its
            // count to itself.
            Form1->setBackendMaker([] { return frametick::app::makeBackend(frametick::app::BackendChoice{}); });
#ifdef FRAMETICK_HAVE_HISTORY
            // Every reading with a count is kept, as frametick-cli.exe keeps it; what goes
            // wrong with the history file is said on standard error and never costs the
            // reading. The cameras come over USB, through EDSDK.DLL or WPD.
            frametick::history::ProcessEnvironment environment;
            frametick::app::HistorySession history({}, environment, std::cerr, "frametick");
            // Recorded off the window's thread: the window never waits on the server.
            frametick::app::WindowRecorder recording(history, "usb");
            Form1->recordReadings(recording.recorder());
            // The context menu's Copy Reading and Save Report, as frametick-cli.exe
            // prints and writes them.
            frametick::app::WindowSharing sharing(history, std::cerr);
            Form1->setSharing(&sharing);
#endif
            Form1->openFiles(frametick::app::photoArguments());
            application().run();
        } catch (const std::exception&) {
            throw;
        } catch (...) {
            // Anything that is not an exception of ours is shown as one with no message.
            throw std::runtime_error("");
        }
    } catch (const std::exception& error) {
        application().showException(error);
    }
    return 0;
}
