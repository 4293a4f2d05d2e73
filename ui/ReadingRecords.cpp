#include "ReadingRecords.h"

#include <filesystem>

#include "camera/AnsiText.h"
#include "camera/FieldTable.h"
#include "wear/ModelMatch.h"
#include "wear/Wear.h"

#ifdef FRAMETICK_HAVE_PHOTO_READER
#include "photo/PhotoReading.h"
#endif

namespace frametick::ui {
namespace {

// Makers pad these to a fixed width ("PENTAX K-30        ").
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

std::optional<history::Reading> cameraRecord(const std::array<std::optional<std::string>, kFieldCount>& fields,
                                             std::string_view origin, std::string_view sdkMake) {
    const auto text = [&](Field f) { return ansiToUtf8(fields[static_cast<std::size_t>(f)].value_or("")); };
    const auto count = wear::parseCount(fields[static_cast<std::size_t>(kShutterCountField)].value_or(""));
    if (!count) return std::nullopt;
    history::Reading r;
    r.model = trimmed(text(Field::Edit1));
    // Not the model's first word: a body over PTP names itself "X-T3" or "D5300".
    r.make = trimmed(sdkMake);
    if (r.make.empty()) {
        const std::string firstWord = r.model.substr(0, r.model.find(' '));
        if (!wear::makerNamed(firstWord).empty()) r.make = firstWord;
    }
    r.serial = trimmed(text(Field::Edit2));
    r.shutterCount = *count;
    r.source = history::Source::Camera;
    r.origin = origin;
    r.firmwareVersion = text(Field::Edit3);
    r.ownerName = text(Field::Edit5);
    r.artistName = text(Field::Edit6);
    r.copyright = text(Field::Edit7);
    return r;
}

#ifdef FRAMETICK_HAVE_PHOTO_READER
std::optional<history::Reading> photoRecord(const photo::PhotoReading& photo) {
    const auto count = photo.shutterCount ? photo.shutterCount : photo.mechanicalShutterCount;
    // An image counter is recorded as what it is, only where the photo tells no
    // shutter count.
    if (!count && !photo.imageCount) return std::nullopt;
    history::Reading r;
    r.make = trimmed(photo.make);
    r.model = trimmed(photo.model);
    r.serial = trimmed(photo.serialNumber);
    if (count) {
        r.shutterCount = *count;
        r.mechanicalShutterCount = photo.mechanicalShutterCount;
    } else {
        r.imageCount = photo.imageCount;
    }
    r.source = history::Source::Photo;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(photo.file, error);
    r.origin = error ? photo.file : absolute.lexically_normal().string();
    r.countSource = photo.countSource;
    r.recordedAt = photo.dateTaken.value_or("");
    r.firmwareVersion = photo.firmwareVersion;
    r.ownerName = photo.ownerName;
    r.artistName = photo.artistName;
    r.copyright = photo.copyright;
    return r;
}
#endif

}  // namespace frametick::ui
