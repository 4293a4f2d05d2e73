#pragma once
// A command to a device that must not outlast the reading: run on the caller's
// thread, while a watchdog thread waits for the cut-off and, if the command is still
// running then, asks the device to cancel it (again and again, as a driver may miss
// the first). Windows' WPD calls block until the driver answers; IPortableDevice::
// Cancel from another thread is what ends one early. Portable: the cancel itself is
// the caller's.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace frametick::wpd {

// How often a command still running past its cut-off is asked again to cancel.
inline constexpr std::chrono::milliseconds kCancelAgain{100};

class CommandWatchdog {
public:
    using Clock = std::chrono::steady_clock;

    explicit CommandWatchdog(std::function<void()> cancel, std::chrono::milliseconds again = kCancelAgain);
    ~CommandWatchdog();  // stops the watchdog thread and waits for it
    CommandWatchdog(const CommandWatchdog&) = delete;
    CommandWatchdog& operator=(const CommandWatchdog&) = delete;

    // Runs `command`; when it is still running at `until`, cancel is called until it
    // returns. True when cancel was called. Without `until`, the command runs as
    // long as it takes.
    bool run(std::optional<Clock::time_point> until, const std::function<void()>& command);

private:
    void watch();

    std::function<void()> cancel_;
    std::chrono::milliseconds again_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> armedUntil_;  // set while a command runs with a cut-off
    bool fired_ = false;
    bool stopping_ = false;
    std::thread thread_;  // started with the first command that has a cut-off
};

}  // namespace frametick::wpd
