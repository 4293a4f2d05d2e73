#include "HistoryRecording.h"

#include "report/PhotoReport.h"
#include "history/IsoTime.h"
#include "ui/ReadingRecords.h"

namespace frametick::app {

std::optional<history::Reading> cameraHistoryReading(const ui::RecordingView& view, std::string_view origin,
                                                     std::string_view make, const std::string& now) {
    auto r = ui::cameraRecord(view.fields, origin, make);
    if (r) r->recordedAt = r->readAt = now;
    return r;
}

std::optional<history::Reading> photoHistoryReading(const photo::PhotoReading& photo, const std::string& now) {
    auto r = ui::photoRecord(photo);
    if (r) r->readAt = now;
    return r;
}

HistorySession::HistorySession(const HistoryOptions& options, const history::Environment& environment, std::ostream& err,
                               std::string_view program)
    : place_(history::historyPlace(environment, options.noHistory)), err_(err), program_(program) {}

void HistorySession::say(const std::string& message) { err_ << program_ << ": " << printable(message) << '\n'; }

history::HistoryStore* HistorySession::store() {
    if (tried_) return store_.get();
    tried_ = true;
    if (place_.off) return nullptr;
    if (place_.path.empty()) {
        say("the history is not kept: " + place_.error);
        return nullptr;
    }
    auto opened = readOnly_ ? history::HistoryStore::openForReading(place_.path) : history::HistoryStore::open(place_.path);
    for (const auto& message : opened.messages) say(message);
    store_ = std::move(opened.store);
    return store_.get();
}

ui::WindowReadings::Recorder windowRecorder(HistorySession& session, std::string cameraOrigin) {
    return [&session, origin = std::move(cameraOrigin)](history::Reading& reading) {
        reading.readAt = history::nowIsoTime();
        if (reading.source == history::Source::Camera) {
            // A count from a photo on the camera's card was recorded when it was taken.
            if (reading.recordedAt.empty()) reading.recordedAt = reading.readAt;
            reading.origin = origin;
        }
        session.record(reading);
    };
}

void HistorySession::record(const history::Reading& reading) {
    if (!on()) return;
    auto* history = store();
    if (!history) return;
    const auto error = history->record(reading);
    for (const auto& message : history->takeMessages()) say(message);
    if (!error.empty()) {
        // Said once: a full disk would refuse every later reading of the run too.
        say(error + " Later readings of this run are not recorded either.");
        store_.reset();
    }
}

}  // namespace frametick::app
