#pragma once
// The history's options read from the command line (their help is in CliOptions.cpp).

#include <string>
#include <string_view>

#include "keeping/HistoryOptions.h"

namespace frametick::app {

// Takes the option at argv[i] (and its value, where it has one) into `options`;
// returns how many arguments it took, 0 for an argument that is not one of these.
// `error` is set for an option missing its value.
int takeHistoryOption(int argc, char** argv, int i, HistoryOptions& options, std::string& error);

}  // namespace frametick::app
