#include "PhotoCommand.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "PhotoFiles.h"
#include "PhotoProgress.h"
#include "report/PhotoReport.h"
#include "photo/PhotoReading.h"

namespace frametick::app {
namespace {

constexpr std::string_view kProgram = "frametick-cli";

enum Exit : int { kCountRead = 0, kNoCount = 1, kBadPath = 2 };

// Photos are read a batch at a time on every core, then printed in order: the batch
// bounds what is held before it is printed.
constexpr std::size_t kBatch = 64;
constexpr unsigned kMaxReaders = 8;

photo::PhotoReading withNote(const std::string& path, std::string note) {
    photo::PhotoReading reading;
    reading.file = path;
    reading.note = std::move(note);
    return reading;
}

photo::PhotoReading readOne(const PhotoFile& file) {
    if (!file.note.empty()) return withNote(file.path, file.note);
    if (!file.regular) return withNote(file.path, photo::kNotRegularFile);
    // The reader reports a bad file in its note; anything else thrown (memory
    // exhausted) still ends only this file's reading, not the run.
    try {
        return photo::readPhoto(file.path);
    } catch (const std::exception& e) {
        return withNote(file.path, std::string("The file could not be read: ") + e.what() + ".");
    }
}

unsigned readerCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxReaders);
}

// Reads files[begin, end) into readings[0, end - begin), on up to `readers` threads.
void readBatch(const std::vector<PhotoFile>& files, std::size_t begin, std::size_t end, unsigned readers,
               std::vector<photo::PhotoReading>& readings) {
    readings.assign(end - begin, {});
    std::atomic<std::size_t> next{begin};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < end;) readings[i - begin] = readOne(files[i]);
    };
    std::vector<std::jthread> helpers;
    const std::size_t extra = std::min<std::size_t>(readers, end - begin) - 1;
    for (std::size_t t = 0; t < extra; ++t) helpers.emplace_back(work);
    work();
}

}  // namespace

int runPhotoCommand(const PhotoOptions& options, bool json, std::ostream& out, std::ostream& err,
                    const PhotoObserver& onReading) {
    const PhotoFiles list = listPhotoFiles(options.paths);
    if (!list.missing.empty()) {
        for (const auto& path : list.missing) err << kProgram << ": " << printable(path) << ": no such file or folder\n";
        return kBadPath;
    }
    for (const auto& sentence : list.skipped) err << kProgram << ": " << printable(sentence) << '\n';
    if (list.files.empty()) err << kProgram << ": no files to read\n";

    BodySummary summary;
    bool anyCount = false;
    const unsigned readers = readerCount();
    std::vector<photo::PhotoReading> batch;
    // Only the process's own standard error can be the terminal the line is for.
    PhotoProgress progress(err, &err == &std::cerr && standardErrorIsTerminal(), list.files.size());
    for (std::size_t begin = 0; begin < list.files.size(); begin += kBatch) {
        const std::size_t end = std::min(begin + kBatch, list.files.size());
        readBatch(list.files, begin, end, readers, batch);
        progress.clear();
        for (const auto& reading : batch) {
            anyCount = anyCount || shownCount(reading).has_value();
            if (json) {
                out << jsonLine(photoJson(reading));
            } else {
                out << plainPhotoReport(reading) << '\n';
                summary.add(reading);
            }
            if (onReading) onReading(reading);
        }
        out.flush();
        progress.update(end);
    }
    progress.clear();
    if (!json && !summary.empty()) out << "Bodies\n" << summary.plain();
    out.flush();
    return anyCount ? kCountRead : kNoCount;
}

}  // namespace frametick::app
