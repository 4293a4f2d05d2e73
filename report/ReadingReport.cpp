#include "ReadingReport.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "camera/AnsiText.h"
#include "camera/FieldTable.h"
#include "camera/PrintableText.h"
#include "PhotoReport.h"
#include "WearReport.h"
#include "wear/ModelMatch.h"
#include "wear/Wear.h"

namespace frametick::app {
namespace {

std::string fieldText(const ui::RecordingView& view, Field field) { return view.field(field).value_or(""); }

// The count field shows the count as the SDK hands it over, a signed 32-bit number;
// the body's counter is unsigned, so a text past bit 31 is its bit pattern.
std::optional<std::uint64_t> countOf(const ui::RecordingView& view) {
    const auto& text = view.field(kShutterCountField);
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [last, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || last != end || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Wear needs the product name and the count of this one reading. The window sets a
// count past bit 31 against nothing (it shows it negative); so does this.
wear::Wear wearOf(const ui::RecordingView& view, const CountOrigin& origin) {
    const std::string productName = fieldText(view, Field::Edit1);
    const std::string count = fieldText(view, kShutterCountField);
    if (origin.mechanicalCount && wear::parseCount(count))
        return wear::wearOfPhoto(origin.make, productName, wear::parseCount(count), origin.mechanicalCount);
    return wear::wearOfReading(productName, count);
}

// The maker as the product name names it ("Canon EOS 7D"), for an SDK that does not say.
std::string makeOf(const ui::RecordingView& view) {
    const std::string productName = fieldText(view, Field::Edit1);
    const std::string firstWord = productName.substr(0, productName.find(' '));
    return wear::makerNamed(firstWord).empty() ? std::string() : firstWord;
}

// "2019-03-01T12:34:56" as people write it.
std::string shownDate(std::string date) {
    if (const auto t = date.find('T'); t != std::string::npos) date[t] = ' ';
    return date;
}

}  // namespace

std::string jsonReport(const ui::RecordingView& view, const CountOrigin& origin) {
    const auto count = countOf(view);
    const auto text = [&](Field field) { return ansiToUtf8(fieldText(view, field)); };
    nlohmann::ordered_json report;
    report["make"] = origin.make.empty() ? ansiToUtf8(makeOf(view)) : origin.make;
    report["model"] = text(Field::Edit1);
    report["product_name"] = text(Field::Edit1);
    report["serial_number"] = text(Field::Edit2);
    report["firmware_version"] = text(Field::Edit3);
    report["owner_name"] = text(Field::Edit5);
    report["artist_name"] = text(Field::Edit6);
    report["copyright"] = text(Field::Edit7);
    report["shutter_count"] = count ? nlohmann::ordered_json(*count) : nlohmann::ordered_json(nullptr);
    report["mechanical_shutter_count"] =
        count && origin.mechanicalCount ? nlohmann::ordered_json(*origin.mechanicalCount) : nlohmann::ordered_json(nullptr);
    report["image_count"] = nullptr;  // a body tells its shutter count over USB, never an image count
    const wear::Wear wear = wearOf(view, origin);
    addWear(report, wear);
    report["count_source"] = count && !origin.source.empty() ? nlohmann::ordered_json(origin.source)
                                                             : nlohmann::ordered_json(nullptr);
    report["count_taken"] = count && !origin.taken.empty() ? nlohmann::ordered_json(origin.taken)
                                                           : nlohmann::ordered_json(nullptr);
    const std::string note = noteWithWear(origin.note, wear);
    report["note"] = note.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(note);
    report["source"] = "camera";
    report["status"] = ansiToUtf8(view.status());
    auto& history = report["status_history"] = nlohmann::ordered_json::array();
    for (const auto& status : view.statuses) history.push_back(ansiToUtf8(status));
    // The origin's texts come from the camera and its card: bytes that are not UTF-8 are replaced.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string plainReport(const ui::RecordingView& view, const CountOrigin& origin) {
    std::string text;
    for (const auto& row : kFieldLabels) {
        text += row.label;
        text += ' ';
        // The camera's texts are shown, never obeyed, as a photo's are.
        text += app::printable(ansiToUtf8(fieldText(view, row.field)));
        text += '\n';
        if (row.field == kShutterCountField) {
            const std::string sentence = wear::wearSentence(wearOf(view, origin));
            if (!sentence.empty()) text += sentence + '\n';
        }
    }
    if (countOf(view)) {
        if (!origin.taken.empty()) text += "Taken: " + shownDate(origin.taken) + '\n';
        if (!origin.source.empty()) text += "Count from: " + printable(origin.source) + '\n';
    }
    if (!origin.note.empty()) text += "Note: " + printable(origin.note) + '\n';
    return text;
}

}  // namespace frametick::app
