#pragma once
// The history of readings, whichever engine keeps it: a SQLite file on this desk
// (sqlite/), or a PostgreSQL database several desks share (postgresql/). Both keep
// the same readings and the same rule (a body's count recorded once keeps its first
// row); the server's layout adds rights of its own (postgresql/PgSchema.h). Nothing
// here throws at the caller while recording: a history that cannot be opened or
// written says why, and the reading it was given still stands. Every text is made
// storable first (StorableText.h).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Reading.h"
#include "StoreError.h"

namespace frametick::history {

// How long a writer waits for another to finish before it gives up.
inline constexpr int kBusyTimeoutMs = 10'000;

class HistoryStore;

struct Opened {
    std::unique_ptr<HistoryStore> store;  // nullptr when the history cannot be used
    // For the user, in order: a damaged or foreign file moved aside (and where to),
    // or why the history cannot be used.
    std::vector<std::string> messages;
    // The history's server could not be reached (down, no network, refused the
    // login or its certificate): a reading may wait on this desk to be sent later.
    bool unreachable = false;
};

class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // The SQLite history at `path` (sqlite/SqliteStore.h says how damage, older
    // layouts, FIFOs and read-only folders are dealt with).
    static Opened open(const std::filesystem::path& path);
    static Opened openForReading(const std::filesystem::path& path);

    // Records one reading; a body's count already recorded is kept as it was. Returns
    // an empty string, or a sentence saying why the reading was not recorded.
    // `added` (where given) says whether it made a new row.
    virtual std::string record(const Reading& reading, bool* added) = 0;
    std::string record(const Reading& reading) { return record(reading, nullptr); }
    // Other messages (a file moved aside while recording) since last asked.
    virtual std::vector<std::string> takeMessages() = 0;

    // Every reading, by body (bodyKey of BodyKey.h) and then by date recorded. These
    // throw StoreError when the history cannot be read.
    std::vector<Reading> readings();
    // The readings of the bodies whose serial number, model, or make and model is
    // `name` (letter case aside): a serial in any of its forms, a model as either path
    // names it (BodyKey.h).
    std::vector<Reading> readingsOf(std::string_view name);
    // The same, one at a time in the same order, a batch of rows at a time from the
    // engine: a listing that prints each as it comes holds none of them.
    virtual void eachReadingOf(std::string_view name, const std::function<void(Reading&&)>& visit) = 0;
    // Every reading in the order of readings(), one at a time: what holds only a body
    // at once needs no more memory than that.
    virtual void eachReading(const std::function<void(Reading&&)>& visit) = 0;
    // Every reading (where `name` is not empty, those eachReadingOf gives) for a
    // summary: without the texts a summary does not show (its firmware version,
    // owner, artist, copyright and count source left empty, not sent), bodies in the
    // order of readings(), and within a body in three runs: its readings whose date
    // is a text but no date parseIsoTime reads, in the order of readings(); then its
    // dated ones in time order (by the instant parseIsoTime gives; those of one
    // instant in the order of readings());
    // then those without a date, by count. The engine orders them, so a summary
    // keeps a running state of a body, never its readings.
    virtual void eachReadingInTime(std::string_view name, const std::function<void(Reading&&)>& visit) = 0;
    // Runs `read` (which uses the three above, starting afresh each time); where the
    // engine can mend what it found (a damaged file), it does so and runs `read` once
    // more. Throws StoreError.
    virtual void readWhole(const std::function<void()>& read) { read(); }

    // "The history file "PATH"", "The history server "HOST/DB"", as messages name it.
    virtual std::string name() const = 0;
    // Where it is, for the JSON: the file's path, or the server's address and
    // database (never a password).
    virtual std::string where() const = 0;
    // False once a server's connection was lost: what could not be recorded may wait
    // on this desk.
    virtual bool reachable() const { return true; }
    // Whether the last record() failed for the reading itself (a text or a count the
    // history's rules refuse), not for the history: sent again, it would fail again.
    virtual bool refusedAsData() const { return false; }
};

// "The history file PATH" as messages name it.
std::string historyName(const std::filesystem::path& path);

}  // namespace frametick::history
