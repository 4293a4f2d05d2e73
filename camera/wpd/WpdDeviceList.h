#pragma once
// The cameras among Windows' portable devices, and each opened for PTP operations
// through WPD's MTP extension commands.

#include <memory>

#include "camera/ptp/PtpTransport.h"

namespace frametick::wpd {

std::unique_ptr<ptp::PtpDeviceList> makeWpdDeviceList();

}  // namespace frametick::wpd
