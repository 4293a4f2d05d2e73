// A platform without a real camera SDK: only the virtual camera can be read.
#include "camera/PlatformBackend.h"

namespace frametick {

std::unique_ptr<CameraBackend> makePlatformBackend(const PlatformOptions&) { return nullptr; }

}  // namespace frametick
