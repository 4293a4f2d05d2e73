#pragma once
// A byte channel over a TCP connection to 127.0.0.1 (POSIX sockets), for reading the
// emulator as a separate process, as a camera on the network is read.

#include <cstdint>
#include <memory>
#include <string>

#include "PtpIpInitiator.h"

namespace frametick::ptpip {

class SocketChannel final : public ByteChannel {
public:
    // nullptr with `error` set when nothing listens there.
    static std::unique_ptr<SocketChannel> connectLoopback(std::uint16_t port, std::string& error);
    ~SocketChannel() override;
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    ChannelStatus send(std::span<const std::uint8_t> bytes, Deadline deadline) override;
    ChannelStatus receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline deadline) override;

private:
    explicit SocketChannel(int fd) : fd_(fd) {}
    // Waits for the socket to be ready for `events` until `deadline`.
    ChannelStatus wait(short events, Deadline deadline) const;
    int fd_;
};

}  // namespace frametick::ptpip
