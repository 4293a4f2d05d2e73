#include "HistoryRecording.h"

#include "report/PhotoReport.h"
#include "history/IsoTime.h"
#include "history/OpenHistory.h"
#include "history/StorableText.h"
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

std::optional<std::int64_t> HistorySession::keepToSend(const history::Reading& reading) {
    auto* desk = local();
    if (!desk) {
        say("the reading could not be kept on this desk either: it is not recorded.");
        return std::nullopt;
    }
    std::int64_t id = 0;
    if (const auto error = desk->keepToSend(reading, &id); !error.empty()) {
        say(error);
        return std::nullopt;
    }
    return id;
}

void HistorySession::strikeOff(std::int64_t id) {
    try {
        local()->sent(id);
    } catch (const history::StoreError& e) {
        say(local()->name() + ": a reading the server took could not be struck off (it is sent again, harmlessly): " +
            e.what());
    }
}

void HistorySession::setAside(const history::Reading& reading) {
    auto* desk = local();
    const std::string error = desk ? desk->record(reading) : "this desk has no history of its own";
    if (desk)
        for (const auto& message : desk->takeMessages()) say(message);
    if (!error.empty()) say("the reading could not be set aside on this desk either: " + error);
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
            const std::string error = server.record(w.reading);
            if (!error.empty() && !server.refusedAsData()) {
                // Said once; the rest wait behind it for the next run.
                say(error);
                break;
            }
            if (!error.empty()) {
                // Refused for what it holds, it would be refused again: it stays on
                // this desk, and no longer holds up the readings behind it.
                say(error + " It stays on this desk, in \"" + desk->where() + "\", and is not sent again.");
            } else {
                ++sent;
            }
            desk->sent(w.id);
            --left;
        }
    } catch (const history::StoreError& e) {
        say(desk->name() + ": the readings waiting to be sent could not be read: " + e.what());
        return;
    }
    for (const auto& message : server.takeMessages()) say(message);
    if (sent > 0)
        say(readingsText(sent) + " kept on this desk while the server was away" + (sent == 1 ? " was" : " were") + " sent to " +
            server.name() + ".");
    if (left > 0) say(readingsText(left) + (left == 1 ? " still waits" : " still wait") + " on this desk, in \"" + desk->where() + "\", to be sent.");
}

void HistorySession::say(const std::string& message) { err_ << program_ << ": " << printable(message) << '\n'; }

history::HistoryStore* HistorySession::store() {
    const auto held = lock();
    if (tried_) return store_.get();
    tried_ = true;
    if (place_.off) return nullptr;
    if (place_.path.empty() && place_.server.empty()) {
        say("the history is not kept: " + place_.error);
        return nullptr;
    }
    auto opened = history::openHistory(place_, readOnly_, deadlineMs_);
    for (const auto& message : opened.messages) say(message);
    store_ = std::move(opened.store);
    // A server not used, for whatever reason (away, a refused login or certificate, a
    // layout this desk may not migrate, a newer one): the readings wait on this desk.
    serverAway_ = !store_ && !place_.server.empty();
    // Before anything else: what waited here goes first, so the server's order of
    // arrival keeps the desk's.
    if (store_ && !place_.server.empty()) sendWaiting(*store_);
    return store_.get();
}

WindowRecorder::WindowRecorder(HistorySession& session, std::string cameraOrigin)
    : session_(session), origin_(std::move(cameraOrigin)), thread_([this] { run(); }) {}

WindowRecorder::~WindowRecorder() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

ui::WindowReadings::Recorder WindowRecorder::recorder() {
    return [this](history::Reading& reading) {
        reading.readAt = history::nowIsoTime();
        if (reading.source == history::Source::Camera) {
            // A count from a photo on the camera's card was recorded when it was taken.
            if (reading.recordedAt.empty()) reading.recordedAt = reading.readAt;
            reading.origin = origin_;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(reading);
        }
        wake_.notify_one();
    };
}

void WindowRecorder::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) return;  // ending, and everything recorded
        history::Reading next = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        session_.record(next);
        lock.lock();
    }
}

void HistorySession::record(const history::Reading& reading) {
    const auto held = lock();
    if (!on()) return;
    const bool server = !place_.server.empty();
    if (server && (reading.shutterCount > history::kMaxStoredCount ||
                   reading.mechanicalShutterCount.value_or(0) > history::kMaxStoredCount ||
                   reading.imageCount.value_or(0) > history::kMaxImageCount)) {
        // No server takes it: kept here, and not queued where it would wait for ever.
        say("The reading's count is too large to be a count: it is set aside on this desk and not sent.");
        setAside(reading);
        return;
    }
    auto* history = store();
    if (!history) {
        if (serverAway_ && keepToSend(reading)) keptToSend_ = true;
        return;
    }
    if (!server) {
        const auto error = history->record(reading);
        for (const auto& message : history->takeMessages()) say(message);
        if (error.empty()) return;
        // Said once: a full disk would refuse every later reading of the run too.
        say(error + " Later readings of this run are not recorded either.");
        store_.reset();
        return;
    }
    // Kept on this desk before it is sent: a run killed while the server answers (or
    // while it never does) leaves the reading waiting here, never nowhere.
    // (A desk without a history of its own sends it all the same.)
    // Its row's id, 0 where it could not be kept (SQLite's ids start at 1).
    const std::int64_t ahead = local() ? keepToSend(reading).value_or(0) : 0;
    const auto error = history->record(reading);
    for (const auto& message : history->takeMessages()) say(message);
    if (error.empty()) {
        if (ahead) strikeOff(ahead);
        return;
    }
    if (history->refusedAsData()) {
        // This reading alone, kept on this desk unsent: the later ones go to the
        // server as ever.
        say(error + " It is set aside on this desk and not sent again.");
        if (ahead)
            strikeOff(ahead);
        else
            setAside(reading);
        return;
    }
    // Away, timed out, or refused for who this desk is: this reading and the run's
    // later ones wait here, the reason said once.
    say(error);
    store_.reset();
    serverAway_ = true;
    if (ahead)
        keptToSend_ = true;
    else if (!local())
        say("the reading could not be kept on this desk either: it is not recorded.");
}

}  // namespace frametick::app
