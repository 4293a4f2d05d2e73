// The history's file permissions on Linux: owner-only files and folders, and what a
// read-only folder, a read-only file and a full disk do to a write.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "../RawFile.h"
#include "../Readings.h"
#include "../TempFolder.h"
#include "history/HistoryStore.h"

namespace frametick::history {
namespace {

using test::RawFile;
using test::reading;
using test::TempFolder;

TEST(HistoryPermissions, ANewFileAndItsFolderAreTheOwnersOnly) {
    TempFolder folder;
    const auto path = folder / "new/deeper/history.sqlite";
    ASSERT_TRUE(HistoryStore::open(path).store);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(HistoryPermissions, AnExistingFileOpenToOthersIsMadeOwnerOnly) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    HistoryStore::open(path);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(HistoryStore::open(path).store);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
// In a child process: root would write anywhere, so the child gives up the
// capabilities that let it pass over permissions, as an ordinary user has none.
void dropPermissionOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ::syscall(SYS_capset, &header, data);
}

template <typename Body>
int inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        dropPermissionOverride();
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(HistoryRefused, AReadOnlyFolderGivesAMessage) {
    TempFolder folder;
    const auto inside = folder / "locked";
    std::filesystem::create_directories(inside);
    ::chmod(inside.c_str(), 0500);
    const int code = inChild([&] {
        auto opened = HistoryStore::open(inside / "history.sqlite");
        if (opened.store) return 1;
        if (opened.messages.size() != 1) return 2;
        if (opened.messages[0].find(inside.string()) == std::string::npos) return 3;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(HistoryRefused, AHistoryFileMadeReadOnlyGivesAMessageWhenWritten) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    HistoryStore::open(path);
    ::chmod(path.c_str(), 0400);
    const int code = inChild([&] {
        auto opened = HistoryStore::open(path);
        if (opened.store) return opened.store->record(reading("1", 5)).empty() ? 1 : 0;
        return opened.messages.empty() ? 2 : 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(HistoryRefused, AFullDiskGivesAMessageAndKeepsWhatWasWritten) {
    TempFolder folder;
    const auto path = folder / "history.sqlite";
    HistoryStore::open(path).store->record(reading("1", 1));
    const int code = inChild([&] {
        // The disk fills up: no file may grow past 64 KiB.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto store = HistoryStore::open(path).store;
        if (!store) return 1;
        std::string error;
        for (int i = 2; i < 100'000 && error.empty(); ++i) {
            auto r = reading("1", static_cast<std::uint64_t>(i));
            r.ownerName = std::string(500, 'x');
            error = store->record(r);
        }
        return error.find("not recorded") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    auto store = HistoryStore::open(path).store;
    ASSERT_TRUE(store);
    EXPECT_GE(store->readings().size(), 1u);
    EXPECT_EQ(RawFile(path).text("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace frametick::history
