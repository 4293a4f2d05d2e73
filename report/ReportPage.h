#pragma once
// A self-contained HTML page on one body, to keep or attach to a listing: the seven
// fields, where the count came from and when, the wear against the rated life with
// the rating's source, the count over time as an inline SVG chart with the rating
// and the projection, and the serial numbers the readings carried. No script, no
// fetched font or image; the only outside address is the rating's source. It prints
// on one A4 page.

#include <string>
#include <vector>

#include "BodyHistory.h"

namespace frametick::app {

// A serial number among the readings of the body's model, and how many readings
// carried it: one from another body stands out.
struct SerialSeen {
    std::string serial;
    std::size_t readings = 0;
};

// The readings the page lists (the chart shows every one up to kChartReadings).
inline constexpr std::size_t kReportTableRows = kListedReadings;

// `serials`: every serial seen among readings of this model, this body's included.
// `madeAt`: ISO 8601, printed in the footer.
std::string reportPage(const BodyHistory& body, const std::vector<SerialSeen>& serials, const std::string& madeAt);

// The chart alone (the body's `chart`): an <svg> element, points carrying data-count
// and data-date.
std::string countChart(const BodyHistory& body);
// Under a table that lists the body's latest `listed` readings: how many came before,
// and whether the chart shows them all ("And 12 earlier readings, all on the chart.");
// empty where none came before.
std::string earlierReadingsNote(const BodyHistory& body, std::size_t listed);

}  // namespace frametick::app
