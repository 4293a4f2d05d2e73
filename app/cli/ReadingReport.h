#pragma once
// What the command-line reader prints of a finished reading.

#include <string>

#include "ui/RecordingView.h"

namespace frametick::app {

// One JSON object: the seven fields by name ("" when the reading did not write
// them), with the wear after the count, the final status text and every status text
// in order. Always valid UTF-8.
std::string jsonReport(const ui::RecordingView& view);

// The seven fields in the window's order, each as its label and its text, with the
// wear sentence under the count when there is one.
std::string plainReport(const ui::RecordingView& view);

}  // namespace frametick::app
