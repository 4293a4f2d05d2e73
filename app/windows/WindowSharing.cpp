/*
 * Turns the reading shown in the window into plain text, a proposed file name or a saved page. The
 * text follows the reading's kind, while the name and the page follow its record: without one the
 * name carries just the date and saving is refused. Saving gathers the bodies from the session's
 * history, renders the first together with its model's serials, and hands the page to the file
 * writer; an empty result means it was written.
 */
#include "WindowSharing.h"

#include <algorithm>

#include "ReportFiles.h"
#include "app/cli/HistoryCommand.h"
#include "history/IsoTime.h"
#include "history/Utf8Path.h"
#include "photo/PhotoReading.h"
#include "report/PhotoReport.h"
#include "report/ReadingReport.h"
#include "report/ReportPage.h"

namespace frametick::app {
namespace {

constexpr std::string_view kNoCount = "no report: the reading has no shutter count";

std::string today() { return history::nowIsoTime().substr(0, 10); }

// Every serial seen among readings of the body's model, this body's first, as
// --report lists them.
std::vector<SerialSeen> serialsOfModel(const BodyHistory& body, const std::vector<BodyHistory>& pool) {
    std::vector<SerialSeen> seen;
    bool found = false;
    for (const auto& other : pool) {
        if (other.productName() != body.productName()) continue;
        found = found || other.serial == body.serial;
        seen.push_back({other.serial, other.readingsCount});
    }
    // A pool without this body's serial still yields an entry for it, so the list is never empty.
    if (!found) seen.push_back({body.serial, body.readingsCount});
    // Stable, so the other serials keep the pool's order: A, B, C for body B becomes B, A, C.
    std::stable_partition(seen.begin(), seen.end(), [&](const SerialSeen& s) { return s.serial == body.serial; });
    return seen;
}

}  // namespace

std::string WindowSharing::plainText(const ui::win32::ShownReading& reading) const {
    using Kind = ui::win32::ShownReading::Kind;
    switch (reading.kind) {
    case Kind::Camera:
        return plainReport(reading.camera, reading.origin);
    case Kind::Photo: {
        // Read again from its file, named as the window was given it.
        photo::PhotoReading photo =
            photo::readPhoto(reading.photoOpenable.empty() ? reading.photoPath : reading.photoOpenable);
        // The text names the photo by its shown path, even when it was opened through
        // photoOpenable.
        photo.file = reading.photoPath;
        return plainPhotoReport(photo);
    }
    case Kind::None:
        break;
    }
    return {};
}

std::string WindowSharing::proposedReportName(const ui::win32::ShownReading& reading) const {
    if (!reading.record) return windows::proposedReportName({}, {}, today());
    // The body as a person names it, "NIKON D850" where the model lacks the maker.
    return windows::proposedReportName(productName(reading.record->make, reading.record->model),
                                       reading.record->serial, today());
}

std::string WindowSharing::saveReport(const ui::win32::ShownReading& reading, const std::string& path) {
    if (!reading.record) return std::string(kNoCount);
    std::vector<BodyHistory> pool;
    // Fills `pool` as well as returning the bodies, so serialsOfModel can use the pool only after
    // this call.
    const auto bodies = reportBodies({*reading.record}, session_, pool, err_);
    if (bodies.empty()) return std::string(kNoCount);
    const std::string page = reportPage(bodies.front(), serialsOfModel(bodies.front(), pool), history::nowIsoTime());
    const std::string error = windows::writeReportFile(history::utf8Path(path), page);
    // The writer's reason is worded to follow the path, so the sentence is completed here.
    return error.empty() ? std::string() : "the report " + path + " " + error;
}

}  // namespace frametick::app
