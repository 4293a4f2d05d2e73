#pragma once
// A call that must not outlast the reading but cannot be cancelled (WPD's Open, the
// manager's listing, a device's properties read before it is opened): run on a
// thread of its own, which the caller stops waiting for at the deadline. The thread
// owns all it touches: the call gets only copies, and what it makes is handed over
// when the caller still waits, or let go on the thread itself, inside its own
// apartment, when the caller has stopped waiting. A thread so left behind ends when
// the driver at last answers. Portable: the apartment is a type the caller names
// (ComInit on Windows), constructed first on the thread and destroyed last.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace frametick::wpd {

// Threads left behind on calls that have not answered yet, across the process; past
// this many a further call is not started but given up on at once, so that a driver
// that hangs every call costs a bounded number of threads in a window read for hours.
inline constexpr std::size_t kMaxLeftBehind = 8;

namespace detail {
inline std::atomic<std::size_t>& leftBehind() {
    static std::atomic<std::size_t> count{0};
    return count;
}
}  // namespace detail

inline std::size_t workersLeftBehind() { return detail::leftBehind().load(); }

// `call()`'s result when it came before `until` (without `until`, whenever it comes);
// nullopt when the caller stopped waiting, or when kMaxLeftBehind threads are still
// out, or when no thread could be started. Past `until` already, nothing is started.
template <typename Apartment, typename Call>
auto callBefore(std::optional<std::chrono::steady_clock::time_point> until, Call call)
    -> std::optional<decltype(call())> {
    using Result = decltype(call());
    struct Shared {
        std::mutex lock;
        std::condition_variable done;
        std::optional<Result> result;
        bool abandoned = false;
    };
    if (detail::leftBehind().load() >= kMaxLeftBehind) return std::nullopt;
    if (until && std::chrono::steady_clock::now() >= *until) return std::nullopt;
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, call = std::move(call)]() mutable {
            bool keptHere = false;
            {
                const Apartment apartment;  // first: let go of last
                Result result = call();
                std::unique_lock guard(shared->lock);
                keptHere = shared->abandoned;
                if (!keptHere) shared->result.emplace(std::move(result));
                guard.unlock();
                shared->done.notify_all();
            }  // an abandoned result is let go here, inside the apartment
            if (keptHere) --detail::leftBehind();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::unique_lock guard(shared->lock);
    const auto answered = [&] { return shared->result.has_value(); };
    if (until) {
        shared->done.wait_until(guard, *until, answered);
    } else {
        shared->done.wait(guard, answered);
    }
    if (!shared->result) {
        // Decided under the lock the thread takes to hand over: either it has handed
        // its result over or it lets go of it itself.
        shared->abandoned = true;
        ++detail::leftBehind();
        return std::nullopt;
    }
    return std::move(shared->result);
}

}  // namespace frametick::wpd
