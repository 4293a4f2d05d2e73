#include "StderrCapture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace frametick::gphoto2 {
namespace {

// Enough for every line a failed open prints; the rest is not read.
constexpr std::size_t kMaxRead = 8192;

}  // namespace

StderrCapture::StderrCapture() {
    std::fflush(stderr);
    file_ = ::memfd_create("frametick-stderr", MFD_CLOEXEC);
    if (file_ < 0) return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(file_);
        saved_ = file_ = -1;
    }
}

StderrCapture::~StderrCapture() {
    restore();
    if (file_ >= 0) ::close(file_);
}

void StderrCapture::restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
}

std::vector<std::string> StderrCapture::finish(std::size_t maxLines, std::size_t maxLength) {
    restore();
    std::vector<std::string> lines;
    if (file_ < 0) return lines;
    std::string text(kMaxRead, '\0');
    const ssize_t n = ::pread(file_, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::size_t start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, std::min(end - start, maxLength)));
        start = end + 1;
    }
    return lines;
}

}  // namespace frametick::gphoto2
