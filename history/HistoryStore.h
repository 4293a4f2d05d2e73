#pragma once
// The local history: every reading with a count, kept in one SQLite file. Several
// processes may write at once (WAL, a busy timeout); a killed writer loses at most
// its own reading. Nothing here throws at the caller: a history that cannot be
// opened or written says why, and the reading it was given still stands.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Reading.h"
#include "Sqlite.h"

namespace frametick::history {

// How long a writer waits for another to finish before it gives up.
inline constexpr int kBusyTimeoutMs = 10'000;

class HistoryStore;

struct Opened {
    std::unique_ptr<HistoryStore> store;  // nullptr when the history cannot be used
    // For the user, in order: a damaged or foreign file moved aside (and where to),
    // or why the history cannot be used.
    std::vector<std::string> messages;
};

class HistoryStore {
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

    // Records one reading; a body's count already recorded is kept as it was. Returns
    // an empty string, or a sentence saying why the reading was not recorded. A file
    // found damaged while writing is moved aside as at open, its readings carried
    // over, and the write retried.
    std::string record(const Reading& reading);
    // The readings other messages (a file moved aside while recording) since last asked.
    std::vector<std::string> takeMessages();

    // Every reading, by body (bodyKey of BodyKey.h) and then by date recorded. These
    // two throw sql::Error when the file cannot be read.
    std::vector<Reading> readings();
    // The readings of the bodies whose serial number, model, or make and model is
    // `name` (letter case aside): a serial in any of its forms, a model as either path
    // names it (BodyKey.h).
    std::vector<Reading> readingsOf(std::string_view name);
    // Every reading in the order of readings(), one at a time: what holds only a body
    // at once needs no more memory than that.
    void eachReading(const std::function<void(Reading&&)>& visit);
    // Runs `read` (which uses the three above, starting afresh each time); where the
    // file proves damaged, replaces it as open() does and runs `read` once more over
    // the readings carried over (the messages say so). Throws sql::Error.
    void readWhole(const std::function<void()>& read);
    const std::filesystem::path& path() const { return path_; }

private:
    HistoryStore(std::filesystem::path path, sql::Database db) : path_(std::move(path)), db_(std::move(db)) {}
    void query(std::string_view where, std::string_view name, const std::function<void(Reading&&)>& visit);
    void insert(const Reading& reading);
    // Moves the damaged file aside and goes on with a new one holding what it could
    // carry over; false (with why in the messages) when that failed.
    bool replaceDamaged();

    std::filesystem::path path_;
    sql::Database db_;
    std::vector<std::string> messages_;
    bool readOnly_ = false;  // opened to read only: a damaged file is shown, if not replaced
};

// "The history file PATH" as messages name it.
std::string historyName(const std::filesystem::path& path);

}  // namespace frametick::history
