#pragma once
// The history in a PostgreSQL database that several desks share.

#include <optional>
#include <string>

#include "Pq.h"
#include "history/HistoryStore.h"

namespace frametick::history::postgresql {

class PgStore final : public HistoryStore {
public:
    // Connects and brings the tables to this build's layout (`forReading`: a database
    // without our tables reads as an empty history, and nothing is made).
    static Opened open(const std::string& conninfo, bool forReading, int deadlineMs);

    using HistoryStore::record;
    std::string record(const Reading& reading, bool* added) override;
    std::vector<std::string> takeMessages() override;
    void eachReadingOf(std::string_view name, const std::function<void(Reading&&)>& visit) override;
    void eachReading(const std::function<void(Reading&&)>& visit) override;
    void eachReadingInTime(std::string_view name, const std::function<void(Reading&&)>& visit) override;
    std::string name() const override;
    std::string where() const override { return where_; }
    bool reachable() const override { return connection_.ok(); }
    bool refusedAsData() const override { return refusedAsData_; }

private:
    PgStore(pq::Connection connection, bool empty);
    // The rows of `select` (its parameters `params`) through a cursor, a batch at a time.
    void eachRow(const std::string& select, const pq::Params& params, const std::function<void(Reading&&)>& visit);

    pq::Connection connection_;
    std::string where_;
    bool empty_;  // read-only, and the database holds none of our tables
    bool refusedAsData_ = false;  // of the last record()
};

}  // namespace frametick::history::postgresql
