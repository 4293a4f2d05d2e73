#pragma once
// Opens the history where a Place says it lives: a SQLite file, or a PostgreSQL server.

#include "HistoryStore.h"
#include "Location.h"

namespace frametick::history {

// `place` names a file or a server (not off, not without a path).
Opened openHistory(const Place& place, bool forReading);

}  // namespace frametick::history
