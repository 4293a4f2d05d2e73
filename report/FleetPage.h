#pragma once
// One self-contained page on a whole fleet: a table of every body (latest count,
// wear, pace, projected end of rated life), the most worn first, each row linking to
// that body's own section further down with its chart and latest readings. No
// script, no fetched font or image, as a body's page.

#include <filesystem>
#include <string>
#include <vector>

#include "BodyHistory.h"

namespace frametick::app {

// `bodies` with their readings (oldest first), in any order: the page orders them.
// `madeAt`: ISO 8601, printed in the footer.
std::string fleetPage(std::vector<BodyHistory> bodies, const std::string& madeAt);

// The page written to `path` as writeReportFile writes it; "" when written, else why
// not, worded to follow "the report PATH ".
std::string writeFleetReport(const std::filesystem::path& path, std::vector<BodyHistory> bodies, const std::string& madeAt);

}  // namespace frametick::app
