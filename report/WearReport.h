#pragma once
// The wear members of a reading's JSON, for camera readings and photos alike.

#include <string>

#include <nlohmann/json.hpp>

#include "wear/Wear.h"

namespace frametick::app {

// "rated_shutter_life": {"actuations", "source_kind", "source_url"} or null, and
// "wear_percent": a number with one decimal, or null.
void addWear(nlohmann::ordered_json& report, const wear::Wear& wear);

// The reading's note, with the sentence of a counted body that has no mechanical shutter
// after it (in place of the percentage the JSON then leaves null).
std::string noteWithWear(const std::string& note, const wear::Wear& wear);

}  // namespace frametick::app
