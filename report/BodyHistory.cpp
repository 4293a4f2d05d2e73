#include "BodyHistory.h"

#include <cmath>
#include <optional>
#include <utility>

#include "PhotoReport.h"
#include "WearReport.h"
#include "history/BodyKey.h"
#include "history/IsoTime.h"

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
            bodies.push_back(BodyHistory{r.make, r.model, r.serial, {}, 0, {}, {}});
        bodies.back().readings.push_back(std::move(r));
    }
    for (auto& body : bodies) {
        body.readingsCount = body.readings.size();
        const auto& latest = body.latest();
        body.wear = wearOfLatest(body, latest);
        std::optional<std::uint64_t> rated;
        if (body.wear.rated) rated = body.wear.rated->actuations;
        body.projection = history::project(pointsOf(body.readings), rated);
    }
    return bodies;
}

std::vector<BodyHistory> bodySummaries(history::HistoryStore& store) {
    return summariesOf([&](const std::function<void(history::Reading&&)>& visit) { store.eachReadingBrief(visit); });
}

std::vector<BodyHistory> summariesOf(const EachReading& each) {
    // Per body as its readings stream by: its first reading's names, how many, its
    // latest (dated) and last reading, and the points its pace needs (16 bytes a
    // reading), never the readings themselves.
    std::vector<BodyHistory> bodies;
    std::optional<BodyHistory> body;
    std::string key;
    std::optional<history::Reading> latest;  // as BodyHistory::latest() picks it
    int latestStanding = -1;
    std::vector<history::Point> points;
    const auto finish = [&] {
        if (!body) return;
        body->wear = wearOfLatest(*body, *latest);
        std::optional<std::uint64_t> rated;
        if (body->wear.rated) rated = body->wear.rated->actuations;
        body->projection = history::project(std::exchange(points, {}), rated);
        body->readings = std::vector<history::Reading>(1, std::move(*latest));
        bodies.push_back(std::move(*body));
        body.reset();
        latest.reset();
        latestStanding = -1;
    };
    each([&](history::Reading&& r) {
        std::string readingKey = history::bodyKey(r.make, r.model, r.serial);
        if (body && readingKey != key) finish();
        if (!body) {
            body = BodyHistory{r.make, r.model, r.serial, {}, 0, {}, {}};
            key = std::move(readingKey);
        }
        ++body->readingsCount;
        const auto at = history::parseIsoTime(r.recordedAt);
        if (at && history::hasShutterCount(r)) points.push_back({*at, ratedCount(r)});
        if (const int s = standing(r, at.has_value()); s >= latestStanding) {
            latest = std::move(r);
            latestStanding = s;
        }
    });
    finish();
    return bodies;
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
