// POSIX permissions: 0700 for a folder made here, 0600 for the history file.
#include "history/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frametick::history {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::string reason(int error) { return std::strerror(error); }

// Every open here: never following a link, never waiting on a FIFO's other end or a
// device, never taking a terminal as the process's own.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

std::string kindOf(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISDIR(mode)  ? "a folder"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "something else";
    return std::string("it is ") + kind + ", not a regular file";
}

}  // namespace

std::string makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return {};
    if (!folder.parent_path().empty() && folder.parent_path() != folder) {
        std::filesystem::create_directories(folder.parent_path(), error);
        if (error) return error.message();
    }
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) return reason(errno);
    return {};
}

std::string notARegularFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) {
        if (errno == ELOOP) return "it is a symbolic link, not a regular file";
        return errno == ENOENT || errno == EACCES ? std::string() : reason(errno);
    }
    struct stat status {};
    const int result = ::fstat(fd, &status);
    ::close(fd);
    if (result != 0) return reason(errno);
    return S_ISREG(status.st_mode) ? std::string() : kindOf(status.st_mode);
}

std::string makePrivateFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | kOpenFlags, kFileMode);
    if (fd < 0) {
        const int error = errno;
        // A FIFO without a reader (ENXIO), a folder (EISDIR), or any other refusal:
        // say what lies there when it is no file.
        if (auto kind = notARegularFile(file); !kind.empty()) return kind;
        // A history in a read-only place may still be read.
        if (error == EACCES || error == EROFS) return {};
        return reason(error);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return reason(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return kindOf(status.st_mode);
    }
    if ((status.st_mode & 077) != 0) ::fchmod(fd, kFileMode);
    ::close(fd);
    return {};
}

}  // namespace frametick::history
