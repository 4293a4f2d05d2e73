#include "WindowSharing.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <tuple>

#include "ReportBodies.h"
#include "history/BodyKey.h"
#include "history/IsoTime.h"
#include "history/Utf8Path.h"
#include "photo/PhotoReading.h"
#include "report/BodyHistory.h"
#include "report/BodyReport.h"
#include "report/PhotoReport.h"
#include "report/ReadingReport.h"
#include "report/ReportFileName.h"

namespace frametick::app {
namespace {

// Today in the user's own time zone, as the file name's date.
std::string today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Where a reading comes among a body's readings as HistoryStore::eachReadingInTime
// hands them: the dates that are no dates, by their text; the dated, by their instant;
// the undated.
std::tuple<int, std::int64_t, std::string> streamPlace(const history::Reading& r) {
    if (const auto at = history::parseIsoTime(r.recordedAt)) return {1, *at, {}};
    if (r.recordedAt.empty()) return {2, 0, {}};
    return {0, 0, r.recordedAt};
}

}  // namespace

std::string WindowSharing::plainText(const ui::ShownReading& reading) const {
    switch (reading.kind) {
        case ui::ShownReading::Kind::Camera: return plainReport(reading.camera, reading.origin);
        case ui::ShownReading::Kind::Photo: return reading.photo ? plainPhotoReport(*reading.photo) : std::string();
        case ui::ShownReading::Kind::None: break;
    }
    return {};
}

std::string WindowSharing::proposedReportName(const ui::ShownReading& reading) const {
    if (!reading.record) return app::proposedReportName({}, {}, today());
    // The body as a person names it, "NIKON D850" where the model lacks the maker.
    return app::proposedReportName(productName(reading.record->make, reading.record->model), reading.record->serial,
                                   today());
}

std::string WindowSharing::saveReport(const ui::ShownReading& reading, const std::string& path) {
    if (!reading.record) return "no report: the reading has no shutter count";
    std::vector<BodyHistory> pool, bodies;
    // The window's recorder may be using the history on its own thread meanwhile (a
    // slow server holds it up to a statement's deadline): the window does not wait
    // for it, and the page shows this reading alone.
    const auto held = session_.lockIfFree();
    if (held.owns_lock()) {
        bodies = reportBodies({*reading.record}, session_, pool, err_);
    } else {
        err_ << "frametick: the history is busy recording: the report shows this reading alone\n";
        pool = bodies = groupBodies({*reading.record});
    }
    const auto target = history::utf8Path(path);
    if (bodies.empty()) return "no report: the reading has no shutter count";
    const std::string error = writeBodyReport(target, bodies.front(), pool, history::nowIsoTime());
    return error.empty() ? std::string() : "the report " + path + " " + error;
}

std::string WindowSharing::bodyPace(const history::Reading& record) {
    if (record.serial.empty()) return {};  // bodies without a serial number are told apart by none
    // The window's recorder may be using the history on its own thread (a slow server
    // holds it up to a statement's deadline): the window does not wait, and shows no pace.
    const auto held = session_.lockIfFree();
    if (!held.owns_lock()) return {};
    // A server is reached first by the recorder's thread, never by the window's: opening
    // it (a connection, a migration, the readings waiting on this desk sent) may take
    // up to its deadlines. Until then the line shows no pace.
    if (!session_.place().server.empty() && !session_.opened()) return {};
    auto* store = session_.on() ? session_.store() : nullptr;
    if (!store) return {};
    try {
        const auto key = history::bodyKey(record.make, record.model, record.serial);
        const auto ofBody = [&](const history::Reading& r) { return history::bodyKey(r.make, r.model, r.serial) == key; };
        // Stamped as the recorder stamps it.
        history::Reading shown = record;
        if (shown.readAt.empty()) shown.readAt = history::nowIsoTime();
        if (shown.recordedAt.empty()) shown.recordedAt = shown.readAt;
        std::vector<BodyHistory> bodies;
        // The body's readings stream by twice, none of them held: whatever other desks
        // wrote of it, the window keeps a few of them.
        store->readWhole([&] {
            // The reading just shown is recorded after this, on the recorder's thread:
            // counted in unless the history has it already.
            bool kept = false;
            store->eachReadingInTime(record.serial, [&](history::Reading&& r) {
                kept = kept || (r.shutterCount == record.shutterCount && r.imageCount == record.imageCount &&
                                (history::hasShutterCount(r) || r.recordedAt == record.recordedAt) && ofBody(r));
            });
            bodies = summariesOf([&](const std::function<void(history::Reading&&)>& visit) {
                std::optional<history::Reading> extra;
                if (!kept) extra = shown;
                const auto putExtra = [&] {
                    if (extra) visit(std::move(*extra));
                    extra.reset();
                };
                bool inBody = false;
                store->eachReadingInTime(record.serial, [&](history::Reading&& r) {
                    const bool of = ofBody(r);
                    // In the stream's own order: where the body's readings end, or at the
                    // first of them that comes after it.
                    if ((inBody && !of) || (of && streamPlace(r) > streamPlace(shown))) putExtra();
                    inBody = of;
                    visit(std::move(r));
                });
                putExtra();  // after the body's last reading, or as its only one
            });
        });
        store->takeMessages();  // said when the report is saved, not at every reading
        for (const auto& body : bodies)
            if (history::bodyKey(body.make, body.model, body.serial) == key) return paceAndEnd(body);
    } catch (const history::StoreError&) {
        store->takeMessages();
    }
    return {};
}

}  // namespace frametick::app
