// A call the reading stops waiting for at its deadline: real threads, a call that
// blocks until the test lets it answer (as WPD's Open does until the driver answers),
// and a result that records where it was let go of.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "camera/wpd/DeadlineWorker.h"

namespace frametick::wpd {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stands for COM's apartment: set on the worker while it lives.
thread_local bool inApartment = false;
struct Apartment {
    Apartment() { inApartment = true; }
    ~Apartment() { inApartment = false; }
};

// A door the call waits at until the test opens it; and where its result went.
struct Door {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool released = false;
    bool releasedInApartment = false;
    std::thread::id releasedOn;

    void letThrough() {
        const std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
    void waitOpen() {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return open; });
    }
    bool waitReleased(std::chrono::milliseconds bound) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, bound, [&] { return released; });
    }
};

// What the call makes (a device it opened): records where it is let go of.
class Made {
public:
    explicit Made(std::shared_ptr<Door> door) : door_(std::move(door)) {}
    Made(Made&& other) noexcept : door_(std::move(other.door_)) {}
    Made& operator=(Made&&) = delete;
    ~Made() {
        if (!door_) return;
        const std::lock_guard guard(door_->lock);
        door_->released = true;
        door_->releasedInApartment = inApartment;
        door_->releasedOn = std::this_thread::get_id();
        door_->changed.notify_all();
    }

private:
    std::shared_ptr<Door> door_;
};

auto callAt(std::shared_ptr<Door> door) {
    return [door] {
        door->waitOpen();
        return Made(door);
    };
}

// How long the test waits for a thread left behind to end once let through: far
// longer than it takes, so that only a thread that never ends fails it.
constexpr auto kEndBound = 10s;

// Each thread left behind counts itself back just after letting go of its result.
bool noneLeftBehind() {
    const auto bound = Clock::now() + kEndBound;
    while (workersLeftBehind() != 0 && Clock::now() < bound) std::this_thread::sleep_for(1ms);
    return workersLeftBehind() == 0;
}

TEST(DeadlineWorker, HandsOverAnAnswerInTimeAndLetsGoOfALateOneOnItsOwnThread) {
    const struct {
        const char* name;
        bool answersAtOnce;
        bool withDeadline;
        bool handedOver;
    } cases[] = {
        {"AnswersBeforeTheDeadline", true, true, true},
        {"NoDeadline", true, false, true},
        {"NeverAnswersBeforeTheDeadline", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto door = std::make_shared<Door>();
        if (c.answersAtOnce) door->letThrough();
        const auto until = c.withDeadline ? std::optional(Clock::now() + (c.answersAtOnce ? 10s : 50ms)) : std::nullopt;
        {
            auto result = callBefore<Apartment>(until, callAt(door));
            EXPECT_EQ(result.has_value(), c.handedOver);
            if (!c.handedOver) {
                EXPECT_GE(Clock::now(), *until);
                EXPECT_EQ(workersLeftBehind(), 1u);
                door->letThrough();
            }
        }
        ASSERT_TRUE(door->waitReleased(kEndBound));
        std::unique_lock guard(door->lock);
        // A result handed over is the caller's; one the caller stopped waiting for is
        // let go on the worker, inside its apartment.
        EXPECT_EQ(door->releasedOn == std::this_thread::get_id(), c.handedOver);
        EXPECT_EQ(door->releasedInApartment, !c.handedOver);
        guard.unlock();
        EXPECT_TRUE(noneLeftBehind());
    }
}

TEST(DeadlineWorker, StartsNoMoreThreadsWhileTooManyAreLeftBehind) {
    std::vector<std::shared_ptr<Door>> doors;
    for (std::size_t i = 0; i < kMaxLeftBehind; ++i) {
        doors.push_back(std::make_shared<Door>());
        EXPECT_FALSE(callBefore<Apartment>(Clock::now() + 20ms, callAt(doors.back())).has_value());
    }
    EXPECT_EQ(workersLeftBehind(), kMaxLeftBehind);
    bool called = false;
    const auto refused = callBefore<Apartment>(Clock::now() + 10s, [&called] {
        called = true;
        return 0;
    });
    EXPECT_FALSE(refused.has_value());
    EXPECT_FALSE(called);
    for (auto& door : doors) door->letThrough();
    for (auto& door : doors) EXPECT_TRUE(door->waitReleased(kEndBound));
    EXPECT_TRUE(noneLeftBehind());
    EXPECT_EQ(callBefore<Apartment>(Clock::now() + 10s, [] { return 7; }), std::optional(7));
}

// A reading whose deadline has gone starts no call it would not wait for.
TEST(DeadlineWorker, StartsNothingPastTheDeadline) {
    bool called = false;
    const auto late = callBefore<Apartment>(Clock::now() - 1ms, [&called] {
        called = true;
        return 0;
    });
    EXPECT_FALSE(late.has_value());
    EXPECT_FALSE(called);
    EXPECT_EQ(workersLeftBehind(), 0u);
}

}  // namespace
}  // namespace frametick::wpd
