// The watchdog that cancels a device command still running at its cut-off: real
// threads, a command that blocks until it is cancelled (as a WPD call does until the
// driver answers or IPortableDevice::Cancel ends it).

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "camera/wpd/CommandWatchdog.h"

namespace frametick::wpd {
namespace {

using namespace std::chrono_literals;
using Clock = CommandWatchdog::Clock;

// A device whose command waits until cancelled `ignore + 1` times (a driver that
// misses the first cancels), or returns at once when `blocks` is false.
class Device {
public:
    void cancel() {
        const std::lock_guard guard(lock_);
        ++cancels_;
        woken_.notify_all();
    }
    void command(bool blocks, int ignore) {
        std::unique_lock guard(lock_);
        if (blocks) woken_.wait(guard, [&] { return cancels_ > ignore; });
        ++finished_;
    }
    int cancels() {
        const std::lock_guard guard(lock_);
        return cancels_;
    }
    int finished() {
        const std::lock_guard guard(lock_);
        return finished_;
    }

private:
    std::mutex lock_;
    std::condition_variable woken_;
    int cancels_ = 0;
    int finished_ = 0;
};

TEST(CommandWatchdog, CancelsOnlyACommandStillRunningAtItsCutOff) {
    struct Case {
        const char* name;
        bool blocks;
        int ignoredCancels;
        bool cut;
    };
    const Case cases[] = {
        {"QuickCommand", false, 0, false},
        {"StalledCommand", true, 0, true},
        {"DriverMissesTwoCancels", true, 2, true},
    };
    for (const auto& c : cases) {
        Device device;
        CommandWatchdog watchdog([&] { device.cancel(); }, 10ms);
        const bool cut = watchdog.run(Clock::now() + 50ms, [&] { device.command(c.blocks, c.ignoredCancels); });
        EXPECT_EQ(cut, c.cut) << c.name;
        EXPECT_EQ(device.finished(), 1) << c.name;
        if (c.cut) EXPECT_GT(device.cancels(), c.ignoredCancels) << c.name;
        else EXPECT_EQ(device.cancels(), 0) << c.name;
    }
}

TEST(CommandWatchdog, NoCutOffNoCancelAndACutCommandDoesNotCutTheNext) {
    Device device;
    CommandWatchdog watchdog([&] { device.cancel(); }, 10ms);
    EXPECT_FALSE(watchdog.run(std::nullopt, [&] { device.command(false, 0); }));
    EXPECT_TRUE(watchdog.run(Clock::now() + 20ms, [&] { device.command(true, 0); }));
    const int cancels = device.cancels();
    // The next command has a cut-off far ahead: it runs to its end, uncancelled.
    EXPECT_FALSE(watchdog.run(Clock::now() + 1h, [&] { device.command(false, 0); }));
    EXPECT_EQ(device.cancels(), cancels);
    EXPECT_EQ(device.finished(), 3);
}

}  // namespace
}  // namespace frametick::wpd
