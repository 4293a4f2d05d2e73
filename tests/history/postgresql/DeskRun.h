#pragma once
// A desk's run: what frametick-cli's HistorySession does with FRAMETICK_HISTORY set,
// its readings recorded one after the other and what it says collected.

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "history/Location.h"
#include "history/sqlite/SqliteStore.h"
#include "keeping/HistoryRecording.h"

namespace frametick::history {

struct Desk {
    std::string home;
    std::string conninfo;
    int timeoutSeconds = 0;  // the reading's --timeout, where given

    // `before` (where given) runs before reading i is recorded: a fault mid-run.
    std::string run(const std::vector<Reading>& readings, const std::function<void(std::size_t)>& before = {}) const {
        std::ostringstream err;
        {
            FixedEnvironment environment({{"FRAMETICK_HISTORY", conninfo}, {"HOME", home}});
            app::HistorySession session(app::HistoryOptions{}, environment, err);
            if (timeoutSeconds > 0) session.limitTo(timeoutSeconds);
            for (std::size_t i = 0; i < readings.size(); ++i) {
                if (before) before(i);
                session.record(readings[i]);
            }
        }  // the run's end: what waits is said
        return err.str();
    }
    std::filesystem::path file() const { return std::filesystem::path(home) / ".local/share/frametick/history.sqlite"; }
    std::size_t waiting() const {
        auto opened = SqliteStore::open(file());
        return static_cast<SqliteStore&>(*opened.store).waitingCount();
    }
    // Every reading this desk holds, waiting or set aside.
    std::size_t kept() const {
        auto opened = SqliteStore::open(file());
        return opened.store->readings().size();
    }
};

}  // namespace frametick::history
