#include "ReportBodies.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <tuple>

#include "report/BodyReport.h"
#include "report/PhotoReport.h"
#include "history/BodyKey.h"
#include "history/IsoTime.h"

namespace frametick::app {
namespace {

constexpr std::string_view kProgram = "frametick-cli";

std::string say(std::string_view message) { return std::string(kProgram) + ": " + printable(message) + "\n"; }

bool sameBody(const BodyHistory& a, const BodyHistory& b) {
    return history::bodyKey(a.make, a.model, a.serial) == history::bodyKey(b.make, b.model, b.serial);
}

// A serial number as part of a file name: letters, digits, '.', '_' and '-' only.
std::string fileSafe(const std::string& serial) {
    if (serial.empty()) return "no-serial";
    std::string out;
    for (char c : serial) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += safe ? c : '_';
    }
    return out;
}

}  // namespace

void sortLikeStore(std::vector<history::Reading>& readings) {
    // As the store orders them: by the maker's name its body's readings give first, then
    // by body, each body's readings together.
    std::map<std::string, std::string> makerOfBody;
    for (const auto& r : readings) {
        std::string maker = r.make;
        for (char& c : maker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto at = makerOfBody.emplace(history::bodyKey(r.make, r.model, r.serial), maker).first;
        if (!maker.empty() && (at->second.empty() || maker < at->second)) at->second = maker;
    }
    std::stable_sort(readings.begin(), readings.end(), [&](const history::Reading& a, const history::Reading& b) {
        const std::string bodyA = history::bodyKey(a.make, a.model, a.serial);
        const std::string bodyB = history::bodyKey(b.make, b.model, b.serial);
        // A reading without a shutter count first, as the store sorts its NULL.
        return std::forward_as_tuple(makerOfBody.at(bodyA), bodyA, a.recordedAt.empty(), a.recordedAt,
                                     history::hasShutterCount(a), a.shutterCount, a.imageCount) <
               std::forward_as_tuple(makerOfBody.at(bodyB), bodyB, b.recordedAt.empty(), b.recordedAt,
                                     history::hasShutterCount(b), b.shutterCount, b.imageCount);
    });
}

bool writeReports(const std::string& file, const std::vector<BodyHistory>& bodies, const std::vector<BodyHistory>& pool,
                  std::ostream& err) {
    const std::string madeAt = history::nowIsoTime();
    const std::filesystem::path base(file);
    std::set<std::filesystem::path> written;
    bool ok = true;
    for (const auto& body : bodies) {
        std::filesystem::path path = base;
        if (bodies.size() > 1) {
            const auto stem = base.stem().string() + "-" + fileSafe(body.serial);
            path = base.parent_path() / (stem + base.extension().string());
            for (int n = 2; written.contains(path); ++n)
                path = base.parent_path() / (stem + "-" + std::to_string(n) + base.extension().string());
        }
        written.insert(path);
        const std::string error = writeBodyReport(path, body, pool, madeAt);
        if (error.empty()) {
            err << say("report written to " + path.string());
        } else {
            err << say("the report " + path.string() + " " + error);
            ok = false;
        }
    }
    return ok;
}

std::vector<BodyHistory> reportBodies(const std::vector<history::Reading>& runReadings, HistorySession& session,
                                      std::vector<BodyHistory>& pool, std::ostream& err) {
    std::vector<history::Reading> sorted = runReadings;
    sortLikeStore(sorted);
    std::vector<BodyHistory> runBodies = groupBodies(std::move(sorted));
    auto* store = session.on() ? session.store() : nullptr;
    if (!store) {
        pool = runBodies;
        return runBodies;
    }
    try {
        // Every recorded body of the run's models, so that the serials seen are complete.
        std::set<std::string> models;
        for (const auto& body : runBodies) models.insert(body.model);
        // Each as its page shows it: a body of a million readings is never held.
        store->readWhole([&] {
            pool.clear();
            for (const auto& model : models) {
                auto known = bodiesForPages(*store, model);
                pool.insert(pool.end(), std::make_move_iterator(known.begin()), std::make_move_iterator(known.end()));
            }
        });
        for (const auto& message : store->takeMessages()) err << say(message);
        std::vector<BodyHistory> bodies;
        for (const auto& body : runBodies) {
            const auto recorded = std::find_if(pool.begin(), pool.end(), [&](const BodyHistory& b) { return sameBody(b, body); });
            bodies.push_back(recorded != pool.end() ? *recorded : body);
        }
        return bodies;
    } catch (const history::StoreError& e) {
        for (const auto& message : store->takeMessages()) err << say(message);
        err << say("the history could not be read for the report (" + std::string(e.what()) + "): it shows this run's readings only");
        pool = runBodies;
        return runBodies;
    }
}

}  // namespace frametick::app
