#include "Schema.h"

#include "BodyMigration.h"

#include <array>
#include <map>
#include <vector>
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
    // 4: the readings a desk keeps for its shared history's server while that is away.
    "CREATE TABLE to_send (reading INTEGER PRIMARY KEY);",
    // 5: a photo's image count, in a reading that has no shutter count. SQLite alters
    // no column's NOT NULL, so the table is made anew with the same columns in the
    // same order (a damaged file's rows are carried over by their order) and the ids
    // kept (readings waiting to be sent are named by them). A photo read again keeps
    // its first row: its body, image count and date taken are one photo.
    "CREATE TABLE reading_5 ("
    " id INTEGER PRIMARY KEY,"
    " make TEXT NOT NULL, model TEXT NOT NULL, serial TEXT NOT NULL,"
    " shutter_count INTEGER CHECK (shutter_count >= 0),"
    " mechanical_count INTEGER CHECK (mechanical_count >= 0),"
    " source TEXT NOT NULL CHECK (source IN ('camera', 'photo')),"
    " recorded_at TEXT, read_at TEXT NOT NULL,"
    " origin TEXT NOT NULL DEFAULT '', count_source TEXT NOT NULL DEFAULT '',"
    " firmware_version TEXT NOT NULL DEFAULT '', owner_name TEXT NOT NULL DEFAULT '',"
    " artist_name TEXT NOT NULL DEFAULT '', copyright TEXT NOT NULL DEFAULT '',"
    " body TEXT NOT NULL DEFAULT '',"
    " image_count INTEGER CHECK (image_count BETWEEN 0 AND 32767),"
    " CHECK ((shutter_count IS NULL) <> (image_count IS NULL)),"
    " UNIQUE (make, model, serial, shutter_count));"
    "INSERT INTO reading_5 (id, make, model, serial, shutter_count, mechanical_count, source, recorded_at, read_at,"
    " origin, count_source, firmware_version, owner_name, artist_name, copyright, body)"
    " SELECT id, make, model, serial, shutter_count, mechanical_count, source, recorded_at, read_at,"
    " origin, count_source, firmware_version, owner_name, artist_name, copyright, body FROM reading;"
    "DROP TABLE reading;"
    "ALTER TABLE reading_5 RENAME TO reading;"
    "CREATE INDEX reading_serial ON reading (serial);"
    "CREATE INDEX reading_body ON reading (body, shutter_count);"
    "CREATE UNIQUE INDEX reading_image ON reading (body, image_count, coalesce(recorded_at, ''))"
    " WHERE shutter_count IS NULL;",
};

// What a step does beyond its SQL, right after it; nullptr for none.
using StepInCode = void (*)(sql::Database&);
constexpr std::array<StepInCode, kSchemaVersion> kStepsInCode{nullptr, nullptr, mendBodies, nullptr, nullptr};

int pragmaInteger(sql::Database& db, std::string_view pragma) {
    auto statement = db.prepare(pragma);
    return statement.step() ? static_cast<int>(statement.integer(0)) : 0;
}

// Brings a file of version `from` to version `to`. The steps in code run too, so that
// a layout made in memory to compare with holds what they make (an index).
void layOut(sql::Database& db, int from, int to) {
    for (int version = from; version < to; ++version) {
        db.execute(kSteps[static_cast<std::size_t>(version)]);
        if (const StepInCode step = kStepsInCode[static_cast<std::size_t>(version)]) step(db);
    }
}

// Each table's and index's columns, by name: "reading" -> "table:id,make,...".
using Objects = std::map<std::string, std::string>;

Objects objectsOf(sql::Database& db) {
    auto statement = db.prepare(
        "SELECT m.name, m.type, (SELECT group_concat(name, ',') FROM"
        "   (SELECT name FROM pragma_table_info(m.name) ORDER BY cid)) FROM sqlite_master m WHERE m.type = 'table'"
        " UNION ALL "
        "SELECT m.name, m.type, (SELECT group_concat(name, ',') FROM"
        "   (SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) FROM sqlite_master m WHERE m.type = 'index'");
    Objects objects;
    while (statement.step()) objects[statement.text(0)] = statement.text(1) + ":" + statement.text(2);
    return objects;
}

// What a file of each version holds, made in memory from the steps themselves, once.
const Objects& expectedObjects(int version) {
    static const std::vector<Objects> layouts = [] {
        std::vector<Objects> all;
        sql::Database memory(":memory:");
        all.push_back(objectsOf(memory));
        for (int v = 0; v < kSchemaVersion; ++v) {
            layOut(memory, v, v + 1);
            all.push_back(objectsOf(memory));
        }
        return all;
    }();
    return layouts[static_cast<std::size_t>(version)];
}

// This build's layout as objectsOf() shows it, written out: a file of this layout
// is known as such without laying the steps out in memory (some milliseconds a
// process). A description left behind by a new step costs that time, never a
// wrong verdict; a test holds it to the steps.
const Objects kCurrentObjects{
    {"reading", "table:id,make,model,serial,shutter_count,mechanical_count,source,recorded_at,read_at,"
                "origin,count_source,firmware_version,owner_name,artist_name,copyright,body,image_count"},
    {"reading_serial", "index:serial"},
    {"reading_image", "index:body,image_count"},
    {"reading_body", "index:body,shutter_count"},
    {"sqlite_autoindex_reading_1", "index:make,model,serial,shutter_count"},
    {"to_send", "table:reading"},
};

// Every table and index of `all` is in `found` as `expected` has it, or absent from
// both; what a user added besides is theirs.
bool sameObjects(const Objects& found, const Objects& expected, const Objects& all) {
    for (const auto& [name, columns] : all) {
        const auto want = expected.find(name);
        const auto have = found.find(name);
        const bool wanted = want != expected.end(), had = have != found.end();
        if (wanted != had || (wanted && want->second != have->second)) return false;
    }
    return true;
}

}  // namespace

bool currentLayoutWrittenOut() { return kCurrentObjects == expectedObjects(kSchemaVersion); }

Layout readLayout(sql::Database& db) {
    // Deferred: a read transaction, so the version and the tables are of one state
    // of the file even while another process migrates it.
    db.execute("BEGIN");
    Layout layout;
    try {
        layout.version = pragmaInteger(db, "PRAGMA user_version");
        const Objects found = objectsOf(db);
        db.execute("COMMIT");
        if (layout.version < 0 || layout.version > kSchemaVersion) return layout;  // not ours to judge
        if (layout.version == kSchemaVersion && sameObjects(found, kCurrentObjects, kCurrentObjects)) {
            layout.matches = true;
            return layout;
        }
        // Every table and index some version of ours holds must be as this version has it.
        layout.matches = sameObjects(found, expectedObjects(layout.version), expectedObjects(kSchemaVersion));
    } catch (...) {
        try {
            db.execute("ROLLBACK");
        } catch (const sql::Error&) {
            // The failed read ended the transaction already.
        }
        throw;
    }
    return layout;
}

int migrate(sql::Database& db) {
    sql::Transaction transaction(db);
    const int found = pragmaInteger(db, "PRAGMA user_version");
    if (found > kSchemaVersion) throw NewerSchema{found};
    layOut(db, found, kSchemaVersion);
    if (found != kSchemaVersion) {
        // PRAGMA takes no bound parameters; both values are our own constants.
        db.execute("PRAGMA application_id = " + std::to_string(kApplicationId));
        db.execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    }
    transaction.commit();
    return found;
}

}  // namespace frametick::history
