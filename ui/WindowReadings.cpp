#include "WindowReadings.h"

#include <array>
#include <optional>
#include <string_view>

#include "camera/AnsiText.h"
#include "camera/ConnectSequence.h"
#include "camera/FieldTable.h"
#include "ui/PhotoTexts.h"
#include "ui/ReadingRecords.h"

namespace frametick::ui {
namespace {

// Passes a camera reading on to the window, marks the count it writes as the
// camera's, and says the wear once the reading has given the name and the count.
class CameraReadingView final : public ConnectView {
public:
    CameraReadingView(WindowView& window, ReadingWear& wear) : window_(window), wear_(wear) {}
    void setStatus(std::string_view text) override {
        window_.setStatus(text);
        kept.setStatus(text);
    }
    void setField(Field field, std::string_view text) override {
        window_.setField(field, text);
        kept.setField(field, text);
        written[static_cast<std::size_t>(field)] = std::string(text);
        if (field == kShutterCountField) {
            window_.setCountOrigin(photo_text::kFromCamera);
            wroteCount_ = true;
        }
        if (wear_.take(field, text)) window_.setCountWear(wear_.sentence());
    }
    void setConnectEnabled(bool enabled) override {
        window_.setConnectEnabled(enabled);
        kept.setConnectEnabled(enabled);
    }
    bool wroteCount() const { return wroteCount_; }

    std::array<std::optional<std::string>, kFieldCount> written{};  // by this reading
    RecordingView kept;  // the reading as the command line's view keeps it

private:
    bool wroteCount_ = false;
    WindowView& window_;
    ReadingWear& wear_;
};

}  // namespace

void WindowReadings::connect(CameraBackend& backend) {
    if (showingPhoto_) {
        for (const auto& row : kFieldLabels) view_.setField(row.field, {});
        view_.setCountOrigin({});
        view_.setCountWear({});
        view_.setCountMeaning({});
        wear_ = ReadingWear();
        showingPhoto_ = false;
        shown_ = ShownReading{};
    }
    wear_.start();
    CameraReadingView camera(view_, wear_);
    runConnectSequence(backend, camera);
    const CountOrigin origin = backend.countOrigin();
    showCountOrigin(origin, camera.wroteCount());
    auto record = cameraRecord(camera.written, {}, origin.make);
    if (record) {
        // A count from a photo on the camera's card was recorded when it was taken.
        record->recordedAt = origin.taken;
        record->countSource = origin.source;
        if (origin.mechanicalCount) record->mechanicalShutterCount = origin.mechanicalCount;
    }
    // A Connect that wrote no field (no camera) leaves the fields, and what they
    // share and mean, as they were.
    const bool wroteFields = !camera.kept.fieldWrites.empty();
    if (wroteFields) {
        CountMeaning meaning;
        meaning.shown = camera.wroteCount();
        meaning.wear = wear_.wear();
        meaning.origin = origin.photoName.empty() ? cameraOrigin_
                                                  : std::string(kFromCardPhoto) + utf8ToAnsiReplacing(origin.photoName);
        showMeaning(std::move(meaning), record);
    }
    // Handed to the recorder once the line under the fields is made: the body's pace
    // is read while the recorder's thread leaves the history free.
    if (record && recorder_) recorder_(*record);
    if (wroteFields) {
        shown_ = ShownReading{};
        shown_.kind = ShownReading::Kind::Camera;
        shown_.camera = std::move(camera.kept);
        shown_.origin = origin;
        shown_.record = std::move(record);
    }
}

void WindowReadings::showMeaning(CountMeaning meaning, const std::optional<history::Reading>& record) {
    if (meaning.shown && record && sharing_) meaning.pace = utf8ToAnsiReplacing(sharing_->bodyPace(*record));
    view_.setCountMeaning(meaning);
}

void WindowReadings::showCountOrigin(const CountOrigin& origin, bool countShown) {
    // The origin's texts are UTF-8; the window's are 8-bit.
    if (countShown && !origin.photoName.empty()) {
        std::string text(photo_text::kFromPhoto);
        text += origin.photoName;
        text += photo_text::kOnCard;
        if (!origin.taken.empty()) {
            std::string taken = origin.taken;
            if (const auto t = taken.find('T'); t != std::string::npos) taken[t] = ' ';
            text += photo_text::kTaken;
            text += taken;
        }
        // A count whose body could not be checked says so beside where it came from.
        if (!origin.note.empty()) text += "\n" + origin.note;
        view_.setCountOrigin(utf8ToAnsiReplacing(text));
    } else if (!countShown && !origin.note.empty()) {
        view_.setStatus(std::string(photo_text::kErrorPrefix) + utf8ToAnsiReplacing(origin.note));
    }
}

}  // namespace frametick::ui

#ifndef FRAMETICK_HAVE_PHOTO_READER

namespace frametick::ui {

// Built where libexiv2 is missing: the window says so and keeps what it shows.
void WindowReadings::dropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    view_.setStatus(std::string(photo_text::kErrorPrefix) + std::string(photo_text::kNoReader));
}

}  // namespace frametick::ui

#else

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "camera/AnsiText.h"
#include "photo/PhotoReading.h"
#include "wear/Wear.h"

namespace frametick::ui {
namespace {

// Why a path is no file to read, before the reader opens it: a pipe or a device would
// hold the window for as long as it gives bytes. Empty for a regular file, and for a
// path the system does not know, of which the reader says what it is.
std::string_view notAFile(const std::string& path) {
    try {
        std::error_code error;
        const std::u8string utf8(path.begin(), path.end());
        const auto status = std::filesystem::status(std::filesystem::path(utf8), error);
        if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return {};
        return std::filesystem::is_directory(status) ? photo_text::kFolder : photo_text::kNotAFile;
    } catch (const std::exception&) {
        return {};  // a name the system cannot hold: the reader says what it is
    }
}

// The last part of a path, either separator.
std::string_view fileName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "2019-03-01T12:34:56" as people write it.
std::string shownDate(std::string date) {
    if (const auto t = date.find('T'); t != std::string::npos) date[t] = ' ';
    return date;
}

std::string countOrigin(std::string_view path, const photo::PhotoReading& reading) {
    std::string text(photo_text::kFromPhoto);
    text += fileName(path);
    if (reading.dateTaken && !reading.dateTaken->empty()) {
        text += photo_text::kTaken;
        text += shownDate(*reading.dateTaken);
    }
    return utf8ToAnsiReplacing(text);
}

struct Found {
    std::string path;
    photo::PhotoReading reading;
    std::size_t position;  // from 1
};

}  // namespace

void WindowReadings::dropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    view_.setStatus(photo_text::kReading);

    std::optional<Found> found;
    // A photo with an image counter only is shown when no photo dropped with it has a
    // shutter count.
    std::optional<Found> imageCounted;
    std::string firstReason;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string reason;
        if (const auto why = notAFile(paths[i]); !why.empty()) {
            reason = why;
        } else {
            photo::PhotoReading reading = photo::readPhoto(openableName_ ? openableName_(paths[i]) : paths[i]);
            if (reading.shutterCount) {
                found = Found{paths[i], std::move(reading), i + 1};
                break;
            }
            if (reading.imageCount && !imageCounted) {
                imageCounted = Found{paths[i], std::move(reading), i + 1};
                continue;
            }
            reason = reading.note.empty() ? std::string(photo_text::kNoCount) : utf8ToAnsiReplacing(reading.note);
        }
        if (firstReason.empty()) firstReason = reason;
    }

    if (!found) found = std::move(imageCounted);
    if (!found) {
        std::string status(photo_text::kErrorPrefix);
        status += paths.size() == 1 ? firstReason : photo_text::noneOfSeveral(paths.size());
        view_.setStatus(status);
        return;
    }

    const photo::PhotoReading& r = found->reading;
    // Every field is written, top to bottom, a missing value as empty, so nothing of
    // an earlier reading stays beside the photo's.
    const std::array<std::pair<Field, std::string>, kFieldCount> values{{
        {Field::Edit1, utf8ToAnsiReplacing(r.model)},
        {Field::Edit2, utf8ToAnsiReplacing(r.serialNumber)},
        {Field::Edit3, utf8ToAnsiReplacing(r.firmwareVersion)},
        {kShutterCountField, r.shutterCount ? std::to_string(*r.shutterCount) : photo::imageCountText(*r.imageCount)},
        {Field::Edit5, utf8ToAnsiReplacing(r.ownerName)},
        {Field::Edit6, utf8ToAnsiReplacing(r.artistName)},
        {Field::Edit7, utf8ToAnsiReplacing(r.copyright)},
    }};
    for (const auto& [field, text] : values) view_.setField(field, text);
    view_.setCountOrigin(countOrigin(found->path, r));
    const wear::Wear wear = wear::wearOfPhoto(r.make, r.model, r.shutterCount, r.mechanicalShutterCount);
    // An image count is set against no rated life: the tooltip says what it is instead.
    view_.setCountWear(r.shutterCount ? wear::wearSentence(wear) : std::string(photo::kImageCountNote));
    showingPhoto_ = true;
    auto named = std::make_shared<photo::PhotoReading>(r);
    named->file = found->path;
    auto record = photoRecord(*named);
    CountMeaning meaning;
    meaning.shown = true;
    meaning.wear = wear;
    meaning.origin = std::string(kFromDroppedPhoto) + utf8ToAnsiReplacing(std::string(fileName(found->path)));
    showMeaning(std::move(meaning), record);
    if (record && recorder_) recorder_(*record);
    shown_ = ShownReading{};
    shown_.kind = ShownReading::Kind::Photo;
    shown_.photo = std::move(named);
    shown_.record = std::move(record);
    const std::string_view done = r.shutterCount ? photo_text::kDone : photo_text::kImageCountDone;
    view_.setStatus(paths.size() == 1 ? std::string(done) : photo_text::doneOfSeveral(found->position, paths.size(), done));
}

}  // namespace frametick::ui

#endif
