#include "BackendChoice.h"

#include <array>
#include <charconv>
#include <csignal>
#include <new>

#include "PortCheck.h"
#include "camera/PlatformBackend.h"
#include "camera/PrintableText.h"
#include "camera/virtual/VirtualCameraBackend.h"
#ifdef FRAMETICK_HAVE_CARD_COUNT
#include "cardcount/CardCountingBackend.h"
#endif

namespace frametick::app {
namespace {

constexpr std::string_view kVirtual = "--virtual-camera";
constexpr std::string_view kPort = "--port";
constexpr std::string_view kTimeout = "--timeout";

void takeTimeout(std::string_view value, BackendChoice& choice, std::string& error) {
    int seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || seconds < 1 ||
        seconds > kMaxTimeoutSeconds) {
        error = "--timeout needs a whole number of seconds from 1 to " + std::to_string(kMaxTimeoutSeconds) +
                ", not '" + printable(value) + "'";
        return;
    }
    choice.timeoutSeconds = seconds;
}

}  // namespace

bool takeBackendOption(std::string_view arg, BackendChoice& choice, std::string& error) {
    if (arg == kVirtual) {
        choice.virtualCamera = true;
        choice.scenarioFile.clear();
        return true;
    }
    if (arg.starts_with(kVirtual) && arg[kVirtual.size()] == '=') {
        choice.virtualCamera = true;
        choice.scenarioFile = arg.substr(kVirtual.size() + 1);
        if (choice.scenarioFile.empty()) error = "--virtual-camera= needs a scenario file";
        return true;
    }
    if (arg == kPort || (arg.starts_with(kPort) && arg[kPort.size()] == '=')) {
        choice.port = arg.size() > kPort.size() ? arg.substr(kPort.size() + 1) : std::string_view{};
        if (choice.port.empty()) {
            error = "--port needs a port: " + std::string(portForms());
        } else if (const auto problem = portProblem(choice.port); !problem.empty()) {
            error = "--port=" + printable(choice.port) + ": " + problem + "; give " + std::string(portForms());
        }
        return true;
    }
    if (arg.starts_with(kTimeout) && arg.size() > kTimeout.size() && arg[kTimeout.size()] == '=') {
        takeTimeout(arg.substr(kTimeout.size() + 1), choice, error);
        return true;
    }
    return false;
}

int takeBackendOption(int argc, char** argv, int i, BackendChoice& choice, std::string& error) {
    const std::string_view arg = argv[i];
    if (arg == kTimeout) {
        if (i + 1 >= argc) {
            error = "--timeout needs a number of seconds (--timeout SECONDS)";
            return 1;
        }
        takeTimeout(argv[i + 1], choice, error);
        return 2;
    }
    return takeBackendOption(arg, choice, error) ? 1 : 0;
}

void ignoreBrokenPipes() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

std::unique_ptr<CameraBackend> makeBackend(const BackendChoice& choice) {
    if (choice.virtualCamera) {
        auto scenario = choice.scenarioFile.empty() ? virtualcam::builtinScenario()
                                                    : virtualcam::loadScenarioFile(choice.scenarioFile);
        return std::make_unique<virtualcam::VirtualCameraBackend>(std::move(scenario));
    }
    auto backend = makePlatformBackend(PlatformOptions{choice.port, choice.libraryLog, choice.timeoutSeconds});
#ifdef FRAMETICK_HAVE_CARD_COUNT
    // A body that does not tell its count over USB is read from the newest photo on its card.
    if (backend) backend = std::make_unique<cardcount::CardCountingBackend>(std::move(backend));
#endif
    return backend;
}

MadeBackend makeBackendReporting(const BackendChoice& choice) noexcept {
    MadeBackend made;
    try {
        made.backend = makeBackend(choice);
    } catch (const virtualcam::ScenarioError& e) {
        made.error = e.what();
        made.usageError = true;
    } catch (const std::bad_alloc&) {
        made.error = "not enough memory to set up the camera";
    } catch (const std::exception& e) {
        made.error = "cannot set up the camera: " + printable(e.what());
    } catch (...) {
        made.error = "cannot set up the camera";
    }
    return made;
}

namespace {

constexpr std::array<OptionRow, 4> kBackendRows{{
    {"--virtual-camera", "read the built-in virtual camera instead of a real one"},
    {"--virtual-camera=FILE", "read the virtual camera a scenario file describes"},
#ifdef _WIN32
    {"--port=PORT", "read the one camera at PORT through Windows Portable Devices (wpd:N, the\n"
                    "N-th camera --list-cameras lists, or the camera's name as it lists it)"},
#else
    {"--port=PORT", "read the one camera at PORT (usb:BUS,DEV or ptpip:HOST[:PORT[:PORT]])"},
#endif
    {"--timeout SECONDS", "give up on a camera that has not been read in SECONDS (default 60)"},
}};

}  // namespace

std::span<const OptionRow> backendOptionRows() { return kBackendRows; }

std::string backendOptionsHelp() { return helpText(kBackendRows); }

}  // namespace frametick::app
