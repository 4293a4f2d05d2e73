// Several processes on one history: two writers at once lose nothing, and a writer
// killed mid-write loses at most the reading it was writing.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "../KilledWriter.h"
#include "history/sqlite/SqliteStore.h"
#include "../Readings.h"
#include "../TempFolder.h"
#include "history/HistoryStore.h"

namespace frametick::history {
namespace {

using test::reading;

constexpr int kRounds = 20;
constexpr int kReadingsPerWriter = 50;
constexpr int kKills = 20;

// Writes readings `first` to `first + count - 1` of its own body, each on its own.
int writeReadings(const std::filesystem::path& path, const std::string& serial, int count) {
    auto opened = HistoryStore::open(path);
    if (!opened.store) return 1;
    for (int i = 1; i <= count; ++i)
        if (!opened.store->record(reading(serial, static_cast<std::uint64_t>(i))).empty()) return 2;
    return 0;
}

pid_t spawn(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    return pid;
}

int exitOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HistoryWriters, TwoAtOnceLoseNothing) {
    for (int round = 0; round < kRounds; ++round) {
        test::TempFolder folder;
        const auto path = folder / "history.sqlite";
        // Both start on a file that does not exist yet: the layout is made once.
        const pid_t a = spawn([&] { return writeReadings(path, "A", kReadingsPerWriter); });
        const pid_t b = spawn([&] { return writeReadings(path, "B", kReadingsPerWriter); });
        ASSERT_EQ(exitOf(a), 0) << "round " << round;
        ASSERT_EQ(exitOf(b), 0) << "round " << round;
        auto store = HistoryStore::open(path).store;
        ASSERT_TRUE(store);
        EXPECT_EQ(store->readingsOf("A").size(), static_cast<std::size_t>(kReadingsPerWriter)) << "round " << round;
        EXPECT_EQ(store->readingsOf("B").size(), static_cast<std::size_t>(kReadingsPerWriter)) << "round " << round;
    }
}

TEST(HistoryWriters, AKilledWriterLosesAtMostTheReadingItWasWriting) {
    for (int kill = 0; kill < kKills; ++kill) {
        test::TempFolder folder;
        const auto path = folder / "history.sqlite";
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The writer says each count once its record() has returned: that one is kept.
        const pid_t writer = spawn([&] {
            ::close(pipeEnds[0]);
            auto store = HistoryStore::open(path).store;
            if (!store) return 1;
            for (std::uint32_t i = 1;; ++i) {
                if (!store->record(reading(test::kKilledWriterSerial, i)).empty()) return 2;
                if (::write(pipeEnds[1], &i, sizeof i) != sizeof i) return 3;
            }
        });
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * kill));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        std::uint32_t confirmed = 0;
        for (std::uint32_t n; ::read(pipeEnds[0], &n, sizeof n) == sizeof n;) confirmed = n;
        ::close(pipeEnds[0]);

        test::expectAtMostTheLastReadingLost(path, confirmed, kill);
    }
}

// A desk keeping readings for an away server, killed at any moment: each reading it
// kept is marked to be sent, never kept and not marked (one transaction).
TEST(HistoryWriters, AKilledDeskLeavesNoReadingKeptButNotMarkedToSend) {
    for (int kill = 0; kill < kKills; ++kill) {
        test::TempFolder folder;
        const auto path = folder / "history.sqlite";
        const pid_t desk = spawn([&] {
            auto opened = SqliteStore::open(path);
            if (!opened.store) return 1;
            auto& file = static_cast<SqliteStore&>(*opened.store);
            for (std::uint32_t i = 1;; ++i)
                if (!file.keepToSend(reading(test::kKilledWriterSerial, i)).empty()) return 2;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * kill));
        ::kill(desk, SIGKILL);
        ::waitpid(desk, nullptr, 0);
        auto opened = SqliteStore::open(path);
        ASSERT_TRUE(opened.store) << "kill " << kill;
        auto& file = static_cast<SqliteStore&>(*opened.store);
        EXPECT_EQ(file.waitingCount(), file.readings().size()) << "kill " << kill;
    }
}

}  // namespace
}  // namespace frametick::history
