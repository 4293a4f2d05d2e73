#pragma once
// The shared history's tables on a PostgreSQL server: layouts 1 to 4 as the SQLite
// file's, a fifth of the server's own that holds against a desk (no chosen ids,
// the body's key checked by the server, bounded counts and texts), and a sixth that
// holds a photo's image count as the file's fifth does. Brought up to date
// under a transaction-level advisory lock, so that desks starting a newer Frametick
// at the same moment migrate it once; a desk waits for that lock within its
// statements' deadline, never for ever.

#include <string>

#include "Pq.h"

namespace frametick::history::postgresql {

// The layout this build writes on a server.
inline constexpr int kServerLayoutVersion = 6;

struct ServerLayout {
    int version = 0;          // 0: none of our tables
    bool foreign = false;     // a "reading" table without our layout table: another program's
    bool owned = false;       // this login may alter our tables (it is, or is a member of, their owner)
    std::string owner;        // the role that owns them
};

// What the database holds now (through the connection's search_path).
ServerLayout readServerLayout(pq::Connection& connection);

// Lays the tables out, or migrates an older layout step by step, in one transaction
// holding the advisory lock; a layout made meanwhile by another desk is taken as it
// is. Returns the layout found under the lock. Throws pq::Error (LockTaken where
// another desk held the lock for the whole of the connection's deadline).
ServerLayout migrateServer(pq::Connection& connection);

// SQLSTATE of LockTaken: lock_not_available, as the server says it.
inline constexpr const char* kLockNotAvailable = "55P03";

}  // namespace frametick::history::postgresql
