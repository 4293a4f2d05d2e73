#include "HistoryCommand.h"

#include <ostream>
#include <set>

#include "report/PhotoReport.h"
#include "report/BodyReport.h"
#include "report/Fleet.h"
#include "report/FleetPage.h"
#include "history/IsoTime.h"
#include "history/Utf8Path.h"
#include "history/OpenHistory.h"
#include "history/sqlite/SqliteStore.h"

namespace frametick::app {
namespace {

constexpr std::string_view kProgram = "frametick-cli";
enum Exit : int { kShown = 0, kNothing = 1, kOff = 2 };

std::string say(std::string_view message) { return std::string(kProgram) + ": " + printable(message) + "\n"; }

}  // namespace

int runHistoryCommand(const HistoryOptions& options, HistorySession& session, bool json, std::ostream& out,
                      std::ostream& err) {
    if (session.place().off) {
        err << say("the history is off (--no-history or " + std::string(history::kHistoryVariable) + "=off)");
        return kOff;
    }
    session.readOnly();
    auto* store = session.store();
    if (!store) return kNothing;
    std::vector<BodyHistory> bodies, all;
    // A body's readings are printed as they stream (in plain text or JSON), after the
    // summaries made from a first pass: a body of a million readings is never held.
    const bool streamed = !options.body.empty() && options.reportFile.empty();
    try {
        store->readWhole([&] {
            if (options.body.empty()) {
                // The fleet's page shows each body's latest readings and chart; the list
                // needs its latest only.
                bodies = options.reportFile.empty() ? bodySummaries(*store) : bodiesForPages(*store, {});
                return;
            }
            if (streamed) {
                bodies = bodySummaries(*store, options.body);
                return;
            }
            // A page per body, and every body of their models for the serials seen.
            bodies = bodiesForPages(*store, options.body);
            all.clear();
            std::set<std::string> models;
            for (const auto& body : bodies) models.insert(body.model);
            for (const auto& model : models) {
                auto known = bodySummaries(*store, model);
                all.insert(all.end(), std::make_move_iterator(known.begin()), std::make_move_iterator(known.end()));
            }
        });
        for (const auto& message : store->takeMessages()) err << say(message);
    } catch (const history::StoreError& e) {
        for (const auto& message : store->takeMessages()) err << say(message);
        err << say(store->name() + " could not be read: " + e.what());
        return kNothing;
    }
    const bool named = !options.body.empty();
    if (!named && options.dueDays) bodies = dueWithin(std::move(bodies), *options.dueDays, history::parseIsoTime(history::nowIsoTime()).value_or(0));
    if (!named && !options.sort.empty()) sortFleet(bodies, *fleetOrderNamed(options.sort));
    const EachReading secondPass = [&](const std::function<void(history::Reading&&)>& visit) {
        store->eachReadingOf(options.body, visit);
    };
    if (json && streamed && !bodies.empty()) {
        try {
            writeBodiesJson(out, store->where(), bodies, secondPass);
        } catch (const history::StoreError& e) {
            out.flush();
            err << say(store->name() + " could not be read: " + e.what());
            return kNothing;
        }
    } else if (json) {
        nlohmann::ordered_json report;
        report["history"] = store->where();
        auto& list = report["bodies"] = nlohmann::ordered_json::array();
        for (const auto& body : bodies) list.push_back(bodyJson(body, named));
        out << jsonLine(report);
    } else if (bodies.empty()) {
        out << (named               ? "No readings of " + printable(options.body) + " are recorded.\n"
                : options.dueDays ? "No body reaches its rated life within " + std::to_string(*options.dueDays) + " days.\n"
                                    : std::string("No readings are recorded yet.\n"));
    } else if (streamed) {
        try {
            // A body recorded since the first pass has no summary: its readings only.
            followBodies(
                bodies, secondPass, [&](const BodyHistory& body) { out << plainSummary(body); },
                [&](const BodyHistory*, const history::Reading& r) { out << plainReading(r); });
        } catch (const history::StoreError& e) {
            out.flush();
            err << say(store->name() + " could not be read: " + e.what());
            return kNothing;
        }
    } else {
        for (const auto& body : bodies) {
            out << plainSummary(body);
            if (named) out << plainReadings(body);
        }
    }
    out.flush();
    if (bodies.empty()) return kNothing;
    if (!options.reportFile.empty() && !named) {
        const std::string error = writeFleetReport(options.reportFile, std::move(bodies), history::nowIsoTime());
        err << say(error.empty() ? "report written to " + options.reportFile : "the report " + options.reportFile + " " + error);
        return error.empty() ? kShown : kNothing;
    }
    if (!options.reportFile.empty() && !writeReports(options.reportFile, bodies, all, err)) return kNothing;
    return kShown;
}

int runHistoryImport(const HistoryOptions& options, HistorySession& session, std::ostream& out, std::ostream& err) {
    if (session.place().off) {
        err << say("the history is off (--no-history or " + std::string(history::kHistoryVariable) + "=off): nothing to import into");
        return kOff;
    }
    const auto file = history::utf8Path(options.importFile);
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        err << say("the history file \"" + options.importFile + "\" to import is not there, or not a file");
        return kNothing;
    }
    if (session.place().server.empty() && std::filesystem::equivalent(file, session.place().path, code)) {
        err << say("\"" + options.importFile + "\" is the history itself: nothing to import");
        return kNothing;
    }
    // Opened immutably: the file is another desk's, or a copy kept as it was.
    auto source = history::SqliteStore::openToImport(file);
    for (const auto& message : source.messages) err << say(message);
    if (!source.store) return kNothing;
    auto* target = session.store();
    if (!target) return kNothing;
    std::size_t read = 0, added = 0, skipped = 0;
    std::string error, firstSkip;
    try {
        source.store->readWhole([&] {
            read = added = skipped = 0;
            source.store->eachReading([&](history::Reading&& r) {
                if (!error.empty()) return;
                bool made = false;
                const std::string refused = target->record(r, &made);
                if (!refused.empty() && target->refusedAsData()) {
                    // One row the history refuses for what it holds: the rest go on.
                    if (firstSkip.empty()) firstSkip = refused;
                    ++skipped;
                    return;
                }
                error = refused;
                if (!error.empty()) return;
                ++read;
                if (made) ++added;
            });
        });
    } catch (const history::StoreError& e) {
        error = source.store->name() + " could not be read whole: " + e.what();
    }
    for (const auto& message : source.store->takeMessages()) err << say(message);
    for (const auto& message : target->takeMessages()) err << say(message);
    out << read << (read == 1 ? " reading" : " readings") << " of \"" << printable(options.importFile) << "\" imported into "
        << printable(target->where()) << ": " << added << " new, " << (read - added) << " there already";
    if (skipped > 0) out << ", " << skipped << " refused";
    out << ".\n";
    if (skipped > 0)
        err << say(std::to_string(skipped) + (skipped == 1 ? " reading was" : " readings were") +
                   " not imported, the history refusing what they hold; the first: " + firstSkip);
    if (!error.empty()) {
        err << say(error);
        return kNothing;
    }
    return kShown;
}

int runPhotosWithHistory(const PhotoRun& runPhotos, const HistoryOptions& options, std::ostream& err) {
    history::ProcessEnvironment environment;
    HistorySession session(options, environment, err);
    std::vector<history::Reading> runReadings;
    const std::string now = history::nowIsoTime();
    const int status = runPhotos([&](const photo::PhotoReading& photo) {
        auto reading = photoHistoryReading(photo, now);
        if (!reading) return;
        session.record(*reading);
        if (!options.reportFile.empty()) runReadings.push_back(std::move(*reading));
    });
    // Photos that gave an image count and no shutter count (status 1) are reported
    // all the same, as what they are.
    if (options.reportFile.empty() || runReadings.empty() || status > kNothing) return status;
    std::vector<BodyHistory> pool;
    const auto bodies = reportBodies(runReadings, session, pool, err);
    return writeReports(options.reportFile, bodies, pool, err) ? status : kNothing;
}

int finishCameraReading(const ui::RecordingView& view, const CountOrigin& count, const CameraReadingSource& source,
                        const HistoryOptions& options, int status, std::ostream& err) {
    auto reading = cameraHistoryReading(view, source.origin, count.make, history::nowIsoTime());
    if (reading) {
        if (!count.taken.empty()) reading->recordedAt = count.taken;
        reading->countSource = count.source;
        if (count.mechanicalCount) reading->mechanicalShutterCount = count.mechanicalCount;
    }
    if (!reading) {
        if (!options.reportFile.empty()) err << say("no report: the reading has no shutter count");
        return status;
    }
    history::ProcessEnvironment environment;
    HistorySession session(options, environment, err);
    if (source.virtualCamera) session.skipUnlessExplicit();
    session.limitTo(source.timeoutSeconds);
    session.record(*reading);
    if (options.reportFile.empty()) return status;
    std::vector<BodyHistory> pool;
    const auto bodies = reportBodies({*reading}, session, pool, err);
    return writeReports(options.reportFile, bodies, pool, err) ? status : kNothing;
}

}  // namespace frametick::app
