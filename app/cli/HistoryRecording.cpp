#include "HistoryRecording.h"

#include <filesystem>

#include "PhotoReport.h"
#include "camera/AnsiText.h"
#include "camera/FieldTable.h"
#include "wear/Wear.h"

namespace frametick::app {
namespace {

constexpr std::string_view kProgram = "frametick-cli";

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string fieldText(const ui::RecordingView& view, Field field) { return ansiToUtf8(view.field(field).value_or("")); }

}  // namespace

std::optional<history::Reading> cameraHistoryReading(const ui::RecordingView& view, std::string_view origin,
                                                     const std::string& now) {
    const auto count = wear::parseCount(view.field(kShutterCountField).value_or(""));
    if (!count) return std::nullopt;
    history::Reading r;
    r.model = trimmed(fieldText(view, Field::Edit1));
    // A body names its maker first ("Canon EOS 7D"), as a photo's Make does.
    r.make = r.model.substr(0, r.model.find(' '));
    r.serial = trimmed(fieldText(view, Field::Edit2));
    r.shutterCount = *count;
    r.source = history::Source::Camera;
    r.origin = origin;
    r.recordedAt = now;
    r.readAt = now;
    r.firmwareVersion = fieldText(view, Field::Edit3);
    r.ownerName = fieldText(view, Field::Edit5);
    r.artistName = fieldText(view, Field::Edit6);
    r.copyright = fieldText(view, Field::Edit7);
    return r;
}

std::optional<history::Reading> photoHistoryReading(const photo::PhotoReading& photo, const std::string& now) {
    const auto count = shownCount(photo);
    if (!count) return std::nullopt;
    history::Reading r;
    r.make = trimmed(photo.make);
    r.model = trimmed(photo.model);
    r.serial = trimmed(photo.serialNumber);
    r.shutterCount = *count;
    r.mechanicalShutterCount = photo.mechanicalShutterCount;
    r.source = history::Source::Photo;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(photo.file, error);
    r.origin = error ? photo.file : absolute.lexically_normal().string();
    r.countSource = photo.countSource;
    r.recordedAt = photo.dateTaken.value_or("");
    r.readAt = now;
    r.firmwareVersion = photo.firmwareVersion;
    r.ownerName = photo.ownerName;
    r.artistName = photo.artistName;
    r.copyright = photo.copyright;
    return r;
}

HistorySession::HistorySession(const HistoryOptions& options, const history::Environment& environment, std::ostream& err)
    : place_(history::historyPlace(environment, options.noHistory)), err_(err) {}

void HistorySession::say(const std::string& message) { err_ << kProgram << ": " << printable(message) << '\n'; }

history::HistoryStore* HistorySession::store() {
    if (tried_) return store_.get();
    tried_ = true;
    if (place_.off) return nullptr;
    if (place_.path.empty()) {
        say("the history is not kept: " + place_.error);
        return nullptr;
    }
    auto opened = history::HistoryStore::open(place_.path);
    for (const auto& message : opened.messages) say(message);
    store_ = std::move(opened.store);
    return store_.get();
}

void HistorySession::record(const history::Reading& reading) {
    if (!on()) return;
    auto* history = store();
    if (!history) return;
    const auto error = history->record(reading);
    for (const auto& message : history->takeMessages()) say(message);
    if (!error.empty()) {
        // Said once: a full disk would refuse every later reading of the run too.
        say(error + " Later readings of this run are not recorded either.");
        store_.reset();
    }
}

}  // namespace frametick::app
