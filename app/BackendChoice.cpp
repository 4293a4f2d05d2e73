#include "BackendChoice.h"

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
            error = "--port needs a port, as --port=usb:BUS,DEV or --port=ptpip:HOST";
        } else if (const auto problem = portProblem(choice.port); !problem.empty()) {
            error = "--port=" + printable(choice.port) + ": " + problem + "; give " + std::string(kPortForms);
        }
        return true;
    }
    return false;
}

std::unique_ptr<CameraBackend> makeBackend(const BackendChoice& choice) {
    if (choice.virtualCamera) {
        auto scenario = choice.scenarioFile.empty() ? virtualcam::builtinScenario()
                                                    : virtualcam::loadScenarioFile(choice.scenarioFile);
        return std::make_unique<virtualcam::VirtualCameraBackend>(std::move(scenario));
    }
    auto backend = makePlatformBackend(PlatformOptions{choice.port, choice.libraryLog});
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

std::string_view backendOptionsHelp() {
    return "  --virtual-camera       read the built-in virtual camera instead of a real one\n"
           "  --virtual-camera=FILE  read the virtual camera a scenario file describes\n"
           "  --port=PORT            read the one camera at PORT (usb:BUS,DEV or ptpip:HOST[:PORT[:PORT]])\n";
}

}  // namespace frametick::app
