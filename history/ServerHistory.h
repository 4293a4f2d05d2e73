#pragma once
// A history on a PostgreSQL server (postgresql/), where this build has libpq; a build
// without it says so (NoServer.cpp) and keeps the SQLite file working.

#include <string>
#include <string_view>

#include "HistoryStore.h"

namespace frametick::history {

// Connects to the history named by the libpq connection string `conninfo` and brings
// its tables up to date (`forReading`: nothing is made on a database without them),
// waiting at most `deadlineMs` for the connection and for each statement (a longer
// one is cut to the history's own bound of 10 s).
Opened openServerHistory(const std::string& conninfo, bool forReading, int deadlineMs);

// "The history server "HOST:PORT/DB"", as messages name it.
std::string serverName(std::string_view where);
// "HOST:PORT/DB" from a connection string, as far as it says (never its password).
std::string describeServer(const std::string& conninfo);

// Where libpq looks for a password itself: ~/.pgpass, or on Windows the user's
// %APPDATA%\postgresql\pgpass.conf.
inline constexpr std::string_view kPasswordRefused =
    "The history's connection string holds a password: it is not used. Keep the password in "
#ifdef _WIN32
    "%APPDATA%\\postgresql\\pgpass.conf "
#else
    "~/.pgpass "
#endif
    "(or the file PGPASSFILE names), in a pg_service.conf service, or in PGPASSWORD, and leave it out of "
    "FRAMETICK_HISTORY, the settings file and the command line.";

}  // namespace frametick::history
