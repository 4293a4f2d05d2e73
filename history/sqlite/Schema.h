#pragma once
// The history file's layout and the steps that bring an older file up to it.

#include <cstdint>

#include "Sqlite.h"

namespace frametick::history {

// PRAGMA application_id of a Frametick history ("FTKH"): a SQLite file without it
// that holds tables belongs to another program.
inline constexpr std::int32_t kApplicationId = 0x46544B48;
// PRAGMA user_version of the layout this build writes.
inline constexpr int kSchemaVersion = 5;

// Brings the open file to kSchemaVersion inside one transaction: a new file is laid
// out, an older one migrated step by step. Returns the version it found. Throws
// sql::Error, and NewerSchema for a file a later Frametick wrote.
int migrate(sql::Database& db);

// The layout version a file says it holds, and whether its tables are that
// version's. A file whose tables are not those of its version is damaged.
struct Layout {
    int version = 0;
    bool matches = false;
};
// Reads both in one read transaction. Throws sql::Error.
Layout readLayout(sql::Database& db);

// Whether the written-out description of this build's layout that readLayout()
// checks a current file against quickly is what the steps make.
bool currentLayoutWrittenOut();

struct NewerSchema {
    int version;
};

}  // namespace frametick::history
