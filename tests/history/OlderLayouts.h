#pragma once
// The layouts older builds wrote, as they wrote them: files of these are what the
// migration and the salvage meet in the field.

namespace frametick::test {

// Layout 1: the counts.
inline constexpr const char* kLayoutOneTables =
    "CREATE TABLE reading (id INTEGER PRIMARY KEY, make TEXT NOT NULL, model TEXT NOT NULL,"
    " serial TEXT NOT NULL, shutter_count INTEGER NOT NULL CHECK (shutter_count >= 0),"
    " mechanical_count INTEGER CHECK (mechanical_count >= 0),"
    " source TEXT NOT NULL CHECK (source IN ('camera', 'photo')), recorded_at TEXT, read_at TEXT NOT NULL,"
    " UNIQUE (make, model, serial, shutter_count));";

// What layout 2 added to layout 1.
inline constexpr const char* kLayoutTwoAdditions =
    "ALTER TABLE reading ADD COLUMN origin TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN count_source TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN firmware_version TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN owner_name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN artist_name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE reading ADD COLUMN copyright TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX reading_serial ON reading (serial);";

// What layout 3 added to layout 2: the body's key, and its index as the migration
// makes it once the keys are in.
inline constexpr const char* kLayoutThreeAdditions =
    "ALTER TABLE reading ADD COLUMN body TEXT NOT NULL DEFAULT '';"
    "CREATE INDEX reading_body ON reading (body, shutter_count);";

// What layout 4 added to layout 3: the readings that wait for a server.
inline constexpr const char* kLayoutFourAdditions = "CREATE TABLE to_send (reading INTEGER PRIMARY KEY);";

}  // namespace frametick::test
