#include "PhotoCommand.h"

#include <exception>
#include <ostream>
#include <utility>

#include "PhotoFiles.h"
#include "PhotoReport.h"
#include "photo/PhotoReading.h"

namespace frametick::app {
namespace {

constexpr std::string_view kPhoto = "--photo";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kProgram = "frametick-cli";

enum Exit : int { kCountRead = 0, kNoCount = 1, kBadPath = 2 };

photo::PhotoReading withNote(const std::string& path, std::string note) {
    photo::PhotoReading reading;
    reading.file = path;
    reading.note = std::move(note);
    return reading;
}

photo::PhotoReading readOne(const PhotoFile& file) {
    if (!file.regular)
        return withNote(file.path, "This is not a regular file (a device, a pipe or a socket), so it was not opened.");
    // The reader reports a bad file in its note; anything else thrown (memory
    // exhausted) still ends only this file's reading, not the run.
    try {
        return photo::readPhoto(file.path);
    } catch (const std::exception& e) {
        return withNote(file.path, std::string("The file could not be read: ") + e.what() + ".");
    }
}

}  // namespace

bool takePhotoArgument(std::string_view arg, PhotoOptions& options) {
    if (options.endOfOptions || !arg.starts_with('-')) {
        options.paths.emplace_back(arg);
        return true;
    }
    if (arg == kEndOfOptions) {
        options.endOfOptions = true;
        return true;
    }
    if (arg == kPhoto) {
        options.requested = true;
        return true;
    }
    if (arg.starts_with(kPhoto) && arg[kPhoto.size()] == '=') {
        options.requested = true;
        options.paths.emplace_back(arg.substr(kPhoto.size() + 1));
        return true;
    }
    return false;
}

int runPhotoCommand(const PhotoOptions& options, bool json, std::ostream& out, std::ostream& err) {
    const PhotoFiles list = listPhotoFiles(options.paths);
    if (!list.missing.empty()) {
        for (const auto& path : list.missing) err << kProgram << ": " << printable(path) << ": no such file or folder\n";
        return kBadPath;
    }
    for (const auto& sentence : list.skipped) err << kProgram << ": " << printable(sentence) << '\n';
    if (list.files.empty()) err << kProgram << ": no files to read\n";

    BodySummary summary;
    bool anyCount = false;
    for (const auto& file : list.files) {
        const photo::PhotoReading reading = readOne(file);
        anyCount = anyCount || shownCount(reading).has_value();
        if (json) {
            out << jsonLine(photoJson(reading));
        } else {
            out << plainPhotoReport(reading) << '\n';
            summary.add(reading);
        }
    }
    if (!json && !summary.empty()) out << "Bodies\n" << summary.plain();
    out.flush();
    return anyCount ? kCountRead : kNoCount;
}

std::string_view photoOptionsHelp() {
    return "  --photo PATH...        read the shutter count from photos instead of a camera: each PATH\n"
           "                         is a photo or a folder, read with its subfolders in sorted order\n"
           "                         (Nikon, Pentax, Sony and Canon bodies)\n";
}

}  // namespace frametick::app
