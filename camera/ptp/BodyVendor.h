#pragma once
// Whose vendor operations and properties a body speaks, as the Linux reader's
// libgphoto2 decides it: the DeviceInfo's VendorExtensionID, corrected where bodies
// send Microsoft's (MTP) one, and whether a Canon body reports its values as events.

#include <cstdint>

#include "Datasets.h"

namespace frametick::ptp {

// `info` with its texts in UTF-8, as both readers have them: libgphoto2 looks for
// the maker's name in its converted Manufacturer.
std::uint32_t readerVendor(const DeviceInfo& info);

// A Canon body that reports its values through GetEvent once it is in remote mode:
// one that offers Canon's remote release.
bool reportsEosEvents(const DeviceInfo& info, std::uint32_t vendor);

}  // namespace frametick::ptp
