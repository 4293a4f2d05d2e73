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

std::string makePrivateFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0) {
        // A history in a read-only place may still be read.
        if (errno == EACCES || errno == EROFS) return {};
        return reason(errno);
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && (status.st_mode & 077) != 0) ::fchmod(fd, kFileMode);
    ::close(fd);
    return {};
}

}  // namespace frametick::history
