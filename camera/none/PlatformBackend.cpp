// A platform without a real camera SDK: only the virtual camera can be read.
#include "camera/PlatformBackend.h"

namespace frametick {

std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions&) { return nullptr; }

std::vector<ListedCamera> listPlatformCameras(std::string& error) {
    error = "this build has no camera SDK to find cameras with";
    return {};
}

}  // namespace frametick
