#include "BodyReport.h"

#include <algorithm>

#include "ReportFile.h"
#include "history/BodyKey.h"

namespace frametick::app {

std::vector<SerialSeen> serialsOfModel(const BodyHistory& body, const std::vector<BodyHistory>& pool) {
    std::vector<SerialSeen> seen;
    bool found = false;
    // The model as either path names it ("NIKON D5300", "D5300"), the serial in either form.
    const std::string model = history::bodyKey(body.make, body.model, {});
    const auto isThisBody = [&](const std::string& serial) { return history::serialKey(serial) == history::serialKey(body.serial); };
    for (const auto& other : pool) {
        if (history::bodyKey(other.make, other.model, {}) != model) continue;
        found = found || isThisBody(other.serial);
        seen.push_back({other.serial, other.readingsCount});
    }
    if (!found) seen.push_back({body.serial, body.readingsCount});
    // This body first.
    std::stable_partition(seen.begin(), seen.end(), [&](const SerialSeen& s) { return isThisBody(s.serial); });
    return seen;
}

std::string writeBodyReport(const std::filesystem::path& path, const BodyHistory& body,
                            const std::vector<BodyHistory>& pool, const std::string& madeAt) {
    return writeReportFile(path, reportPage(body, serialsOfModel(body, pool), madeAt));
}

}  // namespace frametick::app
