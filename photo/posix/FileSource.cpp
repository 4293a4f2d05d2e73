// FileSource over a POSIX file descriptor: opened without blocking, checked to be a
// regular file by its handle (so a name swapped for a pipe after the folder walk is
// still refused), read with pread.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "photo/FileSource.h"

namespace frametick::photo {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

class PosixFileSource final : public FileSource {
public:
    PosixFileSource(std::string path, int fd, const struct stat& opened)
        : path_(std::move(path)), fd_(fd), size_(static_cast<std::uint64_t>(opened.st_size)), opened_(opened) {}

    std::uint64_t size() const override { return size_; }

    std::size_t readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) override {
        readhooks::beforeRead(path_, offset);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_.get(), buffer + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

    bool changedSinceOpen() override {
        struct stat now {};
        if (::fstat(fd_.get(), &now) != 0) return true;
        return now.st_size != opened_.st_size || now.st_mtim.tv_sec != opened_.st_mtim.tv_sec ||
               now.st_mtim.tv_nsec != opened_.st_mtim.tv_nsec;
    }

private:
    std::string path_;
    Descriptor fd_;
    std::uint64_t size_;
    struct stat opened_;
};

}  // namespace

OpenedFile openFileSource(const std::string& path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    // O_NOCTTY: a terminal device must not become the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {nullptr, OpenFailure::CannotOpen};
    Descriptor owner(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return {nullptr, OpenFailure::CannotOpen};
    if (!S_ISREG(info.st_mode)) return {nullptr, OpenFailure::NotRegular};
    // A regular file never blocks, but reads are plainer without the flag.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return {std::make_unique<PosixFileSource>(path, owner.release(), info), OpenFailure::None};
}

}  // namespace frametick::photo
