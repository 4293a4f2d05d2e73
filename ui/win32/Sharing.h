#pragma once
// What the window's context menu shares of the reading the fields show: the reading
// as the command line's plain text, and the body's report page. The window keeps
// what it showed; the program hands in what makes texts and pages of it, as it hands
// in the history's recorder.

#include <optional>
#include <string>

#include "camera/CountOrigin.h"
#include "history/Reading.h"
#include "ui/ContextMenu.h"
#include "ui/RecordingView.h"

namespace frametick::ui::win32 {

// The reading the seven fields show.
struct ShownReading {
    enum class Kind { None, Camera, Photo };
    Kind kind = Kind::None;
    // A camera reading: what it wrote, as the command line's view keeps it, and where
    // its count came from.
    RecordingView camera;
    CountOrigin origin;
    // A photo: its path as the window was given it (UTF-8), and the name the photo
    // reader opens it by (see TForm1's openable names).
    std::string photoPath;
    std::string photoOpenable;
    // The reading as the history records it; nullopt without a count.
    std::optional<history::Reading> record;

    // A reading is one with a count: one without (a body that does not tell it) has
    // nothing to copy or report.
    MenuState menuState() const { return {kind != Kind::None && record, record && !record->model.empty()}; }
};

class ReadingSharing {
public:
    virtual ~ReadingSharing() = default;
    // The reading as the command line's plain output prints it, UTF-8, lines ending "\n".
    virtual std::string plainText(const ShownReading& reading) const = 0;
    // "<model> <serial> <date>.html", safe as a file name, UTF-8.
    virtual std::string proposedReportName(const ShownReading& reading) const = 0;
    // Writes the body's report page, with its history where the history is kept, to
    // `path` (UTF-8). "" when written, else why not in the command line's words.
    virtual std::string saveReport(const ShownReading& reading, const std::string& path) = 0;
};

}  // namespace frametick::ui::win32
