#include "CardCount.h"

#include <algorithm>

#include "cardcount/MetadataSpan.h"
#include "cardcount/NewestPhoto.h"
#include "photo/PhotoReading.h"
#include "wear/ModelMatch.h"

namespace frametick::cardcount {
namespace {

// At most this many rounds of "read what the metadata says, look again".
constexpr int kMaxRounds = 8;

namespace note {
constexpr std::string_view kNoCard = "The camera shows no card: put one in, take one photo and read again.";
constexpr std::string_view kEmptyCard = "The camera's card holds no photo: take one photo and read again.";
constexpr std::string_view kFoldersLoop =
    "The folders on the camera's card loop, one inside another, so its photos cannot be found: no count.";
constexpr std::string_view kNoCountAnywhere =
    "This body tells its shutter count neither over USB nor in its photos.";
constexpr std::string_view kSerialUnchecked =
    "The photo records no serial number that can be set against the camera's, so it could not be checked that "
    "this body took it.";
constexpr std::string_view kCameraWithoutSerial =
    "The camera gives no serial number, so it could not be checked that this body took the photo.";
}  // namespace note

// A read that brings less than this, short of the range's end, is a thin answer; past
// kMaxThinAnswers of them in a row the camera is taken to be dripping the file.
constexpr std::size_t kThinAnswer = 4u << 10;
constexpr int kMaxThinAnswers = 16;

// Why a failed call gives no count, and where it happened.
std::string failureNote(CardFailure failure, const std::string& where, const std::string& error) {
    switch (failure) {
    case CardFailure::kTooSlow:
        return "The camera answered too slowly while " + where + ": no count.";
    case CardFailure::kTooMuch:
        return "The camera sent more than was asked for while " + where + ": its answer was refused, no count.";
    case CardFailure::kUnknownLength:
        return "The camera sent data without saying how long it is while " + where + ": it was not read, no count.";
    case CardFailure::kUnplugged:
        return "The camera was unplugged while " + where + ": no count. Plug it in again and read again.";
    case CardFailure::kNoAnswer:
    case CardFailure::kRefused:
        break;
    }
    return "The camera stopped answering while " + where + (error.empty() ? "" : " (" + error + ")") + ": no count.";
}

// A serial of nothing but zeros and spaces names no body.
bool namesNoBody(std::string_view serial) {
    return std::all_of(serial.begin(), serial.end(), [](char c) { return c == '0' || c == ' '; });
}

// The photo reader's notes for a sound photo of a model or maker that keeps no count;
// any other note says the photo itself is at fault (damaged, cut short).
bool keepsNoCount(const std::string& note) {
    return note.ends_with("holds no shutter count.") || note.starts_with("Frametick reads no shutter count from") ||
           note.ends_with("so it tells no shutter count.");
}

std::string shown(const std::string& name) { return "the newest photo on the camera's card, " + name; }

std::string bodyNamed(const photo::PhotoReading& r) {
    std::string body = r.model.empty() ? std::string("an unnamed body") : r.model;
    body += r.serialNumber.empty() ? std::string(", no serial number") : ", serial " + r.serialNumber;
    return body;
}

// Reads `range` into `file`, in pieces; false when the camera failed. A short answer
// is kept as far as it goes and ends the range.
bool readRange(CameraCard& card, const CardPhoto& photo, PartialFile& file, ByteRange range, std::uint64_t& bytesRead,
               std::string& note) {
    // The buffer grows to what is read; metadata said to lie past kMaxSpan is not.
    if (range.end() > kMaxSpan) return true;
    if (range.end() > file.bytes.size()) {
        // Within kMaxSpan: only the type narrows, where size_t is 32 bits.
        const auto end = static_cast<std::size_t>(range.end());
        file.bytes.resize(end, 0);
        file.have.resize(end, false);
    }
    int thinAnswers = 0;
    while (range.size > 0 && bytesRead < kMaxRead) {
        const std::size_t ask =
            static_cast<std::size_t>(std::min<std::uint64_t>({range.size, kReadPiece, kMaxRead - bytesRead}));
        const auto got = card.read(photo.folder, photo.name, range.offset, file.bytes.data() + range.offset, ask);
        if (!got) {
            note = failureNote(card.lastFailure(), photo.name + " was read off its card", card.lastError());
            return false;
        }
        if (*got > ask) {
            note = failureNote(CardFailure::kTooMuch, photo.name + " was read off its card", {});
            return false;
        }
        bytesRead += *got;
        std::fill(file.have.begin() + static_cast<std::ptrdiff_t>(range.offset),
                  file.have.begin() + static_cast<std::ptrdiff_t>(range.offset + *got), true);
        if (*got == 0) {
            // The file ends here, whatever its size said.
            file.fileSize = std::min(file.fileSize, range.offset);
            return true;
        }
        // Fewer bytes than asked: the rest is asked for again, but not for ever.
        thinAnswers = *got < ask && *got < kThinAnswer ? thinAnswers + 1 : 0;
        if (thinAnswers > kMaxThinAnswers) {
            note = "The camera sent " + photo.name + " a few bytes at a time: the reading gave up, no count.";
            return false;
        }
        range.offset += *got;
        range.size -= *got;
    }
    return true;
}

std::string otherBodyNote(const CardPhoto& photo, const photo::PhotoReading& reading) {
    return "The newest photo on the camera's card, " + photo.name + ", was taken by another body (" +
           bodyNamed(reading) + "): it gives no count for this one.";
}

bool sameMaker(const BodyTexts& camera, const BodyTexts& photo) {
    const auto maker = [](const BodyTexts& b) {
        const auto named = wear::makerNamed(b.make);
        return named.empty() ? wear::makerNamed(b.model) : named;
    };
    return !maker(camera).empty() && maker(camera) == maker(photo);
}

bool isMediaBoxFile(const PartialFile& file) {
    return file.bytes.size() >= 8 && file.bytes[4] == 'f' && file.bytes[5] == 't' && file.bytes[6] == 'y' &&
           file.bytes[7] == 'p';
}

}  // namespace

CardCount countFromCard(CameraCard& card, const BodyTexts& camera,
                        const std::function<void(std::string_view)>& stage) {
    CardCount result;
    auto& origin = result.origin;
    if (stage) stage("card");
    const auto search = findNewestPhoto(card);
    if (search.failure) {
        origin.note = failureNote(*search.failure, "its card was listed", search.error);
        return result;
    }
    if (!search.photo) {
        origin.note = search.foldersLoop ? note::kFoldersLoop : search.cardFound ? note::kEmptyCard : note::kNoCard;
        return result;
    }
    const CardPhoto& photo = *search.photo;
    origin.photoName = photo.name;
    if (stage) stage("photo");

    const std::uint64_t size = std::min(photo.info.size, kMaxPhotoSize);
    if (size == 0) {
        origin.note = "The camera gives the size of " + shown(photo.name) + " as 0 bytes: it cannot be read.";
        return result;
    }
    PartialFile file;
    file.fileSize = size;
    std::string failure;
    bool ok = readRange(card, photo, file, {0, std::min<std::uint64_t>(size, kFirstRead)}, result.bytesRead, failure);
    bool metadataPastTheEnd = false;
    for (int round = 0; ok && round < kMaxRounds; ++round) {
        const auto missing = metadataNeeds(file);
        metadataPastTheEnd = missing.pastTheEnd;
        if (missing.ranges.empty() || result.bytesRead >= kMaxRead) break;
        for (const auto& range : missing.ranges)
            if (ok && !file.holds(range)) ok = readRange(card, photo, file, range, result.bytesRead, failure);
    }
    if (!ok) {
        origin.note = failure;
        return result;
    }
    const bool endedEarly = file.fileSize < size;
    // libexiv2 checks a HEIF file's boxes against its length: the bytes not read stand in as zeros.
    if (isMediaBoxFile(file) && file.fileSize <= kMaxSpan && file.bytes.size() < file.fileSize) {
        const auto end = static_cast<std::size_t>(file.fileSize);  // within kMaxSpan
        file.bytes.resize(end, 0);
        file.have.resize(end, false);
    }
    // A file that ended early is decoded as far as it goes.
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(file.fileSize, file.bytes.size()));
    if (length == 0) {
        origin.note = "The camera gave no bytes of " + shown(photo.name) + ": no count.";
        return result;
    }
    const photo::PhotoReading reading = photo::readPhotoData(file.bytes.data(), length, photo.name);
    if (reading.dateTaken) origin.taken = *reading.dateTaken;

    const auto count = reading.shutterCount ? reading.shutterCount : reading.mechanicalShutterCount;
    const BodyTexts taker{reading.make, reading.model, reading.serialNumber};
    const Match match = reading.model.empty() ? Match::SerialUnknown : matchBody(camera, taker);
    const bool otherBody = match == Match::OtherModel || match == Match::OtherSerial;
    if (!count) {
        // The metadata runs past the size the camera gives: what this body's photos
        // hold cannot be told from a photo that is cut short.
        if (metadataPastTheEnd && !endedEarly) {
            origin.note = "The newest photo on the camera's card, " + photo.name + ", is cut short: its metadata runs "
                          "past the " + std::to_string(file.fileSize) +
                          " bytes the camera gives as its size, so it gives no count.";
            return result;
        }
        if (reading.model.empty() || (!otherBody && !keepsNoCount(reading.note)) || endedEarly)
            // A damaged or cut photo says nothing of what this body's photos hold.
            origin.note = "The newest photo on the camera's card, " + photo.name + ", gives no count" +
                          (endedEarly ? " (it ends before the size the camera gives it)" : "") + ": " +
                          reading.note;
        else if (!otherBody || sameMaker(camera, taker))
            // Where the maker's photos hold no count, no photo of this body would.
            origin.note = note::kNoCountAnywhere;
        else
            origin.note = otherBodyNote(photo, reading);
        return result;
    }
    if (otherBody) {
        origin.note = otherBodyNote(photo, reading);
        return result;
    }
    if (*count > UINT32_MAX) {
        origin.note = "The count in " + shown(photo.name) + " is past 32 bits: no camera counts that far.";
        return result;
    }
    result.count = count;
    if (reading.shutterCount && reading.mechanicalShutterCount) origin.mechanicalCount = reading.mechanicalShutterCount;
    origin.source = reading.countSource + " in " + photo.name + " on the camera's card";
    if (match == Match::SerialUnknown)
        origin.note = namesNoBody(camera.serial) ? note::kCameraWithoutSerial : note::kSerialUnchecked;
    return result;
}

}  // namespace frametick::cardcount
