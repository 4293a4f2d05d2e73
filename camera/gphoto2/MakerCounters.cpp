/*
 * Finds a maker's row in the shared table and returns the gphoto2 row of equal index.
 */
#include "MakerCounters.h"

namespace frametick::gphoto2 {

const MakerName* makerOf(std::string_view manufacturer) {
    const ptp::MakerName* row = ptp::makerOf(manufacturer);
    return row ? &kMakerNames[static_cast<std::size_t>(row - ptp::kMakerNames.data())] : nullptr;
}

}  // namespace frametick::gphoto2
