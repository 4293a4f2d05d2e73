// On Linux the real cameras are read through libgphoto2.
#include "camera/PlatformBackend.h"

#include "Gphoto2Backend.h"

namespace frametick {

std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions& options) {
    return std::make_unique<gphoto2::Gphoto2Backend>(options.port, options.libraryLog,
                                                      std::chrono::seconds{options.timeoutSeconds});
}

}  // namespace frametick
