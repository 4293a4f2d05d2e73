#pragma once
// A body's recorded readings joined with its rated life: the pace, the wear and the
// date it reaches its rating. What --history prints and a report draws.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "history/HistoryStore.h"
#include "history/Projection.h"
#include "history/Reading.h"
#include "wear/Wear.h"

namespace frametick::app {

// A dated reading as a report's chart draws it.
struct ChartPoint {
    std::int64_t at = 0;
    std::uint64_t count = 0;  // as set against the rating (ratedCount)
    std::string date;         // as recorded
};

// The dated readings a report's chart draws at most, the latest of them: past these a
// line of counts says no more, and the page says so.
inline constexpr std::size_t kChartReadings = 500;
// The readings a report's page lists at most, the latest of them.
inline constexpr std::size_t kListedReadings = 12;

struct BodyHistory {
    std::string make, model, serial;
    std::vector<history::Reading> readings;  // oldest first; undated readings last
    std::size_t readingsCount = 0;           // all of them, where `readings` keeps only the latest
    history::Projection projection;
    wear::Wear wear;  // of the latest reading
    // For a report: the latest dated readings (at most kChartReadings) in the order
    // of `readings`, and how many of all the body's readings are dated.
    std::vector<ChartPoint> chart;
    std::size_t datedCount = 0;

    // The last dated reading, else the last; where the body has readings with a
    // shutter count, of those only (a photo's image count sums up a body that has
    // nothing else).
    const history::Reading& latest() const;
    std::string productName() const;
};

// The count a reading is set against the rating by: the mechanical count where the
// maker keeps it apart, else the count.
std::uint64_t ratedCount(const history::Reading& reading);

// Groups readings (as the store orders them) into bodies, each with its projection.
std::vector<BodyHistory> groupBodies(std::vector<history::Reading> readings);

// Every body's summary (where `name` is given, those of the bodies it names), the
// same as groupBodies() gives, as the readings stream by in time order (without the
// texts a list does not show): what is held is a body's latest reading and a few
// points of its pace, whatever its number of readings. Each keeps only its latest
// reading.
std::vector<BodyHistory> bodySummaries(history::HistoryStore& store, std::string_view name = {});
// The same over the readings `each` hands to its visitor, in the order
// HistoryStore::eachReadingInTime gives.
using EachReading = std::function<void(const std::function<void(history::Reading&&)>&)>;
std::vector<BodyHistory> summariesOf(const EachReading& each);

// The bodies `name` names (every body where it is empty), each as its report page
// shows it: summed up over all its readings as bodySummaries() does, then, from a
// second pass in the store's order, its latest kListedReadings readings with their
// texts (and its latest dated one), and its chart's latest kChartReadings points.
// Held per body whatever its number of readings. Throws StoreError.
std::vector<BodyHistory> bodiesForPages(history::HistoryStore& store, std::string_view name);

// A second pass over the readings of `bodies` (their summaries, in the same order) as
// `each` hands them in the store's order: `begin` for each body as its readings
// start, `visit` for each reading with the body it is of, nullptr for one recorded
// since the summaries were made. A body whose readings do not come begins at the end.
void followBodies(const std::vector<BodyHistory>& bodies, const EachReading& each,
                  const std::function<void(const BodyHistory&)>& begin,
                  const std::function<void(const BodyHistory*, const history::Reading&)>& visit);

// {"history": where, "bodies": [bodyJson(body, true), ...]} as jsonLine() writes it,
// byte for byte, with each body's readings written as they come from `each` (see
// followBodies) rather than held.
void writeBodiesJson(std::ostream& out, const std::string& where, const std::vector<BodyHistory>& bodies,
                     const EachReading& each);

// One line: latest count, first and last reading, pace, wear, projected date.
std::string plainSummary(const BodyHistory& body);
// Its pace and when it reaches its rated life, as the summary says them ("1,240 shots
// a month; rated life about 2031-04-02"); empty without a pace.
std::string paceAndEnd(const BodyHistory& body);
// One reading's line of plainReadings().
std::string plainReading(const history::Reading& reading);
// The body's readings, oldest first, one a line.
std::string plainReadings(const BodyHistory& body);

// {"make", "model", "product_name", "serial_number", "latest_count", ...}; with the
// readings listed when `withReadings`.
nlohmann::ordered_json bodyJson(const BodyHistory& body, bool withReadings);
nlohmann::ordered_json readingJson(const history::Reading& reading);

// "12,345"
std::string countText(std::uint64_t count);
// A reading's count as the history's texts show it: "12,345", or "image count 12,345
// (not a shutter count)".
std::string readingCountText(const history::Reading& reading);
// The date part of a recorded date, or "no date".
std::string dateText(const std::string& recordedAt);

}  // namespace frametick::app
