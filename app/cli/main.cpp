// frametick-cli: one reading of the first connected camera, printed.

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "CliOptions.h"
#include "photobatch/PhotoCommand.h"
#ifdef FRAMETICK_HAVE_HISTORY
#include "HistoryArguments.h"
#include "keeping/HistoryCommand.h"
#endif
#include "report/ReadingReport.h"
#include "camera/tracing/TracingBackend.h"
#include "app/BackendChoice.h"
#include "camera/AnsiText.h"
#include "camera/ConnectSequence.h"
#include "camera/FieldTable.h"
#include "camera/PlatformBackend.h"
#include "camera/PrintableText.h"
#include "ui/RecordingView.h"

namespace {

using namespace frametick;

constexpr std::string_view kProgram = "frametick-cli";
constexpr std::string_view kVersion = "1.0.0.2";

enum Exit : int { kCountRead = 0, kNoCount = 1, kUsage = 2 };

#ifdef FRAMETICK_HAVE_HISTORY
constexpr bool kWithHistory = true;
#else
constexpr bool kWithHistory = false;
#endif

struct Options {
    app::GivenOptions given;  // which options the command line has, for the table's conflicts
    app::BackendChoice backend;
    bool json = false;
    bool trace = false;
    bool listCameras = false;
    app::PhotoOptions photo;
#ifdef FRAMETICK_HAVE_HISTORY
    app::HistoryOptions history;
#endif
};

void printHelp() {
    std::cout << "Usage: " << kProgram << " [OPTION]...\n"
              << "  or:  " << kProgram << " --photo PATH... [--json]\n"
              << "Reads the shutter count and identification texts of the first connected camera (a body that\n"
              << "does not tell its count over USB: from the newest photo on its card), or of the bodies that took\n"
              << "the photos named.\n\n"
              << app::cliOptionsHelp(kWithHistory) << "\n"
              << "Exit status: 0 when the shutter count was read (with --photo: from at least one photo;\n"
              << "with --list-cameras: when a camera was found), 1 when it was not, 2 for a usage error (or a path\n"
              << "that does not exist).\n";
}

// The option argv[i] is (it was taken: it is one), marked as given.
void markGiven(Options& options, std::string_view arg) {
    if (options.photo.endOfOptions && arg != "--") {
        options.given.set(static_cast<std::size_t>(app::CliOption::Path));
    } else if (const auto option = app::cliOptionOf(arg)) {
        options.given.set(static_cast<std::size_t>(*option));
    }
}

int usageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\nTry '" << kProgram << " --help'.\n";
    return kUsage;
}

// One line a camera; why nothing was found goes to standard error.
int listCameras() {
    std::string error;
    const auto cameras = listPlatformCameras(error);
    for (const auto& camera : cameras)
        std::cout << (camera.port.empty() ? std::string("-") : printable(camera.port)) << '\t'
                  << printable(camera.name) << '\t' << camera.via << '\n';
    std::cout << std::flush;
    if (!error.empty()) std::cerr << kProgram << ": " << error << '\n';
    if (cameras.empty() && error.empty()) std::cerr << kProgram << ": no camera found\n";
    return cameras.empty() ? kNoCount : kCountRead;
}

bool wroteShutterCount(const ui::RecordingView& view) {
    for (Field f : view.fieldWrites)
        if (f == kShutterCountField) return true;
    return false;
}

// Windows' C runtime leaves standard output unbuffered when it is a console or NUL,
// so every piece of a line was a WriteFile of its own (421 for one JSON line). The
// programs flush where a line must be seen (after each reading), and at exit.
constexpr std::size_t kStandardOutputBuffer = 64 * 1024;
void bufferStandardOutput() {
#ifdef _WIN32
    std::setvbuf(stdout, nullptr, _IOFBF, kStandardOutputBuffer);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    app::ignoreBrokenPipes();
    bufferStandardOutput();
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        std::string error;
        if (options.photo.endOfOptions) {
            app::takePhotoArgument(arg, options.photo);  // after "--", every argument is a path
            markGiven(options, arg);
            continue;
        }
#ifdef FRAMETICK_HAVE_HISTORY
        if (const int taken = app::takeHistoryOption(argc, argv, i, options.history, error)) {
            if (!error.empty()) return usageError(error);
            markGiven(options, arg);
            i += taken - 1;
            continue;
        }
#endif
        if (const int taken = app::takeBackendOption(argc, argv, i, options.backend, error)) {
            if (!error.empty()) return usageError(error);
            markGiven(options, arg);
            i += taken - 1;
            continue;
        }
        markGiven(options, arg);
        if (app::takePhotoArgument(arg, options.photo)) {
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--list-cameras") {
            options.listCameras = true;
        } else if (arg == "--help") {
            printHelp();
            return kCountRead;
        } else if (arg == "--version") {
            std::cout << kProgram << ' ' << kVersion << '\n';
            return kCountRead;
        } else {
            return usageError("unknown option '" + printable(arg) + "'");
        }
    }

    // Which options go together is the table's (CliOptions.cpp); each command checks its own.
    const auto conflict = [&](app::CliOption option) { return app::cliConflict(option, options.given); };
    if (options.listCameras) {
        if (const auto message = conflict(app::CliOption::ListCameras)) return usageError(*message);
        return listCameras();
    }
#ifdef FRAMETICK_HAVE_HISTORY
    if (!options.history.importFile.empty()) {
        if (const auto message = conflict(app::CliOption::HistoryImport)) return usageError(*message);
        history::ProcessEnvironment environment;
        app::HistorySession session(options.history, environment, std::cerr);
        return app::runHistoryImport(options.history, session, std::cout, std::cerr);
    }
    for (const auto option : {app::CliOption::Sort, app::CliOption::Due})
        if (const auto message = conflict(option)) return usageError(*message);
    if (options.history.show) {
        if (const auto message = conflict(app::CliOption::History)) return usageError(*message);
        history::ProcessEnvironment environment;
        app::HistorySession session(options.history, environment, std::cerr);
        return app::runHistoryCommand(options.history, session, options.json, std::cout, std::cerr);
    }
#endif
    if (options.photo.requested || !options.photo.paths.empty()) {
        if (!options.photo.requested)
            return usageError("'" + printable(options.photo.paths.front()) + "' is not an option; photos are read with --photo PATH...");
        if (options.photo.paths.empty()) return usageError("--photo needs at least one photo or folder");
        if (const auto message = conflict(app::CliOption::Photo)) return usageError(*message);
#ifdef FRAMETICK_HAVE_HISTORY
        const auto runPhotos = [&](const app::PhotoObserver& onReading) {
            return app::runPhotoCommand(options.photo, options.json, std::cout, std::cerr, onReading);
        };
        return app::runPhotosWithHistory(runPhotos, options.history, std::cerr);
#else
        return app::runPhotoCommand(options.photo, options.json, std::cout, std::cerr);
#endif
    }

    options.backend.libraryLog = options.trace;
    auto made = app::makeBackendReporting(options.backend);
    if (!made.error.empty()) {
        std::cerr << kProgram << ": " << made.error << '\n';
        return made.usageError ? kUsage : kNoCount;
    }
    const std::unique_ptr<CameraBackend> backend = std::move(made.backend);
    if (!backend) {
        std::cerr << kProgram << ": this platform has no camera SDK to read a real camera with; "
                  << "use --virtual-camera to read the built-in virtual camera\n";
        return kUsage;
    }

    ui::RecordingView view;
    if (!options.json) view.onStatus = [](std::string_view text) { std::cerr << ansiToUtf8(text) << std::endl; };

    std::unique_ptr<CameraBackend> tracer;
    if (options.trace) tracer = std::make_unique<app::TracingBackend>(*backend, std::cerr);
    try {
        runConnectSequence(tracer ? *tracer : *backend, view);
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": the reading stopped: " << e.what() << '\n';
        return kNoCount;
    }

    for (const auto& note : backend->notes()) std::cerr << kProgram << ": " << note << '\n';
    const CountOrigin count = backend->countOrigin();
    std::cout << (options.json ? app::jsonReport(view, count) : app::plainReport(view, count)) << std::flush;
    const int status = wroteShutterCount(view) ? kCountRead : kNoCount;
#ifdef FRAMETICK_HAVE_HISTORY
    const auto& chosen = options.backend;
    const app::CameraReadingSource source{chosen.virtualCamera  ? std::string("virtual camera")
                                          : chosen.port.empty() ? std::string("usb")
                                                                : chosen.port,
                                          chosen.virtualCamera, chosen.timeoutSeconds};
    return app::finishCameraReading(view, count, source, options.history, status, std::cerr);
#else
    return status;
#endif
}
