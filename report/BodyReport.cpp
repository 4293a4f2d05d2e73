#include "BodyReport.h"

#include <algorithm>

#include "ReportFile.h"

namespace frametick::app {

std::vector<SerialSeen> serialsOfModel(const BodyHistory& body, const std::vector<BodyHistory>& pool) {
    std::vector<SerialSeen> seen;
    bool found = false;
    for (const auto& other : pool) {
        if (other.productName() != body.productName()) continue;
        found = found || other.serial == body.serial;
        seen.push_back({other.serial, other.readingsCount});
    }
    if (!found) seen.push_back({body.serial, body.readingsCount});
    // This body first.
    std::stable_partition(seen.begin(), seen.end(), [&](const SerialSeen& s) { return s.serial == body.serial; });
    return seen;
}

std::string writeBodyReport(const std::filesystem::path& path, const BodyHistory& body,
                            const std::vector<BodyHistory>& pool, const std::string& madeAt) {
    return writeReportFile(path, reportPage(body, serialsOfModel(body, pool), madeAt));
}

}  // namespace frametick::app
