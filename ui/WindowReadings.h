#pragma once
// The two kinds of reading the window shows, a camera over USB and a dropped photo,
// kept apart: one never leaves its values beside the other's. The front ends only
// forward the Connect click and the dropped paths here.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraBackend.h"
#include "history/Reading.h"
#include "ui/ReadingSharing.h"
#include "ui/ReadingWear.h"
#include "ui/WindowView.h"

namespace frametick::ui {

class WindowReadings {
public:
    // A dropped file's UTF-8 path as the photo reader opens it: the same on Linux; on
    // Windows, whose C runtime takes names in the ANSI code page, each front end
    // gives its own.
    using OpenableName = std::function<std::string(const std::string& utf8Path)>;

    // The view outlives this.
    explicit WindowReadings(WindowView& view, OpenableName openableName = {})
        : view_(view), openableName_(std::move(openableName)) {}

    // Connect: after a photo the seven fields are emptied first; between two camera
    // readings they keep what the sequence does not write, as always.
    void connect(CameraBackend& backend);

    // Called with each finished reading that has a count, for the history; the
    // recorder sets the times and a camera reading's origin (its port).
    using Recorder = std::function<void(history::Reading&)>;
    void setRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

    // Files dropped on the window, as UTF-8 paths in the order given: the first photo
    // with a shutter count fills the seven fields. When none has one, the fields keep
    // what they show and the status says why.
    void dropFiles(const std::vector<std::string>& paths);

    // The reading the fields show, for the context menu.
    const ShownReading& shown() const { return shown_; }

    // Where the history knows the body, its pace for the line under the fields: asked
    // of `sharing` (nullptr: no pace) after each reading is recorded. Outlives this.
    void setSharing(ReadingSharing* sharing) { sharing_ = sharing; }
    // How a live reading reaches its camera, for the line under the fields (cameraOrigin);
    // over USB unless the program says otherwise.
    void setCameraOrigin(std::string_view origin) { cameraOrigin_ = origin; }

private:
    // After Connect: a count from the card names its photo in the count's tooltip; no
    // count, and the backend says why, puts the reason in the status bar.
    void showCountOrigin(const CountOrigin& origin, bool countShown);
    // The line under the fields, with the body's pace where the history knows it.
    void showMeaning(CountMeaning meaning, const std::optional<history::Reading>& record);

    WindowView& view_;
    OpenableName openableName_;
    bool showingPhoto_ = false;
    Recorder recorder_;
    ReadingWear wear_;  // of the camera readings
    ShownReading shown_;
    ReadingSharing* sharing_ = nullptr;
    std::string cameraOrigin_{kOverUsb};
};

}  // namespace frametick::ui
