#pragma once
// The history's options: --history [SERIAL|MODEL], --no-history, --report FILE,
// --history-import FILE.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frametick::app {

struct HistoryOptions {
    bool show = false;        // --history
    std::string body;         // --history SERIAL|MODEL: one body (or one model's bodies)
    bool noHistory = false;   // --no-history
    std::string reportFile;   // --report FILE.html
    std::string importFile;   // --history-import FILE.sqlite
    std::string sort;         // --sort=wear|end|last-read (checked by the command)
    std::optional<std::int64_t> dueDays;  // --due=DAYS
};

// Takes the option at argv[i] (and its value, where it has one) into `options`;
// returns how many arguments it took, 0 for an argument that is not one of these.
// `error` is set for an option missing its value.
int takeHistoryOption(int argc, char** argv, int i, HistoryOptions& options, std::string& error);

// The lines of --help that describe these options.
std::string_view historyOptionsHelp();

}  // namespace frametick::app
