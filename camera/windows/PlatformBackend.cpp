// Windows reads cameras through the vendor's SDK library, loaded by the first Connect.
#include "camera/PlatformBackend.h"

#include "EdsdkSdk.h"
#include "ProcessMemoryReader.h"
#include "camera/ShutterCountLookup.h"

namespace frametick {
namespace {

class EdsdkBackend final : public CameraBackend {
public:
    explicit EdsdkBackend(const PlatformOptions& options) : portGiven_(!options.port.empty()) {}

    CameraSdk& sdk() override { return sdk_; }
    ShutterCountSource& shutterCountSource() override { return counts_; }
    // Without the library there is no count, and the note says why.
    CountOrigin countOrigin() const override {
        if (sdk_.unavailable().empty()) return canonSdkCountOrigin();
        CountOrigin origin;
        origin.note = sdk_.unavailable();
        return origin;
    }
    std::vector<std::string> notes() const override {
        if (!portGiven_) return {};
        return {"The camera SDK reads the first camera it finds; the port was not used."};
    }

private:
    bool portGiven_;
    windows::EdsdkSdk sdk_;
    windows::ProcessMemoryReader memory_;
    CacheShutterCountSource counts_{memory_};
};

}  // namespace

std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions& options) {
    return std::make_unique<EdsdkBackend>(options);
}

}  // namespace frametick
