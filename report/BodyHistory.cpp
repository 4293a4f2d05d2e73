#include "BodyHistory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <tuple>
#include <ostream>
#include <utility>

#include "PhotoReport.h"
#include "WearReport.h"
#include "history/BodyKey.h"
#include "history/IsoTime.h"
#include "wear/RatedLife.h"

namespace frametick::app {
namespace {

std::vector<history::Point> pointsOf(const std::vector<history::Reading>& readings) {
    std::vector<history::Point> points;
    for (const auto& r : readings)
        if (const auto at = history::parseIsoTime(r.recordedAt); at && history::hasShutterCount(r))
            points.push_back({*at, ratedCount(r)});
    return points;
}

// Which reading sums a body up: one with a shutter count before an image count, then
// a dated one before an undated one; of the best, the last.
int standing(const history::Reading& r, bool dated) { return (history::hasShutterCount(r) ? 2 : 0) + (dated ? 1 : 0); }
constexpr int kBestStanding = 3;

// An image count is set against no rated life.
wear::Wear wearOfLatest(const BodyHistory& body, const history::Reading& latest) {
    if (!history::hasShutterCount(latest)) return {};
    return wear::wearOfPhoto(body.make, body.model, latest.shutterCount, latest.mechanicalShutterCount);
}

// Where a reading stands in the store's order of one body's readings: by its date as
// text, then the image counts (they have no shutter count) before the shutter counts,
// each by its count.
using StoreOrder = std::tuple<std::string, std::uint64_t, std::uint64_t>;
StoreOrder storeOrder(const history::Reading& r) {
    return {r.recordedAt, history::hasShutterCount(r) ? r.shutterCount + 1 : 0, r.imageCount ? *r.imageCount + 1 : 0};
}

// Keeps the latest `most` of what is pushed, oldest first.
template <typename T>
void pushLatest(std::deque<T>& kept, T value, std::size_t most) {
    kept.push_back(std::move(value));
    if (kept.size() > most) kept.pop_front();
}

nlohmann::ordered_json timeOrNull(const std::optional<std::int64_t>& at) {
    return at ? nlohmann::ordered_json(history::isoDate(*at)) : nlohmann::ordered_json(nullptr);
}

std::string paceText(double shotsPerMonth) {
    return countText(static_cast<std::uint64_t>(std::llround(shotsPerMonth))) + " shots a month";
}

// When the body reaches its rated life at its pace, or reached it; empty when unknown.
std::string ratedLifeEnd(const history::Projection& p) {
    if (p.ratedLifeReached) return p.ratedLifeAt ? "rated life reached about " + history::isoDate(*p.ratedLifeAt) : "rated life reached";
    return p.ratedLifeAt ? "rated life about " + history::isoDate(*p.ratedLifeAt) : std::string();
}

}  // namespace

std::uint64_t ratedCount(const history::Reading& r) { return r.mechanicalShutterCount.value_or(r.shutterCount); }

std::string countText(std::uint64_t count) { return wear::groupedThousands(count); }

std::string readingCountText(const history::Reading& r) {
    if (!history::hasShutterCount(r)) return "image count " + countText(*r.imageCount) + " (not a shutter count)";
    return countText(r.shutterCount);
}

std::string dateText(const std::string& recordedAt) {
    if (const auto at = history::parseIsoTime(recordedAt)) return recordedAt.substr(0, 10);
    return "no date";
}

const history::Reading& BodyHistory::latest() const {
    // From the last back: the first of a standing is the last of it, and the last
    // dated shutter count (the usual latest) ends the search at once.
    const history::Reading* best = &readings.back();
    int bestStanding = -1;
    for (auto r = readings.rbegin(); r != readings.rend() && bestStanding < kBestStanding; ++r)
        if (const int s = standing(*r, history::parseIsoTime(r->recordedAt).has_value()); s > bestStanding) {
            best = &*r;
            bestStanding = s;
        }
    return *best;
}

std::string BodyHistory::productName() const { return app::productName(make, model); }

std::vector<BodyHistory> groupBodies(std::vector<history::Reading> readings) {
    std::vector<BodyHistory> bodies;
    for (auto& r : readings) {
        if (bodies.empty() || history::bodyKey(bodies.back().make, bodies.back().model, bodies.back().serial) !=
                                  history::bodyKey(r.make, r.model, r.serial))
            bodies.push_back(BodyHistory{r.make, r.model, r.serial, {}, 0, {}, {}, {}, 0});
        bodies.back().readings.push_back(std::move(r));
    }
    for (auto& body : bodies) {
        body.readingsCount = body.readings.size();
        std::deque<ChartPoint> chart;
        for (const auto& r : body.readings) {
            if (const auto at = history::parseIsoTime(r.recordedAt); at && history::hasShutterCount(r)) {
                pushLatest(chart, ChartPoint{*at, ratedCount(r), r.recordedAt}, kChartReadings);
                ++body.datedCount;
            }
        }
        body.chart.assign(chart.begin(), chart.end());
        const auto& latest = body.latest();
        body.wear = wearOfLatest(body, latest);
        std::optional<std::uint64_t> rated;
        if (body.wear.rated) rated = body.wear.rated->actuations;
        body.projection = history::project(pointsOf(body.readings), rated);
    }
    return bodies;
}

std::vector<BodyHistory> bodySummaries(history::HistoryStore& store, std::string_view name) {
    return summariesOf([&](const std::function<void(history::Reading&&)>& visit) { store.eachReadingInTime(name, visit); });
}

std::vector<BodyHistory> summariesOf(const EachReading& each) {
    // Per body as its readings stream by (HistoryStore::eachReadingInTime's three runs:
    // dates that are no dates, in the store's order; the dated, in time order; the
    // undated): the names of its first reading in the store's order, how many, the
    // latest reading of each standing (the dated by the store's order, the undated as
    // they come, which is the store's order among them), and the pace's running state.
    // Never the readings themselves.
    static const std::vector<std::uint64_t> ratings = [] {
        std::vector<std::uint64_t> all;
        for (const auto& row : wear::ratedLifeTable()) all.push_back(row.actuations);
        return all;
    }();
    std::vector<BodyHistory> bodies;
    std::optional<BodyHistory> body;
    std::string key;
    StoreOrder namedBy;  // the store's order of the reading that names the body
    std::array<std::optional<history::Reading>, kBestStanding + 1> latest;  // by standing()
    std::optional<history::PaceFold> pace;
    const auto finish = [&] {
        if (!body) return;
        const auto best = std::find_if(latest.rbegin(), latest.rend(), [](const auto& r) { return r.has_value(); });
        history::Reading chosen = std::move(**best);
        body->wear = wearOfLatest(*body, chosen);
        std::optional<std::uint64_t> rated;
        if (body->wear.rated) rated = body->wear.rated->actuations;
        body->projection = pace->result(rated);
        body->readings = std::vector<history::Reading>(1, std::move(chosen));
        bodies.push_back(std::move(*body));
        body.reset();
        for (auto& r : latest) r.reset();
    };
    each([&](history::Reading&& r) {
        std::string readingKey = history::bodyKey(r.make, r.model, r.serial);
        if (body && readingKey != key) finish();
        if (!body) {
            body = BodyHistory{r.make, r.model, r.serial, {}, 0, {}, {}, {}, 0};
            key = std::move(readingKey);
            namedBy = storeOrder(r);
            pace.emplace(ratings);
        }
        ++body->readingsCount;
        const auto at = history::parseIsoTime(r.recordedAt);
        auto& kept = latest[static_cast<std::size_t>(standing(r, at.has_value()))];
        if (!at) {
            kept = std::move(r);
            return;
        }
        if (history::hasShutterCount(r)) {
            pace->add({*at, ratedCount(r)});
            ++body->datedCount;
        }
        // A dated reading comes before the one that names the body where the store's
        // order puts it first (the undated come last, dates that are no dates by their text).
        auto order = storeOrder(r);
        if (order < namedBy) {
            body->make = r.make;
            body->model = r.model;
            body->serial = r.serial;
            namedBy = order;
        }
        if (!kept || order > storeOrder(*kept)) kept = std::move(r);
    });
    finish();
    return bodies;
}

std::vector<BodyHistory> bodiesForPages(history::HistoryStore& store, std::string_view name) {
    auto bodies = bodySummaries(store, name);
    struct Kept {
        std::deque<history::Reading> listed;
        std::deque<ChartPoint> chart;
        std::array<std::optional<history::Reading>, kBestStanding + 1> latest;  // by standing()
    };
    std::vector<Kept> kept(bodies.size());
    followBodies(
        bodies,
        [&](const std::function<void(history::Reading&&)>& visit) {
            if (name.empty())
                store.eachReading(visit);
            else
                store.eachReadingOf(name, visit);
        },
        [](const BodyHistory&) {},
        [&](const BodyHistory* body, const history::Reading& r) {
            if (!body) return;  // recorded since the summaries: in none of them
            auto& k = kept[static_cast<std::size_t>(body - bodies.data())];
            const auto at = history::parseIsoTime(r.recordedAt);
            if (at && history::hasShutterCount(r))
                pushLatest(k.chart, ChartPoint{*at, ratedCount(r), r.recordedAt}, kChartReadings);
            k.latest[static_cast<std::size_t>(standing(r, at.has_value()))] = r;
            pushLatest(k.listed, history::Reading(r), kListedReadings);
        });
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        auto& k = kept[i];
        auto& body = bodies[i];
        // The latest reading of the best standing names the page's fields: kept ahead of
        // the listed (it came before them) where none of them stands as well.
        const auto best = std::find_if(k.latest.rbegin(), k.latest.rend(), [](const auto& r) { return r.has_value(); });
        if (best != k.latest.rend()) {
            const int bestStanding = standing(**best, history::parseIsoTime((*best)->recordedAt).has_value());
            const bool listedAsWell = std::any_of(k.listed.begin(), k.listed.end(), [&](const history::Reading& r) {
                return standing(r, history::parseIsoTime(r.recordedAt).has_value()) == bestStanding;
            });
            if (!listedAsWell) k.listed.push_front(std::move(**best));
        }
        if (!k.listed.empty()) body.readings.assign(std::make_move_iterator(k.listed.begin()), std::make_move_iterator(k.listed.end()));
        body.chart.assign(k.chart.begin(), k.chart.end());
    }
    return bodies;
}

void followBodies(const std::vector<BodyHistory>& bodies, const EachReading& each,
                  const std::function<void(const BodyHistory&)>& begin,
                  const std::function<void(const BodyHistory*, const history::Reading&)>& visit) {
    std::size_t next = 0;
    std::string key;
    const BodyHistory* current = nullptr;
    each([&](history::Reading&& r) {
        if (auto readingKey = history::bodyKey(r.make, r.model, r.serial); !current || readingKey != key) {
            key = std::move(readingKey);
            current = nullptr;
            if (next < bodies.size() && history::bodyKey(bodies[next].make, bodies[next].model, bodies[next].serial) == key) {
                current = &bodies[next++];
                begin(*current);
            }
        }
        visit(current, r);
    });
    while (next < bodies.size()) begin(bodies[next++]);
}

void writeBodiesJson(std::ostream& out, const std::string& where, const std::vector<BodyHistory>& bodies,
                     const EachReading& each) {
    // Each piece as jsonLine() writes it, cut where the list it ends with opens: the
    // lists are the objects' last members, so the pieces join into the whole line.
    const auto opening = [](const nlohmann::ordered_json& object) {
        std::string line = jsonLine(object);
        return line.substr(0, line.size() - std::string_view("]}\n").size());
    };
    nlohmann::ordered_json head;
    head["history"] = where;
    head["bodies"] = nlohmann::ordered_json::array();
    out << opening(head);
    bool firstBody = true, firstReading = true;
    const auto close = [&] {
        if (!firstBody) out << "]}";
    };
    followBodies(
        bodies, each,
        [&](const BodyHistory& body) {
            close();
            auto json = bodyJson(body, false);
            json["readings"] = nlohmann::ordered_json::array();
            out << (firstBody ? "" : ",") << opening(json);
            firstBody = false;
            firstReading = true;
        },
        [&](const BodyHistory* body, const history::Reading& r) {
            if (!body) return;  // recorded since the summaries: in none of them
            const std::string line = jsonLine(readingJson(r));
            out << (firstReading ? "" : ",") << std::string_view(line).substr(0, line.size() - 1);
            firstReading = false;
        });
    close();
    out << "]}\n";
}

std::string plainSummary(const BodyHistory& body) {
    const auto& latest = body.latest();
    std::string line = body.productName().empty() ? "Unnamed body" : body.productName();
    line += body.serial.empty() ? ", no serial number" : ", serial " + body.serial;
    line += ": " + readingCountText(latest) + " on " + dateText(latest.recordedAt);
    const std::size_t n = body.readingsCount;
    line += "; " + std::to_string(n) + (n == 1 ? " reading" : " readings");
    const auto& p = body.projection;
    // The span of the readings the pace is measured over (an image count is none of them).
    if (p.first && p.last && (p.readingsInRun > 1 || p.countWentDown))
        line += ", " + history::isoDate(p.first->at) + " to " + history::isoDate(p.last->at);
    if (p.countWentDown) line += " (the count went down on " + history::isoDate(p.countWentDown->at) + ": pace since then)";
    if (p.shotsPerMonth) line += "; " + paceText(*p.shotsPerMonth);
    if (body.wear.rated && body.wear.tenthsOfPercent)
        line += "; wear " + wear::percentText(*body.wear.tenthsOfPercent) + "% of " +
                wear::groupedThousands(body.wear.rated->actuations) + " rated (source: " +
                std::string(body.wear.rated->sourceKind) + ")";
    if (const auto end = ratedLifeEnd(p); !end.empty()) line += "; " + end;
    return printable(line) + "\n";
}

std::string paceAndEnd(const BodyHistory& body) {
    const auto& p = body.projection;
    if (!p.shotsPerMonth) return {};
    std::string line = paceText(*p.shotsPerMonth);
    if (const auto end = ratedLifeEnd(p); !end.empty()) line += "; " + end;
    return line;
}

std::string plainReading(const history::Reading& r) {
    std::string line = (r.recordedAt.empty() ? std::string("(no date)") : r.recordedAt) + "  " + readingCountText(r);
    if (r.mechanicalShutterCount) line += " (mechanical " + countText(*r.mechanicalShutterCount) + ")";
    line += "  " + std::string(history::sourceName(r.source));
    if (!r.origin.empty()) line += "  " + r.origin;
    return printable(line) + "\n";
}

std::string plainReadings(const BodyHistory& body) {
    std::string out;
    for (const auto& r : body.readings) out += plainReading(r);
    return out;
}

nlohmann::ordered_json readingJson(const history::Reading& r) {
    nlohmann::ordered_json j;
    j["shutter_count"] = history::hasShutterCount(r) ? nlohmann::ordered_json(r.shutterCount) : nullptr;
    j["mechanical_shutter_count"] = r.mechanicalShutterCount ? nlohmann::ordered_json(*r.mechanicalShutterCount) : nullptr;
    j["image_count"] = r.imageCount ? nlohmann::ordered_json(*r.imageCount) : nullptr;
    j["source"] = std::string(history::sourceName(r.source));
    j["origin"] = r.origin;
    j["recorded_at"] = r.recordedAt.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.recordedAt);
    j["read_at"] = r.readAt;
    j["serial_number"] = r.serial;
    return j;
}

nlohmann::ordered_json bodyJson(const BodyHistory& body, bool withReadings) {
    const auto& latest = body.latest();
    const auto& p = body.projection;
    nlohmann::ordered_json j;
    j["make"] = body.make;
    j["model"] = body.model;
    j["product_name"] = body.productName();
    j["serial_number"] = body.serial;
    j["latest_count"] = history::hasShutterCount(latest) ? nlohmann::ordered_json(latest.shutterCount) : nullptr;
    j["latest_image_count"] = latest.imageCount ? nlohmann::ordered_json(*latest.imageCount) : nullptr;
    j["latest_recorded_at"] = latest.recordedAt.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(latest.recordedAt);
    j["readings_count"] = body.readingsCount;
    j["first_reading"] = p.first ? timeOrNull(p.first->at) : nullptr;
    j["last_reading"] = p.last ? timeOrNull(p.last->at) : nullptr;
    j["count_went_down"] = p.countWentDown ? timeOrNull(p.countWentDown->at) : nullptr;
    j["shots_per_month"] = p.shotsPerMonth ? nlohmann::ordered_json(std::round(*p.shotsPerMonth * 10) / 10) : nullptr;
    addWear(j, body.wear);
    j["rated_life_reached"] = p.ratedLifeReached;
    j["rated_life_date"] = timeOrNull(p.ratedLifeAt);
    if (withReadings) {
        auto& list = j["readings"] = nlohmann::ordered_json::array();
        for (const auto& r : body.readings) list.push_back(readingJson(r));
    }
    return j;
}

}  // namespace frametick::app
