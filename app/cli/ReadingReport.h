#pragma once
// What the command-line reader prints of a finished reading.

#include <string>

#include <nlohmann/json.hpp>

#include "ui/RecordingView.h"
#include "wear/Wear.h"

namespace frametick::app {

// One JSON object: the seven fields by name ("" when the reading did not write
// them), with the wear after the count, the final status text and every status text
// in order. Always valid UTF-8.
std::string jsonReport(const ui::RecordingView& view);

// The seven fields in the window's order, each as its label and its text, with the
// wear sentence under the count when there is one.
std::string plainReport(const ui::RecordingView& view);

// "rated_shutter_life": {"actuations", "source_kind", "source_url"} or null, and
// "wear_percent": a number with one decimal, or null. Photos' reports use it too.
void addWear(nlohmann::ordered_json& report, const wear::Wear& wear);

}  // namespace frametick::app
