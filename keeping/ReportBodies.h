#pragma once
// The bodies a report shows, grouped from the readings of a run and the history, and
// the pages written for them.

#include <iosfwd>
#include <string>
#include <vector>

#include "HistoryRecording.h"
#include "report/BodyHistory.h"

namespace frametick::app {

// Readings ordered as the store orders them: by body, then by date recorded.
void sortLikeStore(std::vector<history::Reading>& readings);

// Writes one page per body: `file` itself for one, else `file` with "-SERIAL" before
// its extension. `pool`: every body known, for the serial numbers seen among the
// readings of each body's model. Returns false (and says why on `err`) when a page
// could not be written.
bool writeReports(const std::string& file, const std::vector<BodyHistory>& bodies, const std::vector<BodyHistory>& pool,
                  std::ostream& err);

// The bodies a report shows after a run's own readings: from the history where it is
// kept (so earlier readings count too), else the run's readings alone.
std::vector<BodyHistory> reportBodies(const std::vector<history::Reading>& runReadings, HistorySession& session,
                                      std::vector<BodyHistory>& pool, std::ostream& err);

}  // namespace frametick::app
