#pragma once
// What the window shares of the reading it shows: the reading as text, the body's
// report page. The seam to the report and the history, which the program hands in,
// as it hands in the history's recorder.

#include <memory>
#include <optional>
#include <string>

#include "camera/CountOrigin.h"
#include "history/Reading.h"
#include "ui/ContextMenu.h"
#include "ui/RecordingView.h"

namespace frametick::photo {
struct PhotoReading;
}

namespace frametick::ui {

// The reading the seven fields show.
struct ShownReading {
    enum class Kind { None, Camera, Photo };
    Kind kind = Kind::None;
    // A camera reading: what it wrote, as the command line's view keeps it, and where
    // its count came from.
    RecordingView camera;
    CountOrigin origin;
    // A photo, its file named as the window was given it.
    std::shared_ptr<const photo::PhotoReading> photo;
    // The reading as the history records it; nullopt without a count.
    std::optional<history::Reading> record;

    // What the menu's items need to know of it (see kContextMenu for the rule).
    MenuState menuState() const {
        return {kind != Kind::None, kind != Kind::None && record, kind != Kind::None && record && !record->model.empty()};
    }
};

class ReadingSharing {
public:
    virtual ~ReadingSharing() = default;
    // The reading as the command line's plain output prints it, UTF-8.
    virtual std::string plainText(const ShownReading& reading) const = 0;
    // "<model> <serial> <date>.html", safe as a file name.
    virtual std::string proposedReportName(const ShownReading& reading) const = 0;
    // Writes the body's report page, with its history where the history is kept, to
    // `path` (UTF-8). "" when written, else why not in the command line's words.
    virtual std::string saveReport(const ShownReading& reading, const std::string& path) = 0;
    // The body's pace and the projected end of its rated life, as the history knows
    // them once `record` is recorded ("1,240 shots a month; rated life about
    // 2031-04-02"); empty where the history knows no pace.
    virtual std::string bodyPace(const history::Reading& record) = 0;
};

}  // namespace frametick::ui
