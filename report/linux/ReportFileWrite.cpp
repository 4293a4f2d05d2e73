// The report's file on Linux: open(2) with O_EXCL|O_NOFOLLOW for the temporary, so
// that nothing planted at its name is written through or waited on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "report/ReportFile.h"

namespace frametick::app {
namespace {

std::string reason(int error) { return std::generic_category().message(error); }

// Closes the temporary, and removes it unless it was renamed into place.
class Temporary {
public:
    Temporary(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    // Whether every byte reached the disk.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void keep() { kept_ = true; }

private:
    std::filesystem::path path_;
    int fd_;
    bool kept_ = false;
};

bool writeAll(int fd, std::string_view text, int& error) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::string writeReportFile(const std::filesystem::path& path, std::string_view page, const TemporaryNamer& namer) {
    // Followed: a link to a device is refused as the device is. A link to a file is
    // replaced by the page, never written through.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return "is not a regular file (a device, a pipe or a folder): it is left as it is";

    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    int fd = -1;
    std::filesystem::path temporary;
    for (int tries = 0; fd < 0 && tries < kTemporaryTries; ++tries) {
        temporary = folder / namer();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return "cannot be created (" + reason(errno) + ")";
    }
    if (fd < 0) return "cannot be created (no free name for its temporary in " + folder.string() + ")";
    Temporary file(temporary, fd);

    int error = 0;
    if (!writeAll(file.fd(), page, error) || ::fsync(file.fd()) != 0 || !file.close())
        return "could not be written whole (" + reason(error ? error : errno) + ")";
    if (::rename(file.path().c_str(), path.c_str()) != 0) return "cannot be created (" + reason(errno) + ")";
    file.keep();
    return "";
}

}  // namespace frametick::app
