#pragma once
// The shared history's tables on a PostgreSQL server: the same layout versions as
// the SQLite file's, brought up to date under a transaction-level advisory lock, so
// that desks starting a newer Frametick at the same moment migrate it once.

#include "Pq.h"

namespace frametick::history::postgresql {

struct ServerLayout {
    int version = 0;          // 0: none of our tables
    bool foreign = false;     // a "reading" table without our layout table: another program's
};

// What the database holds now (through the connection's search_path).
ServerLayout readServerLayout(pq::Connection& connection);

// Lays the tables out, or migrates an older layout step by step, in one transaction
// holding the advisory lock; a layout made meanwhile by another desk is taken as it
// is. Returns the layout found under the lock. Throws pq::Error.
ServerLayout migrateServer(pq::Connection& connection);

}  // namespace frametick::history::postgresql
