#pragma once
// frametick-cli --history [SERIAL|MODEL], and the reports --report writes.

#include <iosfwd>
#include <string>
#include <vector>

#include "report/BodyHistory.h"
#include "HistoryArguments.h"
#include "keeping/HistoryRecording.h"
#include "keeping/ReportBodies.h"
#include "photobatch/PhotoCommand.h"
#include "app/BackendChoice.h"
#include "camera/CountOrigin.h"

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

// The history's part in the other commands, each one call: --photo with every
// reading recorded and the reports written; and a finished camera reading recorded
// (`origin`: its port, or "usb") and reported. Each returns the command's exit status.
int runPhotosWithHistory(const PhotoOptions& photos, const HistoryOptions& options, bool json, std::ostream& out,
                         std::ostream& err);
// `count` says where the count came from: a count from a photo on the camera's card
// is recorded as of the photo's date.
int finishCameraReading(const ui::RecordingView& view, const CountOrigin& count, const BackendChoice& backend,
                        const HistoryOptions& options, int status, std::ostream& err);

}  // namespace frametick::app
