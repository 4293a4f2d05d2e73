#pragma once
// Opens the history where a Place says it lives: a SQLite file, or a PostgreSQL server.

#include "HistoryStore.h"
#include "Location.h"

namespace frametick::history {

// `place` names a file or a server (not off, not without a path).
// `deadlineMs` bounds each wait on a server (ServerHistory.h).
inline constexpr int kHistoryDeadlineMs = 10'000;
Opened openHistory(const Place& place, bool forReading, int deadlineMs = kHistoryDeadlineMs);

}  // namespace frametick::history
