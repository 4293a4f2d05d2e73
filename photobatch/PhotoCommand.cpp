#include "photobatch/PhotoCommand.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "photobatch/PhotoFiles.h"
#include "photobatch/PhotoProgress.h"
#include "photobatch/UsableCpus.h"
#include "report/PhotoReport.h"
#include "photo/PhotoReading.h"

namespace frametick::app {
namespace {

constexpr std::string_view kProgram = "frametick-cli";

enum Exit : int { kCountRead = 0, kNoCount = 1, kBadPath = 2 };

// Photos are read on the CPUs the process may use and printed in order. The readers
// run ahead of the printing by at most kAhead readings, which bounds what is held
// before it is printed, without waiting for one another: a slow file holds up the
// printing, not the reading of the files after it. Output is flushed every kFlushEvery.
constexpr std::size_t kAhead = 64;
constexpr std::size_t kFlushEvery = 64;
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

unsigned readerCount() { return std::clamp(usableCpus(), 1u, kMaxReaders); }

// The readings of files, made by a pool of readers and taken in the files' order.
class OrderedReadings {
public:
    OrderedReadings(const std::vector<PhotoFile>& files, unsigned readers) : files_(files), slots_(kAhead) {
        const std::size_t count = std::min<std::size_t>(readers, files.size());
        for (std::size_t t = 0; t < count; ++t) readers_.emplace_back([this] { read(); });
    }
    OrderedReadings(const OrderedReadings&) = delete;
    OrderedReadings& operator=(const OrderedReadings&) = delete;
    // A caller that stops early (an observer that threw) lets the readers go.
    ~OrderedReadings() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
    }

    // The next file's reading, waiting for it; call once per file. `beforeWait` runs
    // before a wait, so what is already printed is not held back by a slow file.
    template <typename BeforeWait>
    photo::PhotoReading next(BeforeWait&& beforeWait) {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[taken_ % kAhead];
        if (!slot.ready) {
            lock.unlock();
            beforeWait();
            lock.lock();
            ready_.wait(lock, [&] { return slot.ready; });
        }
        photo::PhotoReading reading = std::move(slot.reading);
        slot = {};
        ++taken_;
        lock.unlock();
        room_.notify_all();
        return reading;
    }

private:
    struct Slot {
        photo::PhotoReading reading;
        bool ready = false;
    };

    void read() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stopping_ || claimed_ >= files_.size() || claimed_ < taken_ + kAhead; });
                if (stopping_ || claimed_ >= files_.size()) return;
                i = claimed_++;
            }
            photo::PhotoReading reading = readOne(files_[i]);
            {
                std::lock_guard lock(mutex_);
                slots_[i % kAhead] = {std::move(reading), true};
            }
            ready_.notify_one();
        }
    }

    const std::vector<PhotoFile>& files_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a slot was filled
    std::condition_variable room_;   // a slot was emptied, or stopping_
    std::size_t claimed_ = 0;        // files given to a reader
    std::size_t taken_ = 0;          // readings handed to the caller
    bool stopping_ = false;
    std::vector<std::jthread> readers_;  // last: joined before the rest goes
};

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
    // Only the process's own standard error can be the terminal the line is for.
    PhotoProgress progress(err, &err == &std::cerr && standardErrorIsTerminal(), list.files.size());
    OrderedReadings readings(list.files, readerCount());
    const auto flush = [&](std::size_t done) {
        out.flush();
        progress.update(done);
    };
    for (std::size_t done = 0; done < list.files.size();) {
        const photo::PhotoReading reading = readings.next([&] { flush(done); });
        progress.clear();  // costs nothing unless the line is drawn
        anyCount = anyCount || shownCount(reading).has_value();
        if (json) {
            out << jsonLine(photoJson(reading));
        } else {
            out << plainPhotoReport(reading) << '\n';
            summary.add(reading);
        }
        if (onReading) onReading(reading);
        if (++done % kFlushEvery == 0 || done == list.files.size()) flush(done);
    }
    progress.clear();
    if (!json && !summary.empty()) out << "Bodies\n" << summary.plain();
    out.flush();
    return anyCount ? kCountRead : kNoCount;
}

}  // namespace frametick::app
