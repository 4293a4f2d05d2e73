#pragma once
// The progress line of --photo over many files: "Read 1,280 of 5,000 files (412 files/s)"
// on standard error, redrawn in place, only where standard error is a terminal (a
// pipe or a file gets nothing of it), and wiped before anything else is printed and
// at the end, so it never stays among the reports.

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace frametick::app {

// Whether this process's standard error is a terminal.
bool standardErrorIsTerminal();

class PhotoProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Draws on `err` only when `shown`; `clock` is the steady clock unless a test gives its own.
    PhotoProgress(std::ostream& err, bool shown, std::size_t total, Clock clock = {});
    ~PhotoProgress() { clear(); }
    PhotoProgress(const PhotoProgress&) = delete;
    PhotoProgress& operator=(const PhotoProgress&) = delete;

    // `done` files of the total are read: the line is redrawn, at most a few times a second.
    void update(std::size_t done);
    // Wipes the line (before other output, and at the end).
    void clear();

    // The line's text for these figures.
    static std::string text(std::size_t done, std::size_t total, double seconds);

private:
    std::ostream& err_;
    bool shown_;
    std::size_t total_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    std::size_t drawnWidth_ = 0;
};

}  // namespace frametick::app
