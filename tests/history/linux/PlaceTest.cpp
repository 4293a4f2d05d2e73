// What lies at the history's path on Linux: a FIFO, a device or a folder is refused
// at once by writers and readers alike; a history in a folder its reader may not
// write to still reads, untouched, by a user who owns nothing there.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <functional>

#include "../OlderLayouts.h"
#include "../RawFile.h"
#include "../Readings.h"
#include "../TempFolder.h"
#include "history/HistoryStore.h"
#include "history/sqlite/Schema.h"

namespace frametick::history {
namespace {

using test::kLayoutOneTables;
using test::kLayoutTwoAdditions;
using test::RawFile;
using test::reading;
using test::TempFolder;

// A user and group that own nothing on the machine.
constexpr uid_t kStranger = 4242;
// Long enough for any open that does not wait on its path.
constexpr unsigned kHangSeconds = 20;

// Runs `body` in a child; a child still waiting after kHangSeconds is killed
// (SIGALRM), and its status says so: 100 + the signal.
int inChild(const std::function<int()>& body, uid_t user = 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(kHangSeconds);
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(90);
        // Nothing may leave the child but its status: an exception caught by the test
        // runner would run the rest of the tests in it.
        try {
            ::_exit(body());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "in the child: %s\n", e.what());
        } catch (...) {
        }
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The one message an open gave names the path and says what lies there.
int refused(const Opened& opened, const std::filesystem::path& path, const std::string& kind) {
    if (opened.store) return 1;
    if (opened.messages.size() != 1) return 2;
    if (opened.messages[0].find(path.string()) == std::string::npos) return 3;
    if (opened.messages[0].find(kind + ", not a regular file") == std::string::npos) return 4;
    return 0;
}

struct NotAFile {
    const char* name;
    const char* kind;
    // Makes it at `path`; false where this machine does not allow it.
    bool (*make)(const std::filesystem::path&);
};

const NotAFile kNotFiles[] = {
    {"fifo", "a FIFO", [](const std::filesystem::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
    {"folder", "a folder", [](const std::filesystem::path& p) { return std::filesystem::create_directory(p); }},
    // The null device's numbers: a device node needs CAP_MKNOD, which CI's root has.
    {"device", "a character device",
     [](const std::filesystem::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0; }},
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

class HistoryPlace : public ::testing::TestWithParam<NotAFile> {};

TEST_P(HistoryPlace, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAsItIs) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    if (!GetParam().make(path)) GTEST_SKIP() << "cannot make " << GetParam().kind << " here";
    const std::string kind = GetParam().kind;
    EXPECT_EQ(inChild([&] { return refused(HistoryStore::open(path), path, kind); }), 0);
    EXPECT_EQ(inChild([&] { return refused(HistoryStore::openForReading(path), path, kind); }), 0);
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_FALSE(S_ISREG(status.st_mode));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path(), path) << "made beside it";
}

INSTANTIATE_TEST_SUITE_P(Paths, HistoryPlace, ::testing::ValuesIn(kNotFiles),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(HistoryPlace, ALinkIsNotFollowed) {
    TempFolder folder;
    const auto target = folder / "elsewhere.sqlite";
    HistoryStore::open(target).store->record(reading("1", 1));
    const auto path = folder / "history.sqlite";
    std::filesystem::create_symlink(target, path);
    for (auto* open : {&HistoryStore::open, &HistoryStore::openForReading}) {
        const auto opened = open(path);
        EXPECT_FALSE(opened.store);
        ASSERT_EQ(opened.messages.size(), 1u);
        EXPECT_NE(opened.messages[0].find("symbolic link"), std::string::npos) << opened.messages[0];
    }
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

// A history in a folder its reader may not write to: read by a user who owns
// nothing there (root in CI gives the folder to such a user and becomes it), the
// file neither written nor given a journal.
struct ReadOnlyCase {
    const char* name;
    void (*make)(const std::filesystem::path&);
    std::size_t readings;
    const char* version;  // the file's layout, as found and as left; nullptr: this build's
};

const ReadOnlyCase kReadOnly[] = {
    {"current-layout", [](const std::filesystem::path& p) {
         auto store = HistoryStore::open(p).store;
         store->record(reading("6023532", 46490));
         store->record(reading("6023532", 47000));
     }, 2, nullptr},
    {"older-layout", [](const std::filesystem::path& p) {
         RawFile(p).exec(
             std::string("PRAGMA journal_mode = WAL;") + kLayoutOneTables +
             "INSERT INTO reading (make, model, serial, shutter_count, source, recorded_at, read_at)"
             " VALUES ('Canon', 'Canon EOS 7D', '0580123456', 48213, 'camera', '2025-06-01T09:00:00Z', '2025-06-01T09:00:00Z');"
             "PRAGMA application_id = 1179929416; PRAGMA user_version = 1;");
     }, 1, "1"},
    {"no-file-yet", [](const std::filesystem::path&) {}, 0, ""},
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class HistoryReadOnlyFolder : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(HistoryReadOnlyFolder, ReadsWithoutWritingAnything) {
    TempFolder folder;
    const auto inside = folder / "shared";
    std::filesystem::create_directories(inside);
    const auto path = inside / "history.sqlite";
    GetParam().make(path);
    const bool existed = std::filesystem::exists(path);
    const std::string before = existed ? RawFile(path).text("SELECT group_concat(shutter_count) FROM reading") : "";
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(folder.path().c_str(), kStranger, kStranger), 0);
        ASSERT_EQ(::chown(inside.c_str(), kStranger, kStranger), 0);
        if (existed) {
            ASSERT_EQ(::chown(path.c_str(), kStranger, kStranger), 0);
        }
    }
    ASSERT_EQ(::chmod(inside.c_str(), 0500), 0);
    const auto expected = GetParam().readings;
    const int code = inChild(
        [&] {
            if (::access(inside.c_str(), W_OK) == 0) return 10;  // this user could write after all
            auto opened = HistoryStore::openForReading(path);
            if (!opened.store || !opened.messages.empty()) return 11;
            if (opened.store->readings().size() != expected) return 12;
            // A writer in the same place is refused, with a message, as before.
            auto writer = HistoryStore::open(path);
            if (writer.store && writer.store->record(reading("1", 1)).empty()) return 13;
            return 0;
        },
        root ? kStranger : 0);
    EXPECT_EQ(code, 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(inside)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, existed ? std::vector<std::string>{"history.sqlite"} : std::vector<std::string>{});
    if (existed) {
        EXPECT_EQ(RawFile(path).text("SELECT group_concat(shutter_count) FROM reading"), before);
        const char* version = GetParam().version;
        EXPECT_EQ(RawFile(path).text("PRAGMA user_version"), version ? std::string(version) : std::to_string(kSchemaVersion));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HistoryReadOnlyFolder, ::testing::ValuesIn(kReadOnly), [](const auto& param) {
    std::string name = param.param.name;
    for (auto& c : name) if (c == '-') c = '_';
    return name;
});

// A damaged history in a folder its reader may not write to cannot be moved aside:
// --history shows what it still holds, and leaves it as it is.
TEST(HistoryReadOnlyFolder, ADamagedHistoryShowsWhatItStillHolds) {
    constexpr int kReadings = 150;
    TempFolder folder;
    const auto inside = folder / "shared";
    std::filesystem::create_directories(inside);
    const auto path = inside / "history.sqlite";
    {
        auto store = HistoryStore::open(path).store;
        for (int i = 0; i < kReadings; ++i) ASSERT_EQ(store->record(reading("6023532", 1000u + static_cast<unsigned>(i))), "");
    }
    {
        // The readings table's root page's type byte, flipped: SQLite reaches no row.
        const std::size_t root = std::stoul(RawFile(path).text("SELECT rootpage FROM sqlite_master WHERE name = 'reading'"));
        const std::size_t pageSize = std::stoul(RawFile(path).text("PRAGMA page_size"));
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(static_cast<std::streamoff>((root - 1) * pageSize));
        const char type = static_cast<char>(file.get());
        file.seekp(static_cast<std::streamoff>((root - 1) * pageSize));
        file.put(static_cast<char>(~type));
    }
    const auto bytes = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(inside.c_str(), kStranger, kStranger), 0);
        ASSERT_EQ(::chown(path.c_str(), kStranger, kStranger), 0);
    }
    ASSERT_EQ(::chmod(inside.c_str(), 0500), 0);
    const int code = inChild(
        [&] {
            auto opened = HistoryStore::openForReading(path);
            if (!opened.store) return 10;
            std::vector<Reading> shown;
            try {
                opened.store->readWhole([&] { shown = opened.store->readings(); });
            } catch (const sql::Error&) {
                return 11;
            }
            if (shown.size() != static_cast<std::size_t>(kReadings)) return 12;
            const auto messages = opened.store->takeMessages();
            if (messages.empty() || messages.back().find("the 150 readings that could still be read from it are shown") ==
                                        std::string::npos)
                return 13;
            return 0;
        },
        root ? kStranger : 0);
    EXPECT_EQ(code, 0);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(inside)) ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(bytes(), before);
}

}  // namespace
}  // namespace frametick::history
