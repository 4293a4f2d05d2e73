#include "Sqlite.h"

#include <sqlite3.h>

namespace frametick::history::sql {
namespace {

[[noreturn]] void throwFrom(sqlite3* db, int code) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw Error(code & 0xFF, message);
}

#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif

// "file:PATH?immutable=1", the path's bytes that URIs reserve written as %XX. A
// Windows drive path becomes "file:/C:/...", as SQLite reads it.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (drive) uri += '/';
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || (drive && c == ':');
        if (plain) {
            uri += c;
        } else if (kBackslashSeparates && c == '\\') {
            uri += '/';
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

bool isDamage(int code) {
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool isNoSharedMemory(int code) {
    code &= 0xFF;
    return code == SQLITE_READONLY || code == SQLITE_CANTOPEN;
}

bool isBrokenRule(int code) { return (code & 0xFF) == SQLITE_CONSTRAINT; }

bool isRefusedWrite(int code) {
    code &= 0xFF;
    return code == SQLITE_FULL || code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_IOERR ||
           code == SQLITE_PERM;
}

bool isPassing(int code) {
    code &= 0xFF;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_IOERR;
}

void Database::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Database::Database(const std::string& path, OpenMode mode) {
    sqlite3* raw = nullptr;
    int code = SQLITE_OK;
    switch (mode) {
    case OpenMode::ReadWrite:
        code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        break;
    case OpenMode::ReadOnly:
        code = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        break;
    case OpenMode::Immutable:
        code = sqlite3_open_v2(immutableUri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        break;
    }
    db_.reset(raw);  // owned even when the open failed: SQLite hands out a handle to close
    if (code != SQLITE_OK) throwFrom(raw, code);
    sqlite3_extended_result_codes(raw, 0);
}

void Database::execute(std::string_view sql) {
    const int code = sqlite3_exec(db_.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) throwFrom(db_.get(), code);
}

Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int code = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throwFrom(db_.get(), code);
    }
    return Statement(db_.get(), stmt);
}

void Database::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_.get(), milliseconds); }

void Database::defineFunction(const char* name, IntegerOfText of) {
    // The function's pointer rides in a box of its own, freed by SQLite with the function.
    struct Box {
        IntegerOfText of;
    };
    const auto call = [](sqlite3_context* context, int, sqlite3_value** values) {
        const auto* text = sqlite3_value_text(values[0]);
        const auto* box = static_cast<const Box*>(sqlite3_user_data(context));
        const auto value = text ? box->of(std::string_view(reinterpret_cast<const char*>(text),
                                                           static_cast<std::size_t>(sqlite3_value_bytes(values[0]))))
                                : std::nullopt;
        if (value)
            sqlite3_result_int64(context, *value);
        else
            sqlite3_result_null(context);
    };
    const int code = sqlite3_create_function_v2(db_.get(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new Box{of}, call,
                                                nullptr, nullptr, [](void* box) { delete static_cast<Box*>(box); });
    if (code != SQLITE_OK) throwFrom(db_.get(), code);
}

int Database::changes() const { return sqlite3_changes(db_.get()); }

void Database::copyTo(Database& target) {
    sqlite3_backup* backup = sqlite3_backup_init(target.db_.get(), "main", db_.get(), "main");
    if (!backup) throwFrom(target.db_.get(), sqlite3_errcode(target.db_.get()));
    sqlite3_backup_step(backup, -1);
    const int code = sqlite3_backup_finish(backup);
    if (code != SQLITE_OK) throwFrom(target.db_.get(), code);
}

void Statement::Finalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

void Statement::fail(int code) const { throwFrom(db_, code); }

void Statement::check(int code) const {
    if (code != SQLITE_OK) fail(code);
}

Statement& Statement::bind(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_.get(), index, value));
    return *this;
}

Statement& Statement::bind(int index, std::optional<std::int64_t> value) {
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_.get(), index));
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(stmt_.get());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    fail(code);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
    return integer(column);
}

std::string Statement::text(int column) const {
    const auto* bytes = sqlite3_column_text(stmt_.get(), column);
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) return std::nullopt;
    return text(column);
}

Transaction::Transaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (open_) {
        try {
            db_.execute("ROLLBACK");
        } catch (const Error&) {
            // A failed statement may have rolled back already.
        }
    }
}

void Transaction::commit() {
    db_.execute("COMMIT");
    open_ = false;
}

}  // namespace frametick::history::sql
