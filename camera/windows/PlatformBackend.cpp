// Windows reads cameras in this order: Canon's EDSDK.DLL, loaded by the first
// Connect from the program's own folder, for the EOS bodies it lists; else any
// camera through Windows Portable Devices. A port always means WPD: EDSDK reads the
// first camera it finds and cannot be pointed at another.
#include "camera/PlatformBackend.h"

#include <array>
#include <chrono>
#include <cstring>

#include "EdsdkSdk.h"
#include "ProcessMemoryReader.h"
#include "camera/FallbackBackend.h"
#include "camera/ShutterCountLookup.h"
#include "camera/ptp/PtpBackend.h"
#include "camera/wpd/NoCameraNotes.h"
#include "camera/wpd/WpdDeviceList.h"

namespace frametick {
namespace {

constexpr const char* kWpdPortPrefix = "wpd:";

class EdsdkBackend final : public CameraBackend {
public:
    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return counts_; }
    // Without the library there is no count, and the note says why.
    CountOrigin countOrigin() const override {
        if (sdk_.unavailable().empty()) return canonSdkCountOrigin();
        CountOrigin origin;
        origin.note = sdk_.unavailable();
        return origin;
    }
    // Set once initialize() found no library to load.
    bool absent() const { return !sdk_.unavailable().empty(); }

private:
    windows::EdsdkSdk sdk_;
    windows::ProcessMemoryReader memory_;
    CacheShutterCountSource counts_{memory_};
};

std::unique_ptr<CameraBackend> makeWpdBackend(const PlatformOptions& options) {
    ptp::PtpBackendOptions wpdOptions;
    wpdOptions.port = options.port;
    wpdOptions.portPrefix = kWpdPortPrefix;
    wpdOptions.timeout = std::chrono::seconds{options.timeoutSeconds};
    wpdOptions.noCameraNotes = wpd::noCameraNotes();
    return ptp::makePtpBackend(wpd::makeWpdDeviceList(), std::move(wpdOptions));
}

// The model of every camera EDSDK lists; nothing when the library is not there.
void listEdsdkCameras(std::vector<ListedCamera>& cameras) {
    windows::EdsdkSdk sdk;
    if (sdk.initialize() != kSdkOk) return;
    SdkHandle list = kNullHandle;
    std::uint32_t count = 0;
    if (sdk.getCameraList(list) == kSdkOk && sdk.getChildCount(list, count) == kSdkOk) {
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            SdkHandle camera = kNullHandle;
            if (sdk.getChildAtIndex(list, static_cast<std::int32_t>(i), camera) != kSdkOk) continue;
            std::array<char, 256> name{};
            std::uint32_t type = 0;
            std::uint32_t size = 0;
            std::string model = "Canon EOS camera";
            // Its properties are read in a session, as a reading reads them.
            if (sdk.openSession(camera) == kSdkOk) {
                if (sdk.getPropertySize(camera, property::kProductName, 0, type, size) == kSdkOk && size > 0 &&
                    size <= name.size() &&
                    sdk.getPropertyData(camera, property::kProductName, 0, size, name.data()) == kSdkOk) {
                    const auto* end = static_cast<const char*>(std::memchr(name.data(), 0, size));
                    model.assign(name.data(), end ? static_cast<std::size_t>(end - name.data()) : size);
                }
                sdk.closeSession(camera);
            }
            sdk.release(camera);
            // EDSDK reads the first camera it lists, without a port.
            cameras.push_back({"", model, "EDSDK"});
        }
    }
    if (list != kNullHandle) sdk.release(list);
    sdk.terminate();
}

}  // namespace

std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions& options) {
    if (!options.port.empty()) return makeWpdBackend(options);
    auto edsdk = std::make_unique<EdsdkBackend>();
    const EdsdkBackend* first = edsdk.get();
    return std::make_unique<FallbackBackend>(
        std::move(edsdk), [first] { return first->absent(); }, [options] { return makeWpdBackend(options); });
}

std::vector<ListedCamera> listPlatformCameras(std::string& error) {
    std::vector<ListedCamera> cameras;
    listEdsdkCameras(cameras);
    auto wpdList = wpd::makeWpdDeviceList();
    // A driver that never answers the listing ends it at a reading's own default deadline.
    wpdList->setDeadline(std::chrono::steady_clock::now() + std::chrono::seconds{PlatformOptions{}.timeoutSeconds});
    const auto wpdCameras = wpdList->cameras(error);
    for (std::size_t i = 0; i < wpdCameras.size(); ++i)
        cameras.push_back({kWpdPortPrefix + std::to_string(i + 1), wpdCameras[i].name, "WPD"});
    return cameras;
}

}  // namespace frametick
