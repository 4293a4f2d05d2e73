#pragma once
// The history kept in a SQLite file: the desk's own, and where readings wait while a
// shared history's server is away.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryStore.h"
#include "Sqlite.h"

namespace frametick::history {

// The history in one SQLite file on this desk. Several processes may write at once
// (WAL, a busy timeout); a killed writer loses at most its own reading.
class SqliteStore final : public HistoryStore {
public:
    // Opens the history at `path`, creating the file (owner-only) and its folder.
    // A damaged file (one SQLite cannot read, or whose tables are not its layout's),
    // or a SQLite file of another program, is renamed beside itself
    // ("history.sqlite.damaged-20261215T142530") and a new history begun with every
    // reading the damaged one still holds; nothing is deleted. An older layout is
    // migrated; a newer one is left alone, unused. A FIFO, a device or a folder at
    // `path` is refused at once.
    static Opened open(const std::filesystem::path& path);
    // Opens the history at `path` to read it only: nothing is created, migrated or
    // switched to WAL, so a history in a read-only folder reads. A missing file reads
    // as an empty history, an older layout as migrated (in memory). A damaged file is
    // dealt with as open() does; where it cannot be moved aside, what it still holds
    // is read into memory and shown.
    static Opened openForReading(const std::filesystem::path& path);
    // Opens the history at `path` to import it: immutably (nothing is created beside
    // it, renamed or written, not even a lock), an older layout migrated in memory. A
    // damaged file, or one whose tables are not a history's, gives what its pages
    // still hold, in memory.
    static Opened openToImport(const std::filesystem::path& path);

    // A file found damaged while writing is moved aside as at open, its readings
    // carried over, and the write retried.
    using HistoryStore::record;
    std::string record(const Reading& reading, bool* added) override;
    std::vector<std::string> takeMessages() override;
    void eachReadingOf(std::string_view name, const std::function<void(Reading&&)>& visit) override;
    void eachReading(const std::function<void(Reading&&)>& visit) override;
    void eachReadingInTime(std::string_view name, const std::function<void(Reading&&)>& visit) override;
    // Where the file proves damaged, replaces it as open() does and runs `read` once
    // more over the readings carried over (the messages say so).
    void readWhole(const std::function<void()>& read) override;
    std::string name() const override;
    std::string where() const override;
    const std::filesystem::path& path() const { return path_; }

    // The readings kept here until the history's server takes them (a desk whose
    // shared history was away), oldest first, each with its row's id.
    struct Waiting {
        std::int64_t id = 0;
        Reading reading;
    };
    // Records `reading` here and marks it (or the body's row at that count) to be
    // sent, in one transaction.
    // `id` (where given) is then the row's id, for sent().
    std::string keepToSend(const Reading& reading, std::int64_t* id = nullptr);
    std::vector<Waiting> waiting();
    std::size_t waitingCount();
    // The server has the reading of row `id`: it waits no more.
    void sent(std::int64_t id);

private:
    SqliteStore(std::filesystem::path path, sql::Database db);
    // Each connection the store reads through, with the time its summaries order by.
    void use(sql::Database db);
    enum class Order { Recorded, InTime };
    void query(std::string_view where, std::string_view name, Order order, const std::function<void(Reading&&)>& visit);
    bool insert(const Reading& reading);  // true when it made a new row
    // Moves the damaged file aside and goes on with a new one holding what it could
    // carry over; false (with why in the messages) when that failed.
    bool replaceDamaged();

    std::filesystem::path path_;
    sql::Database db_;
    std::vector<std::string> messages_;
    bool readOnly_ = false;  // opened to read only: a damaged file is shown, if not replaced
    bool keepFile_ = false;  // opened to import: a damaged file is read into memory, never replaced
};

}  // namespace frametick::history
