#include "Schema.h"

#include "BodyMigration.h"

#include <array>
#include <string>
#include <string_view>

namespace frametick::history {
namespace {

// Step i brings a file of version i to version i + 1. Never edit a step that has
// shipped: add one.
constexpr std::array<std::string_view, kSchemaVersion> kSteps{
    // 1: the counts.
    "CREATE TABLE reading ("
    " id INTEGER PRIMARY KEY,"
    " make TEXT NOT NULL, model TEXT NOT NULL, serial TEXT NOT NULL,"
    " shutter_count INTEGER NOT NULL CHECK (shutter_count >= 0),"
    " mechanical_count INTEGER CHECK (mechanical_count >= 0),"
    " source TEXT NOT NULL CHECK (source IN ('camera', 'photo')),"
    " recorded_at TEXT, read_at TEXT NOT NULL,"
    " UNIQUE (make, model, serial, shutter_count));",
    // 2: where a count came from and the reading's texts, for reports; bodies found by serial.
    "ALTER TABLE reading ADD COLUMN origin TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN count_source TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN firmware_version TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN owner_name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN artist_name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN copyright TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX reading_serial ON reading (serial);",
    // 3: each reading's body, however it was read (BodyKey.h); filled in, and indexed
    // once filled, by mendBodies.
    "ALTER TABLE reading ADD COLUMN body TEXT NOT NULL DEFAULT '';",
};

// What a step does beyond its SQL, right after it; nullptr for none.
using StepInCode = void (*)(sql::Database&);
constexpr std::array<StepInCode, kSchemaVersion> kStepsInCode{nullptr, nullptr, mendBodies};

int pragmaInteger(sql::Database& db, std::string_view pragma) {
    auto statement = db.prepare(pragma);
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

}  // namespace

int migrate(sql::Database& db) {
    sql::Transaction transaction(db);
    const int found = pragmaInteger(db, "PRAGMA user_version");
    if (found > kSchemaVersion) throw NewerSchema{found};
    for (int version = found; version < kSchemaVersion; ++version) {
        db.execute(kSteps[static_cast<std::size_t>(version)]);
        if (const StepInCode step = kStepsInCode[static_cast<std::size_t>(version)]) step(db);
    }
    if (found != kSchemaVersion) {
        // PRAGMA takes no bound parameters; both values are our own constants.
        db.execute("PRAGMA application_id = " + std::to_string(kApplicationId));
        db.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    }
    transaction.commit();
    return found;
}

}  // namespace frametick::history
