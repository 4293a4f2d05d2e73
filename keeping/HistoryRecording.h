#pragma once
// The command-line reader's one history for a run: opened when first needed, every
// reading with a count recorded, every trouble said on standard error and never in
// the way of the reading itself.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "HistoryOptions.h"
#include "history/HistoryStore.h"
#include "history/Location.h"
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

    // Records the reading (when the history is on); complaints go to `err`.
    void record(const history::Reading& reading);

    // The open history, or nullptr (off, or not usable: already said why). A shared
    // history reached is first sent the readings that wait on this desk.
    history::HistoryStore* store();
    bool on() const { return !place_.off && !(skipUnlessExplicit_ && !place_.explicitly); }
    const history::Place& place() const { return place_; }

private:
    void say(const std::string& message);
    // A reading the server could not take: kept in this desk's own history to be
    // sent at the next run that reaches it.
    void keepToSend(const history::Reading& reading);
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
};

// What the windows record each reading with: the time it was read, a live camera
// reading's time and origin (`cameraOrigin`: the port, or "usb"), into `session`,
// which must outlive the window.
ui::WindowReadings::Recorder windowRecorder(HistorySession& session, std::string cameraOrigin);

}  // namespace frametick::app
