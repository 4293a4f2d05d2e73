#pragma once
// The two kinds of reading the window shows, a camera over USB and a dropped photo,
// kept apart: one never leaves its values beside the other's. The front ends only
// forward the Connect click and the dropped paths here.

#include <string>
#include <vector>

#include "camera/CameraBackend.h"
#include "ui/ReadingWear.h"
#include "ui/WindowView.h"

namespace frametick::ui {

class WindowReadings {
public:
    // The view outlives this.
    explicit WindowReadings(WindowView& view) : view_(view) {}

    // Connect: after a photo the seven fields are emptied first; between two camera
    // readings they keep what the sequence does not write, as always.
    void connect(CameraBackend& backend);

    // Files dropped on the window, as UTF-8 paths in the order given: the first photo
    // with a shutter count fills the seven fields. When none has one, the fields keep
    // what they show and the status says why.
    void dropFiles(const std::vector<std::string>& paths);

private:
    WindowView& view_;
    bool showingPhoto_ = false;
    ReadingWear wear_;  // of the camera readings
};

}  // namespace frametick::ui
