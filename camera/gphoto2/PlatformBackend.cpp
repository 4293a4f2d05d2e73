// On Linux the real cameras are read through libgphoto2.
#include "camera/PlatformBackend.h"

#include "Gphoto2Backend.h"
#include "Gphoto2Owners.h"
#include "LoadedGphoto2.h"
#include "PrivateDriverDir.h"
#include "StderrCapture.h"
#include "UsbDevice.h"
#include "camera/PrintableText.h"

namespace frametick {
namespace {

constexpr const char* kDriverFile = "ptp2.so";
// What the driver says on standard error while detecting is not the listing's.
constexpr std::size_t kMaxDriverLines = 16;
constexpr std::size_t kMaxDriverLineLength = 256;
// libgphoto2's name for a camera it knows by its PTP interface alone, not by its IDs.
constexpr std::string_view kGenericPtpModel = "USB PTP Class Camera";

// The model libgphoto2 names, or where it names only the class, the names the device
// gives itself ("Nikon Corporation D5300"), which are the device's to choose: shown
// printable.
std::string listedName(const char* model, const char* port) {
    if (model != kGenericPtpModel) return model;
    auto names = gphoto2::usbDeviceNames(port);
    if (!names) return model;
    names->manufacturer = printable(names->manufacturer);
    names->product = printable(names->product);
    if (names->manufacturer.empty() || names->product.starts_with(names->manufacturer)) return names->product;
    if (names->product.empty()) return names->manufacturer;
    return names->manufacturer + " " + names->product;
}

}  // namespace

std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions& options) {
    return std::make_unique<gphoto2::Gphoto2Backend>(options.port, options.libraryLog,
                                                      std::chrono::seconds{options.timeoutSeconds});
}

// The cameras on USB as libgphoto2's ptp2 driver detects them, by the ports --port
// takes; PTP/IP cameras are on the network, where nothing is detected.
std::vector<ListedCamera> listPlatformCameras(std::string& error) {
    using namespace gphoto2;
    std::vector<ListedCamera> cameras;
    if (const std::string& why = libgphoto2().error; !why.empty()) {
        error = why;
        return cameras;
    }
    auto dir = PrivateDriverDir::create(cameraDriverDir(), kDriverFile, error);
    if (!dir) {
        error = "cannot load libgphoto2's camera driver: " + error;
        return cameras;
    }
    ContextPtr context(gp_context_new());
    CameraAbilitiesList* abilities = nullptr;
    GPPortInfoList* ports = nullptr;
    CameraList* found = nullptr;
    if (!context || gp_abilities_list_new(&abilities) < GP_OK) {
        error = "out of memory";
        return cameras;
    }
    AbilitiesListPtr abilitiesOwner(abilities);
    if (gp_port_info_list_new(&ports) < GP_OK || gp_list_new(&found) < GP_OK) {
        if (ports) gp_port_info_list_free(ports);
        error = "out of memory";
        return cameras;
    }
    PortInfoListPtr portsOwner(ports);
    CameraListPtr foundOwner(found);
    int result = GP_OK;
    {
        StderrCapture capture;
        result = gp_abilities_list_load_dir(abilities, dir->path().c_str(), context.get());
        if (result >= GP_OK) result = gp_port_info_list_load(ports);
        if (result >= GP_OK) result = gp_abilities_list_detect(abilities, ports, found, context.get());
        capture.finish(kMaxDriverLines, kMaxDriverLineLength);
    }
    if (result < GP_OK) {
        error = std::string("libgphoto2 cannot look for cameras: ") + gp_result_as_string(result);
        return cameras;
    }
    const int count = gp_list_count(found);
    for (int i = 0; i < count; ++i) {
        const char* model = nullptr;
        const char* port = nullptr;
        if (gp_list_get_name(found, i, &model) < GP_OK || gp_list_get_value(found, i, &port) < GP_OK || !model || !port)
            continue;
        cameras.push_back({port, listedName(model, port), "libgphoto2"});
    }
    return cameras;
}

}  // namespace frametick
