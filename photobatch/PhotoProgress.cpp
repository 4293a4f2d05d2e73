#include "photobatch/PhotoProgress.h"

#include <cmath>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace frametick::app {
namespace {

// Often enough to look alive, seldom enough to cost nothing.
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

std::string grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

PhotoProgress::PhotoProgress(std::ostream& err, bool shown, std::size_t total, Clock clock)
    : err_(err), shown_(shown), total_(total),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      start_(clock_()) {}

std::string PhotoProgress::text(std::size_t done, std::size_t total, double seconds) {
    std::string line = "Read " + grouped(done) + " of " + grouped(total) + (total == 1 ? " file" : " files");
    if (seconds > 0 && done > 0)
        line += " (" + grouped(static_cast<std::size_t>(std::llround(static_cast<double>(done) / seconds))) +
                " files/s)";
    return line;
}

void PhotoProgress::update(std::size_t done) {
    if (!shown_) return;
    const auto now = clock_();
    if (done < total_ && drawnWidth_ > 0 && now - lastDrawn_ < kRedrawEvery) return;
    lastDrawn_ = now;
    const std::string line = text(done, total_, std::chrono::duration<double>(now - start_).count());
    // Spaces over what is left of a longer line before: no terminal escapes needed.
    err_ << '\r' << line << std::string(drawnWidth_ > line.size() ? drawnWidth_ - line.size() : 0, ' ') << '\r'
         << line << std::flush;
    drawnWidth_ = line.size();
}

void PhotoProgress::clear() {
    if (!shown_ || drawnWidth_ == 0) return;
    err_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
    drawnWidth_ = 0;
}

}  // namespace frametick::app
