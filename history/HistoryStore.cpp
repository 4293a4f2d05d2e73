#include "HistoryStore.h"

#include "OpenHistory.h"
#include "ServerHistory.h"
#include "Utf8Path.h"
#include "sqlite/SqliteStore.h"

namespace frametick::history {

std::string_view sourceName(Source source) { return source == Source::Camera ? "camera" : "photo"; }

std::string historyName(const std::filesystem::path& path) { return "The history file \"" + utf8Name(path) + "\""; }

std::string serverName(std::string_view where) { return "The history server \"" + std::string(where) + "\""; }

Opened HistoryStore::open(const std::filesystem::path& path) { return SqliteStore::open(path); }
Opened HistoryStore::openForReading(const std::filesystem::path& path) { return SqliteStore::openForReading(path); }

std::vector<Reading> HistoryStore::readings() {
    std::vector<Reading> out;
    eachReading([&](Reading&& r) { out.push_back(std::move(r)); });
    return out;
}

std::vector<Reading> HistoryStore::readingsOf(std::string_view name) {
    std::vector<Reading> out;
    eachReadingOf(name, [&](Reading&& r) { out.push_back(std::move(r)); });
    return out;
}

Opened openHistory(const Place& place, bool forReading, int deadlineMs) {
    if (!place.server.empty()) return openServerHistory(place.server, forReading, deadlineMs);
    return forReading ? SqliteStore::openForReading(place.path) : SqliteStore::open(place.path);
}

}  // namespace frametick::history
