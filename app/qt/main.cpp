// frametick: the window that reads a Canon EOS camera's shutter count, on Qt.
#include <QIcon>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Startup.h"
#include "app/BackendChoice.h"
#include "camera/PrintableText.h"
#include "ui/qt/Application.h"
#ifdef FRAMETICK_HAVE_HISTORY
#include "keeping/HistoryRecording.h"
#include "keeping/WindowSharing.h"
#endif

namespace {

constexpr const char* kProgram = "frametick";
constexpr int kUsage = 2;

void printHelp() {
    std::cout << "Usage: " << kProgram << " [OPTION]... [PHOTO]...\n"
              << "Opens the window that reads the shutter count and identity of a camera.\n"
              << "PHOTOs given are read at once, as if dropped on the window: the first one with\n"
              << "a shutter count fills it (\"--\" ends the options, for a name that starts with '-').\n\n"
              << frametick::app::backendOptionsHelp()
              << "  --help                 show this help and exit\n\n"
              << "Qt's own options (-platform NAME, -display DISPLAY, ...) are taken as well.\n";
}

}  // namespace

int main(int argc, char** argv) {
    frametick::app::ignoreBrokenPipes();
    // Help needs no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        }
    }

    // Takes Qt's own options out of argv.
    frametick::ui::qt::Application application(argc, argv);
    application.setApplicationName(QString::fromLatin1(kProgram));
    application.setDesktopFileName(QString::fromLatin1(kProgram));
    application.setWindowIcon(QIcon(QStringLiteral(":/icons/frametick.png")));

    frametick::app::BackendChoice choice;
    std::vector<std::string> photos;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            photos.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string error;
        const int taken = frametick::app::takeBackendOption(argc, argv, i, choice, error);
        if (taken == 0) {
            std::cerr << kProgram << ": unknown option '" << frametick::printable(argv[i]) << "'; try --help\n";
            return kUsage;
        }
        if (!error.empty()) {
            std::cerr << kProgram << ": " << error << '\n';
            return kUsage;
        }
        i += taken - 1;
    }

    int status = 0;
    const auto backend = frametick::app::openBackend(choice, std::cerr, status);
    if (!backend) return status;
#ifdef FRAMETICK_HAVE_HISTORY
    // Every reading with a count is kept, as frametick-cli keeps it; what goes wrong
    // with the history file is said on standard error and never costs the reading.
    frametick::history::ProcessEnvironment environment;
    frametick::app::HistorySession history({}, environment, std::cerr, kProgram);
    if (choice.virtualCamera) history.skipUnlessExplicit();
    const std::string origin = choice.virtualCamera ? "virtual camera" : choice.port.empty() ? "usb" : choice.port;
    // Copy Reading and Save Report give what the command line prints and --report writes.
    frametick::app::WindowSharing sharing(history, std::cerr);
    // Recorded off the GUI thread: the window never waits on the server.
    frametick::app::WindowRecorder recording(history, origin);
    return frametick::app::runApplication(application, *backend, photos, recording.recorder(), &sharing,
                                          frametick::ui::cameraOrigin(choice.virtualCamera, choice.port));
#else
    return frametick::app::runApplication(application, *backend, photos, {}, nullptr,
                                          frametick::ui::cameraOrigin(choice.virtualCamera, choice.port));
#endif
}
