#include "HistoryRecording.h"

#include "report/PhotoReport.h"
#include "history/IsoTime.h"
#include "history/OpenHistory.h"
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
    : place_(history::historyPlace(environment, options.noHistory)), err_(err), program_(program),
      localPath_(history::defaultHistoryPath(environment)) {}

namespace {

std::string readingsText(std::size_t n) { return std::to_string(n) + (n == 1 ? " reading" : " readings"); }

}  // namespace

history::SqliteStore* HistorySession::local() {
    if (!local_ && !localPath_.empty()) {
        auto opened = history::SqliteStore::open(localPath_);
        for (const auto& message : opened.messages) say(message);
        local_ = std::move(opened.store);
    }
    return static_cast<history::SqliteStore*>(local_.get());
}

void HistorySession::keepToSend(const history::Reading& reading) {
    auto* desk = local();
    if (!desk) {
        say("the reading could not be kept on this desk either: it is not recorded.");
        return;
    }
    if (const auto error = desk->keepToSend(reading); !error.empty()) {
        say(error);
        return;
    }
    keptToSend_ = true;
}

HistorySession::~HistorySession() {
    if (!keptToSend_ || !local_) return;
    try {
        const std::size_t waiting = static_cast<history::SqliteStore&>(*local_).waitingCount();
        say(readingsText(waiting) + (waiting == 1 ? " waits" : " wait") + " on this desk, in \"" + local_->where() +
            "\", to be sent to the history server at the next run that reaches it.");
    } catch (const history::StoreError& e) {
        say(e.what());
    }
}

void HistorySession::sendWaiting(history::HistoryStore& server) {
    std::error_code missing;
    if (localPath_.empty() || !std::filesystem::exists(localPath_, missing)) return;
    auto* desk = local();
    if (!desk) return;
    std::size_t sent = 0, left = 0;
    try {
        const auto waiting = desk->waiting();
        left = waiting.size();
        for (const auto& w : waiting) {
            // Sent twice (a run killed between the two steps) is harmless: the server
            // keeps a body's count once.
            if (!server.record(w.reading).empty()) break;
            desk->sent(w.id);
            ++sent;
            --left;
        }
    } catch (const history::StoreError& e) {
        say(desk->name() + ": the readings waiting to be sent could not be read: " + e.what());
        return;
    }
    if (sent > 0)
        say(readingsText(sent) + " kept on this desk while the server was away" + (sent == 1 ? " was" : " were") + " sent to " +
            server.name() + ".");
    if (left > 0) say(readingsText(left) + (left == 1 ? " still waits" : " still wait") + " on this desk, in \"" + desk->where() + "\", to be sent.");
}

void HistorySession::say(const std::string& message) { err_ << program_ << ": " << printable(message) << '\n'; }

history::HistoryStore* HistorySession::store() {
    if (tried_) return store_.get();
    tried_ = true;
    if (place_.off) return nullptr;
    if (place_.path.empty() && place_.server.empty()) {
        say("the history is not kept: " + place_.error);
        return nullptr;
    }
    auto opened = history::openHistory(place_, readOnly_);
    for (const auto& message : opened.messages) say(message);
    store_ = std::move(opened.store);
    serverAway_ = opened.unreachable;
    // Before anything else: what waited here goes first, so the server's order of
    // arrival keeps the desk's.
    if (store_ && !place_.server.empty()) sendWaiting(*store_);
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
    if (!history) {
        if (serverAway_) keepToSend(reading);
        return;
    }
    const auto error = history->record(reading);
    for (const auto& message : history->takeMessages()) say(message);
    if (!error.empty() && !place_.server.empty() && !history->reachable()) {
        // The server went away during the run: this reading and the later ones wait here.
        say(error);
        store_.reset();
        serverAway_ = true;
        keepToSend(reading);
        return;
    }
    if (!error.empty()) {
        // Said once: a full disk would refuse every later reading of the run too.
        say(error + " Later readings of this run are not recorded either.");
        store_.reset();
    }
}

}  // namespace frametick::app
