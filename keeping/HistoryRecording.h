#pragma once
// The command-line reader's one history for a run: opened when first needed, every
// reading with a count recorded, every trouble said on standard error and never in
// the way of the reading itself.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "HistoryOptions.h"
#include "history/HistoryStore.h"
#include "history/Location.h"
#include "history/OpenHistory.h"
#include "history/sqlite/SqliteStore.h"
#include "photo/PhotoReading.h"
#include "ui/RecordingView.h"
#include "ui/WindowReadings.h"

namespace frametick::app {

// What a finished camera reading records; nullopt when it has no count.
// `make`: the maker as the SDK names the body (CountOrigin::make).
std::optional<history::Reading> cameraHistoryReading(const ui::RecordingView& view, std::string_view origin,
                                                     std::string_view make, const std::string& now);
// What a photo records; nullopt when it gave no count.
std::optional<history::Reading> photoHistoryReading(const photo::PhotoReading& photo, const std::string& now);

class HistorySession {
public:
    // `program` names the program in what is said on `err`.
    HistorySession(const HistoryOptions& options, const history::Environment& environment, std::ostream& err,
                   std::string_view program = "frametick-cli");
    // Says, in one line, how many readings wait on this desk for the server, where
    // this run kept any. `err` must outlive the session.
    ~HistorySession();
    HistorySession(const HistorySession&) = delete;
    HistorySession& operator=(const HistorySession&) = delete;

    // The virtual camera's readings are kept out of a user's history: they are
    // recorded only where FRAMETICK_HISTORY names the file.
    void skipUnlessExplicit() { skipUnlessExplicit_ = true; }
    // For commands that only show the history: the file is opened read-only.
    void readOnly() { readOnly_ = true; }
    // Within a reading's deadline (--timeout): no wait on a server outlasts it
    // (each is bounded by 10 s in any case).
    void limitTo(int seconds) { deadlineMs_ = std::min(deadlineMs_, seconds * 1000); }

    // Records the reading (when the history is on); complaints go to `err`. On a
    // server, a reading it did not take waits on this desk to be sent (the reason
    // said once a run); one it refused for what it holds is set aside on this desk,
    // said, and never sent again.
    void record(const history::Reading& reading);

    // Held by whoever uses store() while another thread may record (the windows).
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
    // The same, where no other thread holds it now (owns_lock() says).
    std::unique_lock<std::recursive_mutex> lockIfFree() { return std::unique_lock(mutex_, std::try_to_lock); }

    // The open history, or nullptr (off, or not usable: already said why). A shared
    // history reached is first sent the readings that wait on this desk.
    history::HistoryStore* store();
    // Whether store() has been asked already (the history opened, or found unusable).
    bool opened() {
        const auto held = lock();
        return tried_;
    }
    bool on() const { return !place_.off && !(skipUnlessExplicit_ && !place_.explicitly); }
    const history::Place& place() const { return place_; }

private:
    void say(const std::string& message);
    // A reading the server has not taken: kept in this desk's own history to be
    // sent at the next run that reaches it. The row's id, or nullopt (said why).
    std::optional<std::int64_t> keepToSend(const history::Reading& reading);
    // The server took the reading kept as row `id`: it waits no more.
    void strikeOff(std::int64_t id);
    // A reading the server refused for what it holds, kept on this desk only.
    void setAside(const history::Reading& reading);
    // Sends what waits on this desk to the server `store` reached.
    void sendWaiting(history::HistoryStore& server);
    history::SqliteStore* local();

    history::Place place_;
    std::ostream& err_;
    std::string program_;
    bool skipUnlessExplicit_ = false;
    bool readOnly_ = false;
    bool tried_ = false;
    std::unique_ptr<history::HistoryStore> store_;
    std::filesystem::path localPath_;  // this desk's own history, where readings wait
    std::unique_ptr<history::HistoryStore> local_;
    bool serverAway_ = false;
    bool keptToSend_ = false;  // this run kept a reading to send later
    int deadlineMs_ = history::kHistoryDeadlineMs;
    std::recursive_mutex mutex_;
};

// What the windows record each reading with: the time it was read, a live camera
// reading's time and origin (`cameraOrigin`: the port, or "usb"), into `session`.
// The recording itself runs on a thread of its own, in the order read: a server that
// is slow to answer (each statement waits at most its deadline) never holds up the
// window. Made before the window and ended after it, within the session's life: the
// end waits for what is still to be recorded.
class WindowRecorder {
public:
    WindowRecorder(HistorySession& session, std::string cameraOrigin);
    ~WindowRecorder();
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    // For WindowReadings::setRecorder: stamps the reading and hands it to the thread.
    ui::WindowReadings::Recorder recorder();

private:
    void run();

    HistorySession& session_;
    std::string origin_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<history::Reading> queue_;
    bool ending_ = false;
    std::thread thread_;  // last: started once the rest is made
};

}  // namespace frametick::app
