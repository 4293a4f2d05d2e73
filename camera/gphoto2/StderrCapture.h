#pragma once
// Keeps what the process writes to standard error off the terminal while it lives,
// and gives it back as lines. libgphoto2's PTP/IP transport prints some failures
// straight to standard error ("connect cmd: Connection refused") instead of through
// its log or its context, where a user without --trace should not see them.

#include <cstddef>
#include <string>
#include <vector>

namespace frametick::gphoto2 {

class StderrCapture {
public:
    // Redirects standard error into a memory file; does nothing when that fails.
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts standard error back and returns the non-empty lines written meanwhile,
    // at most `maxLines` of at most `maxLength` bytes each.
    std::vector<std::string> finish(std::size_t maxLines, std::size_t maxLength);

private:
    void restore();

    int saved_ = -1;  // the real standard error
    int file_ = -1;   // where it goes meanwhile
};

}  // namespace frametick::gphoto2
