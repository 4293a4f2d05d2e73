#pragma once
// frametick-cli --history [SERIAL|MODEL], and the reports --report writes.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "report/BodyHistory.h"
#include "keeping/HistoryOptions.h"
#include "keeping/HistoryRecording.h"
#include "keeping/ReportBodies.h"
#include "camera/CountOrigin.h"

namespace frametick::photo {
struct PhotoReading;
}

namespace frametick::app {

// Prints every recorded body (one line each), or the bodies `options.body` names with
// their readings; with `json`, one JSON object. Writes the report when asked. Exit
// status: 0 when a body was shown, 1 when none is recorded (or a report could not be
// written), 2 when the history is off.
int runHistoryCommand(const HistoryOptions& options, HistorySession& session, bool json, std::ostream& out,
                      std::ostream& err);

// --history-import FILE: every reading of the history file FILE recorded in the
// session's history, each once. Exit status 0 when it was read whole, 1 otherwise.
int runHistoryImport(const HistoryOptions& options, HistorySession& session, std::ostream& out, std::ostream& err);

// A batch of photos read and printed, each reading shown to the observer as it is
// printed; it returns the batch's exit status.
using PhotoRun = std::function<int(const std::function<void(const photo::PhotoReading&)>&)>;

// Where a finished camera reading came from, as the history records it.
struct CameraReadingSource {
    std::string origin;          // its port, "usb", or "virtual camera"
    bool virtualCamera = false;  // recorded only where a history was named for it
    int timeoutSeconds = 0;      // the reading's deadline, which the history keeps to too
};

// The history's part in the other commands, each one call: a batch of photos with
// every reading recorded and the reports written; and a finished camera reading
// recorded and reported. Each returns the command's exit status.
int runPhotosWithHistory(const PhotoRun& runPhotos, const HistoryOptions& options, std::ostream& err);
// `count` says where the count came from: a count from a photo on the camera's card
// is recorded as of the photo's date.
int finishCameraReading(const ui::RecordingView& view, const CountOrigin& count, const CameraReadingSource& source,
                        const HistoryOptions& options, int status, std::ostream& err);

}  // namespace frametick::app
