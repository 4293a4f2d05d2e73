#pragma once
// What to tell the user when Windows lists no camera: the USB mode each maker's
// bodies need to show up as a portable device.

#include <string>
#include <vector>

namespace frametick::wpd {

std::vector<std::string> noCameraNotes();

}  // namespace frametick::wpd
