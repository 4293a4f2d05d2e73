#include "CommandWatchdog.h"

namespace frametick::wpd {

CommandWatchdog::CommandWatchdog(std::function<void()> cancel, std::chrono::milliseconds again)
    : cancel_(std::move(cancel)), again_(again) {}

CommandWatchdog::~CommandWatchdog() {
    {
        const std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool CommandWatchdog::run(std::optional<Clock::time_point> until, const std::function<void()>& command) {
    if (!until) {
        command();
        return false;
    }
    {
        const std::lock_guard guard(lock_);
        if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
        armedUntil_ = until;
        fired_ = false;
    }
    changed_.notify_all();
    command();
    // Disarmed under the lock: a cancel under way ends before the next command starts.
    const std::lock_guard guard(lock_);
    armedUntil_.reset();
    return fired_;
}

void CommandWatchdog::watch() {
    std::unique_lock guard(lock_);
    while (!stopping_) {
        if (!armedUntil_) {
            changed_.wait(guard);
            continue;
        }
        const auto until = *armedUntil_;
        if (Clock::now() < until) {
            changed_.wait_until(guard, until);
            continue;
        }
        // Called with the lock held, so that it never reaches a command after this one.
        cancel_();
        fired_ = true;
        changed_.wait_for(guard, again_);
    }
}

}  // namespace frametick::wpd
