#pragma once
// A thin owner of SQLite's connection and statement handles: every handle is
// closed or finalized by its owner, and every failure carries SQLite's own message
// and code. Values reach SQL only through bound parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "history/StoreError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace frametick::history::sql {

class Error : public StoreError {
public:
    Error(int code, const std::string& message) : StoreError(message), code_(code) {}
    // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_FULL, ...).
    int code() const { return code_; }

private:
    int code_;
};

// True for the codes that say the file is not a database or is damaged.
bool isDamage(int code);
// True for the codes that say the disk or the folder refused a write.
bool isRefusedWrite(int code);
// True for the codes another process's work on the same file can give for a moment:
// while a new file's first writer sets it up, a second one may meet it locked or
// half made (a lock or a read of its first page fails).
bool isPassing(int code);

// True for the codes a read-only connection gives where SQLite cannot make or open
// a WAL file's shared memory beside it.
bool isNoSharedMemory(int code);
// True for a row refused for breaking a rule of its table (NOT NULL, CHECK, UNIQUE).
bool isBrokenRule(int code);

class Statement;

enum class OpenMode {
    ReadWrite,  // created when missing
    ReadOnly,   // never created or written; WAL files are made where the folder allows
    // Read-only, and taken as unchanging: SQLite makes no -shm or -wal beside it, so
    // a WAL file in a folder nobody may write to still reads.
    Immutable,
};

class Database {
public:
    // Opens `path` (UTF-8; ":memory:" for a database in memory). Throws Error.
    explicit Database(const std::string& path, OpenMode mode = OpenMode::ReadWrite);
    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;

    void execute(std::string_view sql);
    Statement prepare(std::string_view sql);
    void setBusyTimeout(int milliseconds);
    // Makes `name(text)` a function of SQL on this connection: what `of` gives for
    // the text, NULL where it gives nothing (and for NULL). Throws Error.
    using IntegerOfText = std::optional<std::int64_t> (*)(std::string_view text);
    void defineFunction(const char* name, IntegerOfText of);
    // Copies this whole database into `target`, replacing what it held. Throws Error.
    void copyTo(Database& target);
    // The rows the last INSERT, UPDATE or DELETE changed.
    int changes() const;
    sqlite3* handle() const { return db_.get(); }

private:
    struct Close {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Close> db_;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}

    // Parameters count from 1, as in SQL.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::optional<std::int64_t> value);
    Statement& bindNull(int index);

    // Runs to the next row: true when there is one, false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    std::int64_t integer(int column) const;
    std::optional<std::int64_t> optionalInteger(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    [[noreturn]] void fail(int code) const;
    void check(int code) const;

    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

// BEGIN IMMEDIATE now, ROLLBACK unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace frametick::history::sql
