#pragma once
// What the command-line reader prints of a finished camera reading.

#include <string>

#include "camera/CountOrigin.h"
#include "ui/RecordingView.h"

namespace frametick::app {

// One JSON object in the form every reading shares (docs/reading.schema.json): the
// body's texts ("" when the reading did not write them), the count as a number (its
// true unsigned value) or null, the wear, where the count came from, the final status
// text and every status text in order. Always valid UTF-8.
std::string jsonReport(const ui::RecordingView& view, const CountOrigin& origin);

// The seven fields in the window's order, each as its label and its text, with the
// wear sentence under the count when there is one; then where the count came from,
// when a card photo was taken, and the note.
std::string plainReport(const ui::RecordingView& view, const CountOrigin& origin);

}  // namespace frametick::app
