#pragma once
// One body's report page, made and written: what --report writes and what the
// windows' Save Report writes, alike.

#include <filesystem>
#include <string>
#include <vector>

#include "BodyHistory.h"
#include "ReportPage.h"

namespace frametick::app {

// The serials seen among the readings of the body's model in `pool` (every body
// known), this body's first and always among them.
std::vector<SerialSeen> serialsOfModel(const BodyHistory& body, const std::vector<BodyHistory>& pool);

// The body's page written to `path` (see writeReportFile). `madeAt`: ISO 8601, for
// the footer. Returns "" when written, else why not, worded to follow "the report PATH ".
std::string writeBodyReport(const std::filesystem::path& path, const BodyHistory& body,
                            const std::vector<BodyHistory>& pool, const std::string& madeAt);

}  // namespace frametick::app
