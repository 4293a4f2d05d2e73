#include "UnavailableBackend.h"

namespace frametick::app {

std::vector<std::string> UnavailableBackend::notes() const {
    return {"this platform has no camera SDK to read a real camera with; start frametick with "
            "--virtual-camera to read the built-in virtual camera, or --virtual-camera=FILE for a scenario file"};
}

}  // namespace frametick::app
