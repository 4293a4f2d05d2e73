#pragma once
// The photos named on frametick.exe's command line (by the user, or by Explorer's
// "Open with"), as UTF-8 paths for the photo reader.

#include <string>
#include <vector>

namespace frametick::app {

// Every argument after the program's own name, as the system split the command line.
std::vector<std::string> photoArguments();

}  // namespace frametick::app
