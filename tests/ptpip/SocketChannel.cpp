#include "SocketChannel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace frametick::ptpip {
namespace {

// A poll wait is cut into slices of this, so a far deadline fits poll's int.
constexpr std::chrono::milliseconds kMaxSlice{1000};

}  // namespace

std::unique_ptr<SocketChannel> SocketChannel::connectLoopback(std::uint16_t port, std::string& error) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return std::unique_ptr<SocketChannel>(new SocketChannel(fd));
}

SocketChannel::~SocketChannel() { ::close(fd_); }

ChannelStatus SocketChannel::wait(short events, Deadline deadline) const {
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return ChannelStatus::kTimedOut;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        pollfd p{fd_, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min(left, kMaxSlice).count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return ChannelStatus::kFailed;
        if (r > 0) return ChannelStatus::kOk;
    }
}

ChannelStatus SocketChannel::send(std::span<const std::uint8_t> bytes, Deadline deadline) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (const auto ready = wait(POLLOUT, deadline); ready != ChannelStatus::kOk) return ready;
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return errno == EPIPE || errno == ECONNRESET ? ChannelStatus::kClosed : ChannelStatus::kFailed;
        sent += static_cast<std::size_t>(n);
    }
    return ChannelStatus::kOk;
}

ChannelStatus SocketChannel::receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline deadline) {
    received = 0;
    for (;;) {
        if (const auto ready = wait(POLLIN, deadline); ready != ChannelStatus::kOk) return ready;
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return errno == ECONNRESET ? ChannelStatus::kClosed : ChannelStatus::kFailed;
        if (n == 0) return ChannelStatus::kClosed;
        received = static_cast<std::size_t>(n);
        return ChannelStatus::kOk;
    }
}

}  // namespace frametick::ptpip
