#include "ReadingReport.h"

#include <nlohmann/json.hpp>

#include "camera/AnsiText.h"
#include "camera/FieldTable.h"

namespace frametick::app {

std::string jsonReport(const ui::RecordingView& view) {
    nlohmann::ordered_json report;
    for (const auto& row : kFieldLabels) {
        const auto& text = view.field(row.field);
        report[std::string(row.jsonKey)] = ansiToUtf8(text.value_or(""));
    }
    report["status"] = ansiToUtf8(view.status());
    auto& history = report["status_history"] = nlohmann::ordered_json::array();
    for (const auto& status : view.statuses) history.push_back(ansiToUtf8(status));
    return report.dump(2) + "\n";
}

std::string plainReport(const ui::RecordingView& view) {
    std::string text;
    for (const auto& row : kFieldLabels) {
        text += row.label;
        text += ' ';
        text += ansiToUtf8(view.field(row.field).value_or(""));
        text += '\n';
    }
    return text;
}

}  // namespace frametick::app
