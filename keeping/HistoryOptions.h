#pragma once
// What the history is asked for: --history [SERIAL|MODEL], --no-history, --report FILE,
// --history-import FILE, as the command line reads them (the windows ask for nothing).

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace frametick::app
