#include "SqliteStore.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <utility>

#include "history/BodyKey.h"
#include "history/IsoTime.h"
#include "history/PrivateFile.h"
#include "history/StorableText.h"
#include "BodyMigration.h"
#include "Salvage.h"
#include "Schema.h"
#include "history/Utf8Path.h"

namespace frametick::history {
namespace {

constexpr std::string_view kDamagedSuffix = ".damaged-";
// The files SQLite keeps beside the database, moved aside with it: a new history
// must never replay an old file's journal.
constexpr std::array<std::string_view, 3> kCompanions{"-wal", "-shm", "-journal"};
constexpr int kMaxAsideAttempts = 100;

// Why a file cannot be taken as ours: damaged, or another program's.
enum class Verdict { Ours, Empty, Foreign };

Verdict verdictOf(sql::Database& db) {
    // One statement, so both values come from one state of the file: another process
    // may be setting a new file up meanwhile.
    auto state = db.prepare("SELECT (SELECT application_id FROM pragma_application_id),"
                            " (SELECT count(*) FROM sqlite_master)");
    const bool read = state.step();
    const std::int64_t applicationId = read ? state.integer(0) : 0;
    const std::int64_t objects = read ? state.integer(1) : 0;
    if (applicationId == kApplicationId) return Verdict::Ours;
    if (applicationId == 0 && objects == 0) return Verdict::Empty;
    return Verdict::Foreign;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%S", &utc);
    return text.data();
}

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix) {
    return std::filesystem::path(path.native() + std::filesystem::path(suffix).native());
}

// Renames the file and its journals beside themselves; the new name, or nullopt and
// `error` when it could not be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path, std::string& error) {
    const std::string stem = std::string(kDamagedSuffix) + timestamp();
    std::error_code code;
    for (int attempt = 1; attempt <= kMaxAsideAttempts; ++attempt) {
        const std::string suffix = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        const auto aside = withSuffix(path, suffix);
        if (std::filesystem::exists(aside, code)) continue;
        std::filesystem::rename(path, aside, code);
        if (code) {
            error = code.message();
            return std::nullopt;
        }
        for (auto companion : kCompanions) {
            const auto journal = withSuffix(path, companion);
            if (std::filesystem::exists(journal, code))
                std::filesystem::rename(journal, withSuffix(aside, companion), code);
        }
        return aside;
    }
    error = "too many files moved aside already";
    return std::nullopt;
}

sql::Database connect(const std::filesystem::path& path) {
    sql::Database db(utf8Name(path));
    db.setBusyTimeout(kBusyTimeoutMs);
    return db;
}

// WAL lets a reader and a writer work at once; NORMAL still survives a killed
// process (only a power cut may lose the last commits).
void prepareForWriting(sql::Database& db) {
    auto mode = db.prepare("PRAGMA journal_mode = WAL");
    mode.run();
    db.execute("PRAGMA synchronous = NORMAL");
}

// Another program's file, or ours with tables that are not its layout's. A newer
// Frametick's layout is not ours to judge.
bool isDamaged(sql::Database& db) {
    switch (verdictOf(db)) {
    case Verdict::Foreign:
        return true;
    case Verdict::Empty:
        return false;
    case Verdict::Ours:
        break;
    }
    const Layout layout = readLayout(db);
    return layout.version <= kSchemaVersion && !layout.matches;
}

struct Attempt {
    std::optional<sql::Database> db;
    bool damaged = false;
    bool passing = false;  // worth another try in a moment
    std::string error;
};

Attempt tryOpen(const std::filesystem::path& path) {
    Attempt attempt;
    try {
        sql::Database db = connect(path);
        if (isDamaged(db)) {
            attempt.damaged = true;
            return attempt;
        }
        prepareForWriting(db);
        migrate(db);
        attempt.db.emplace(std::move(db));
    } catch (const sql::Error& e) {
        attempt.damaged = sql::isDamage(e.code());
        attempt.passing = sql::isPassing(e.code());
        attempt.error = e.what();
    } catch (const NewerSchema& newer) {
        attempt.error = "it was written by a newer Frametick (layout " + std::to_string(newer.version) +
                        "); it is left as it is";
    }
    return attempt;
}

std::string notUsable(const std::filesystem::path& path, const std::string& why) {
    return historyName(path) + " cannot be used, so readings are not recorded: " + why + ".";
}

std::string movedAside(const std::filesystem::path& path, const std::filesystem::path& aside,
                       std::optional<std::size_t> carried) {
    std::string message = historyName(path) + " was damaged or not Frametick's: it was moved aside to \"" +
                          utf8Name(aside) + "\", and a new history begun";
    if (!carried) return message + ".";
    if (*carried == 0) return message + "; none of its readings could still be read.";
    return message + " with the " + std::to_string(*carried) + (*carried == 1 ? " reading" : " readings") +
           " that could still be read from it.";
}

// A WAL file's last writes belong in the file before it is moved aside and read
// page by page; a file too damaged for that keeps them in its -wal.
void checkpoint(const std::filesystem::path& path) {
    try {
        sql::Database db = connect(path);
        auto statement = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        statement.run();
    } catch (const sql::Error&) {
    }
}

// Readings carried over from a file of an older layout come without their body key
// (and with the serials and makes an older layout left unmended): they are keyed as a migration
// keys them, so that they join their bodies' other readings.
void keyCarriedReadings(sql::Database& db) {
    {
        auto unkeyed = db.prepare("SELECT 1 FROM reading WHERE body = '' LIMIT 1");
        if (!unkeyed.step()) return;
    }
    sql::Transaction transaction(db);
    db.execute("DROP INDEX IF EXISTS reading_body");
    mendBodies(db);
    transaction.commit();
}

// Moves a damaged history aside and begins a new one at `path` holding every reading
// the damaged one still shows. The new file's connection, or nullopt (with why in
// `messages`).
std::optional<sql::Database> beginAnew(const std::filesystem::path& path, std::vector<std::string>& messages) {
    checkpoint(path);
    std::string error;
    const auto aside = moveAside(path, error);
    if (!aside) {
        messages.push_back(notUsable(path, "it is damaged, and could not be moved aside (" + error + ")"));
        return std::nullopt;
    }
    if (auto why = makePrivateFile(path); !why.empty()) {
        messages.push_back(movedAside(path, *aside, std::nullopt));
        messages.push_back(notUsable(path, why));
        return std::nullopt;
    }
    Attempt attempt = tryOpen(path);
    if (!attempt.db) {
        messages.push_back(movedAside(path, *aside, std::nullopt));
        messages.push_back(notUsable(path, attempt.error.empty() ? "the new one is damaged too" : attempt.error));
        return std::nullopt;
    }
    std::optional<std::size_t> carried;
    try {
        carried = salvageReadings(*aside, *attempt.db);
        keyCarriedReadings(*attempt.db);
    } catch (const sql::Error& e) {
        messages.push_back(movedAside(path, *aside, std::nullopt));
        messages.push_back(historyName(path) + ": the readings of the damaged file could not be carried over: " +
                           e.what() + ".");
        return std::move(attempt.db);
    }
    messages.push_back(movedAside(path, *aside, carried));
    return std::move(attempt.db);
}

// Where a damaged history cannot be moved aside (a read-only folder), a reader is
// shown what it still holds: its readings carried into memory.
std::optional<sql::Database> salvagedInMemory(const std::filesystem::path& path, std::vector<std::string>& messages) {
    try {
        sql::Database memory(":memory:");
        migrate(memory);
        const auto carried = salvageReadings(path, memory);
        if (!carried) return std::nullopt;
        keyCarriedReadings(memory);
        messages.push_back(historyName(path) + " is damaged: the " + std::to_string(*carried) +
                           (*carried == 1 ? " reading" : " readings") + " that could still be read from it are shown.");
        return memory;
    } catch (const sql::Error&) {
        return std::nullopt;
    }
}

// A sound file as a reader takes it: an older layout migrated in a copy in memory
// (the file stays as it is); nullopt, with why in `messages`, for a newer one.
std::optional<sql::Database> readableLayout(const std::filesystem::path& path, sql::Database db,
                                            std::vector<std::string>& messages) {
    const Layout layout = readLayout(db);
    if (layout.version > kSchemaVersion) {
        messages.push_back(historyName(path) + " cannot be read: it was written by a newer Frametick (layout " +
                           std::to_string(layout.version) + ").");
        return std::nullopt;
    }
    if (layout.version == kSchemaVersion) return db;
    sql::Database memory(":memory:");
    db.copyTo(memory);
    migrate(memory);
    return memory;
}

constexpr std::string_view kReadingColumns =
    "make, model, serial, shutter_count, mechanical_count, source, origin, recorded_at, read_at,"
    " firmware_version, owner_name, artist_name, copyright, count_source, image_count";
// What a summary shows: the texts it does not show are not read.
constexpr std::string_view kBriefColumns =
    "make, model, serial, shutter_count, mechanical_count, source, origin, recorded_at, read_at, '', '', '', '', '', image_count";

// The readings of a body by the date recorded (as text), undated last.
constexpr std::string_view kRecordedOrder = " ORDER BY maker, body, recorded_at IS NULL, recorded_at, shutter_count, image_count";
// The function of SQL kInTimeOrder calls: the instant of a date as parseIsoTime reads
// it (defined on each connection the store reads through).
constexpr const char* kTimeFunction = "frametick_time";
// The readings of a body as HistoryStore::eachReadingInTime hands them: dates that are
// no dates (before any instant), by their text; the dated, by their instant; the
// undated (after any). One key, so that the date is read once a row.
constexpr std::string_view kInTimeOrder =
    " ORDER BY maker, body, coalesce(frametick_time(recorded_at),"
    " CASE WHEN recorded_at IS NULL THEN 9223372036854775807 ELSE -9223372036854775807 - 1 END), recorded_at, shutter_count, image_count";
// The readings of the bodies a name names: a serial in any of its forms ("0002567806",
// "No= 2567806"), by the body key's serial; a model as either path names it ("NIKON
// D5300", "D5300"), by the body key's model.
constexpr std::string_view kOfName =
    "WHERE serial = ?1 OR model = ?1 COLLATE NOCASE OR make || ' ' || model = ?1 COLLATE NOCASE"
    " OR (?2 <> '' AND substr(body, instr(body, char(9)) + 1) = ?2)"
    " OR substr(body, 1, instr(body, char(9)) - 1) IN (?3, ?4)";

// A row of kReadingColumns, from its first column on.
Reading readingOf(const sql::Statement& statement, int first = 0) {
    Reading r;
    r.make = statement.text(first);
    r.model = statement.text(first + 1);
    r.serial = statement.text(first + 2);
    r.shutterCount = static_cast<std::uint64_t>(statement.optionalInteger(first + 3).value_or(0));
    if (auto mechanical = statement.optionalInteger(first + 4)) r.mechanicalShutterCount = static_cast<std::uint64_t>(*mechanical);
    r.source = statement.text(first + 5) == "photo" ? Source::Photo : Source::Camera;
    r.origin = statement.text(first + 6);
    r.recordedAt = statement.optionalText(first + 7).value_or("");
    r.readAt = statement.text(first + 8);
    r.firmwareVersion = statement.text(first + 9);
    r.ownerName = statement.text(first + 10);
    r.artistName = statement.text(first + 11);
    r.copyright = statement.text(first + 12);
    r.countSource = statement.text(first + 13);
    if (auto image = statement.optionalInteger(first + 14)) r.imageCount = static_cast<std::uint64_t>(*image);
    return r;
}

std::optional<std::int64_t> storedCount(const std::optional<std::uint64_t>& count) {
    return count ? std::optional<std::int64_t>(static_cast<std::int64_t>(*count)) : std::nullopt;
}

// The row that is this reading already: the body at its shutter count, or a photo
// with no shutter count at its image count and date taken. ?1 the body's key, ?2 the
// shutter count (NULL for none), ?3 the image count, ?4 the date taken.
constexpr std::string_view kSameReading =
    "body = ?1 AND shutter_count IS ?2"
    " AND (?2 IS NOT NULL OR (image_count IS ?3 AND coalesce(recorded_at, '') = coalesce(?4, '')))";

void bindSameReading(sql::Statement& statement, const Reading& stored, int first) {
    statement.bind(first, bodyKey(stored.make, stored.model, stored.serial));
    if (hasShutterCount(stored))
        statement.bind(first + 1, static_cast<std::int64_t>(stored.shutterCount));
    else
        statement.bindNull(first + 1);
    statement.bind(first + 2, storedCount(stored.imageCount));
    statement.bind(first + 3, stored.recordedAt);
}

// Whether a count is past what the history takes (a server's bounds, as the desk keeps them).
bool countsTooLarge(const Reading& reading) {
    return reading.shutterCount > kMaxStoredCount || reading.mechanicalShutterCount.value_or(0) > kMaxStoredCount ||
           reading.imageCount.value_or(0) > kMaxImageCount;
}

}  // namespace




std::string SqliteStore::name() const { return historyName(path_); }
std::string SqliteStore::where() const { return utf8Name(path_); }

Opened SqliteStore::open(const std::filesystem::path& path) {
    Opened opened;
    if (const auto folder = path.parent_path(); !folder.empty()) {
        if (auto error = makePrivateFolder(folder); !error.empty()) {
            opened.messages.push_back(notUsable(path, "its folder cannot be made (" + error + ")"));
            return opened;
        }
    }
    if (auto error = makePrivateFile(path); !error.empty()) {
        opened.messages.push_back(notUsable(path, error));
        return opened;
    }
    Attempt attempt = tryOpen(path);
    // Two programs starting on a new file at once: the second waits for the first to
    // have set it up, as long as a busy write would wait.
    constexpr auto kPause = std::chrono::milliseconds(20);
    for (auto waited = std::chrono::milliseconds(0);
         attempt.passing && waited < std::chrono::milliseconds(kBusyTimeoutMs); waited += kPause) {
        std::this_thread::sleep_for(kPause);
        attempt = tryOpen(path);
    }
    if (attempt.damaged) {
        auto db = beginAnew(path, opened.messages);
        if (db) opened.store.reset(new SqliteStore(path, std::move(*db)));
        return opened;
    }
    if (!attempt.db) {
        opened.messages.push_back(notUsable(path, attempt.error.empty() ? "it is damaged" : attempt.error));
        return opened;
    }
    opened.store.reset(new SqliteStore(path, std::move(*attempt.db)));
    return opened;
}

Opened SqliteStore::openForReading(const std::filesystem::path& path) {
    Opened opened;
    if (auto kind = notARegularFile(path); !kind.empty()) {
        opened.messages.push_back(historyName(path) + " cannot be read: " + kind + ".");
        return opened;
    }
    const auto inMemory = [&] {
        sql::Database memory(":memory:");
        migrate(memory);
        return memory;
    };
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        opened.store.reset(new SqliteStore(path, inMemory()));
        return opened;
    }
    try {
        std::optional<sql::Database> db;
        bool damaged = false;
        try {
            db.emplace(utf8Name(path), sql::OpenMode::ReadOnly);
            db->setBusyTimeout(kBusyTimeoutMs);
            damaged = isDamaged(*db);
        } catch (const sql::Error& e) {
            if (!sql::isNoSharedMemory(e.code())) throw;
            // A WAL file in a folder this user may not write to: SQLite cannot make
            // its -shm there. Nobody writes a history where nobody may.
            db.emplace(utf8Name(path), sql::OpenMode::Immutable);
            damaged = isDamaged(*db);
        }
        if (!damaged) {
            auto readable = readableLayout(path, std::move(*db), opened.messages);
            if (!readable) return opened;
            std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(*readable)));
            store->readOnly_ = true;
            opened.store = std::move(store);
            return opened;
        }
    } catch (const sql::Error& e) {
        if (!sql::isDamage(e.code())) {
            opened.messages.push_back(historyName(path) + " cannot be read: " + e.what() + ".");
            return opened;
        }
    }
    // Damaged: dealt with as by a writer, so that the next reading is recorded.
    Opened reopened = open(path);
    std::error_code stayed;
    if (reopened.store || !std::filesystem::exists(path, stayed)) return reopened;
    if (auto memory = salvagedInMemory(path, reopened.messages)) {
        std::unique_ptr<SqliteStore> store(new SqliteStore(path, std::move(*memory)));
        store->readOnly_ = true;
        reopened.store = std::move(store);
    }
    return reopened;
}

Opened SqliteStore::openToImport(const std::filesystem::path& path) {
    Opened opened;
    if (auto kind = notARegularFile(path); !kind.empty()) {
        opened.messages.push_back(historyName(path) + " cannot be read: " + kind + ".");
        return opened;
    }
    const auto store = [&](sql::Database db) {
        std::unique_ptr<SqliteStore> made(new SqliteStore(path, std::move(db)));
        made->readOnly_ = made->keepFile_ = true;
        opened.store = std::move(made);
    };
    try {
        // Immutable: no lock, no journal, no -shm or -wal made beside it, nothing written.
        sql::Database db(utf8Name(path), sql::OpenMode::Immutable);
        if (!isDamaged(db)) {
            if (auto readable = readableLayout(path, std::move(db), opened.messages)) store(std::move(*readable));
            return opened;
        }
    } catch (const sql::Error& e) {
        if (!sql::isDamage(e.code())) {
            opened.messages.push_back(historyName(path) + " cannot be read: " + e.what() + ".");
            return opened;
        }
    }
    // Damaged, or another program's: what it still holds, read into memory.
    if (auto memory = salvagedInMemory(path, opened.messages)) {
        store(std::move(*memory));
        return opened;
    }
    opened.messages.push_back(historyName(path) + " cannot be read: it is damaged or not a Frametick history, and no "
                              "reading could be taken from it; it is left as it is.");
    return opened;
}

bool SqliteStore::insert(const Reading& given) {
    const Reading r = storableReading(given);
    auto statement = db_.prepare(
        "INSERT INTO reading (make, model, serial, shutter_count, mechanical_count, source, recorded_at, read_at,"
        " origin, firmware_version, owner_name, artist_name, copyright, count_source, body, image_count)"
        " SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16"
        // The body's count read another way (over USB, from its photo) is the same reading.
        " WHERE NOT EXISTS (SELECT 1 FROM reading WHERE body = ?15 AND shutter_count IS ?4"
        " AND (?4 IS NOT NULL OR (image_count IS ?16 AND coalesce(recorded_at, '') = coalesce(?7, ''))))"
        " ON CONFLICT (make, model, serial, shutter_count) DO NOTHING");
    statement.bind(1, r.make).bind(2, r.model).bind(3, r.serial);
    if (hasShutterCount(r))
        statement.bind(4, static_cast<std::int64_t>(r.shutterCount));
    else
        statement.bindNull(4);
    statement.bind(5, storedCount(r.mechanicalShutterCount));
    statement.bind(6, sourceName(r.source));
    if (r.recordedAt.empty())
        statement.bindNull(7);
    else
        statement.bind(7, r.recordedAt);
    statement.bind(8, r.readAt).bind(9, r.origin).bind(10, r.firmwareVersion).bind(11, r.ownerName);
    statement.bind(12, r.artistName).bind(13, r.copyright).bind(14, r.countSource);
    statement.bind(15, bodyKey(r.make, r.model, r.serial));
    statement.bind(16, storedCount(r.imageCount));
    statement.run();
    return db_.changes() > 0;
}

std::string SqliteStore::record(const Reading& reading, bool* added) {
    constexpr std::uint64_t kLargest = static_cast<std::uint64_t>(INT64_MAX);
    if (reading.shutterCount > kLargest || reading.mechanicalShutterCount.value_or(0) > kLargest)
        return "The reading was not recorded in the history: its count is too large to be a count.";
    if (reading.imageCount.value_or(0) > kMaxImageCount)
        return "The reading was not recorded in the history: its image count is past the counter's 15 bits.";
    try {
        const bool made = insert(reading);
        if (added) *added = made;
        return {};
    } catch (const sql::Error& e) {
        if (!sql::isDamage(e.code()))
            return "The reading was not recorded in " + historyName(path_) + ": " + e.what() + ".";
    }
    // Damaged under our feet: begin a new history beside it, and write there.
    if (!replaceDamaged()) return "The reading was not recorded in " + historyName(path_) + ".";
    try {
        const bool made = insert(reading);
        if (added) *added = made;
        return {};
    } catch (const sql::Error& e) {
        return "The reading was not recorded in " + historyName(path_) + ": " + e.what() + ".";
    }
}

bool SqliteStore::replaceDamaged() {
    db_ = sql::Database(":memory:");  // our own connection closed first, so that its pages are written
    if (keepFile_) {
        auto db = salvagedInMemory(path_, messages_);
        if (db) use(std::move(*db));
        return db.has_value();
    }
    auto db = beginAnew(path_, messages_);
    if (!db && readOnly_) db = salvagedInMemory(path_, messages_);
    if (!db) return false;
    use(std::move(*db));
    return true;
}

void SqliteStore::readWhole(const std::function<void()>& read) {
    try {
        read();
        return;
    } catch (const sql::Error& e) {
        if (!sql::isDamage(e.code()) || !replaceDamaged()) throw;
    }
    read();
}

std::string SqliteStore::keepToSend(const Reading& reading, std::int64_t* id) {
    if (countsTooLarge(reading)) return "The reading was not kept to be sent: its count is too large to be a count.";
    // Kept and marked at once: a run killed between the two would leave a reading on
    // this desk that nothing sends.
    const auto keep = [&] {
        sql::Transaction transaction(db_);
        insert(reading);
        // The body's row at that count, whichever run recorded it first.
        const std::string same(kSameReading);
        auto mark = db_.prepare("INSERT OR IGNORE INTO to_send (reading)"
                                " SELECT id FROM reading WHERE " + same + " ORDER BY id LIMIT 1");
        const Reading stored = storableReading(reading);
        bindSameReading(mark, stored, 1);
        mark.run();
        if (id) {
            auto row = db_.prepare("SELECT id FROM reading WHERE " + same + " ORDER BY id LIMIT 1");
            bindSameReading(row, stored, 1);
            *id = row.step() ? row.integer(0) : 0;
        }
        transaction.commit();
    };
    try {
        keep();
        return {};
    } catch (const sql::Error& e) {
        if (!sql::isDamage(e.code()))
            return "The reading could not be kept in " + historyName(path_) + " to be sent: " + e.what() + ".";
    }
    if (!replaceDamaged()) return "The reading could not be kept in " + historyName(path_) + " to be sent.";
    try {
        keep();
        return {};
    } catch (const sql::Error& e) {
        return "The reading could not be kept in " + historyName(path_) + " to be sent: " + e.what() + ".";
    }
}

std::vector<SqliteStore::Waiting> SqliteStore::waiting() {
    std::vector<Waiting> out;
    auto statement = db_.prepare("SELECT id, " + std::string(kReadingColumns) +
                                 " FROM reading JOIN to_send ON to_send.reading = reading.id ORDER BY id");
    while (statement.step()) out.push_back({statement.integer(0), readingOf(statement, 1)});
    return out;
}

std::size_t SqliteStore::waitingCount() {
    auto statement = db_.prepare("SELECT count(*) FROM to_send");
    return statement.step() ? static_cast<std::size_t>(statement.integer(0)) : 0;
}

void SqliteStore::sent(std::int64_t id) {
    auto statement = db_.prepare("DELETE FROM to_send WHERE reading = ?1");
    statement.bind(1, id);
    statement.run();
}

std::vector<std::string> SqliteStore::takeMessages() { return std::exchange(messages_, {}); }

namespace {

// The instant parseIsoTime reads in a date, so that SQLite orders a body's readings in
// time exactly as a summary counts them dated.
void defineTime(sql::Database& db) {
    db.defineFunction(kTimeFunction, [](std::string_view text) { return parseIsoTime(text); });
}

}  // namespace

SqliteStore::SqliteStore(std::filesystem::path path, sql::Database db) : path_(std::move(path)), db_(std::move(db)) {
    defineTime(db_);
}

void SqliteStore::use(sql::Database db) {
    db_ = std::move(db);
    defineTime(db_);
}

void SqliteStore::query(std::string_view where, std::string_view name, Order order,
                        const std::function<void(Reading&&)>& visit) {
    const bool inTime = order == Order::InTime;
    std::string sql = "SELECT " + std::string(inTime ? kBriefColumns : kReadingColumns) + " FROM reading"
        // Bodies by their maker's name, then by model and serial; each body's readings
        // together, whichever spelling of the maker each gives. (A window function over
        // the readings did the same at twice the time.)
        " JOIN (SELECT body AS maker_body, min(nullif(upper(make), '')) AS maker FROM reading GROUP BY body)"
        " ON maker_body = body ";
    sql += where;
    sql += inTime ? std::string(kInTimeOrder) : std::string(kRecordedOrder);
    auto statement = db_.prepare(sql);
    if (!where.empty()) {
        const auto [model, modelWithoutMaker] = modelKeysOfName(name);
        statement.bind(1, name).bind(2, serialKey(name)).bind(3, model).bind(4, modelWithoutMaker);
    }
    while (statement.step()) visit(readingOf(statement));
}

void SqliteStore::eachReading(const std::function<void(Reading&&)>& visit) { query({}, {}, Order::Recorded, visit); }

void SqliteStore::eachReadingOf(std::string_view name, const std::function<void(Reading&&)>& visit) {
    query(kOfName, name, Order::Recorded, visit);
}

void SqliteStore::eachReadingInTime(std::string_view name, const std::function<void(Reading&&)>& visit) {
    query(name.empty() ? std::string_view() : kOfName, name, Order::InTime, visit);
}

}  // namespace frametick::history
