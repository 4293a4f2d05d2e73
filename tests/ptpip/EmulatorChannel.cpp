/*
 * Joins the initiator to an emulated body without a socket. send() hands bytes to the connection
 * and queues its replies as runs, and receive() takes them from the front, possibly in pieces.
 * Queued replies are delivered before a hang-up or broken connection is reported.
 */
#include "EmulatorChannel.h"

#include <algorithm>

namespace frametick::ptpip {

EmulatorChannel::EmulatorChannel(const EmulatedCamera& camera, std::uint32_t connectionNumber)
    : connection_(camera, connectionNumber) {}

ChannelStatus EmulatorChannel::send(std::span<const std::uint8_t> bytes, Deadline) {
    if (closed_ || connection_.broken() || connection_.hangUp()) return ChannelStatus::kClosed;
    auto reply = connection_.receive(bytes.data(), bytes.size());
    std::size_t zerosAt = 0;
    const std::uint64_t zeros = connection_.takeStreamedZeros(zerosAt);
    // Streamed zeros belong inside the reply at zerosAt, so it is split into three runs: with 50
    // reply bytes and zerosAt 20, they are 20 bytes, the zeros, then 30 bytes. The outer runs may
    // be empty.
    if (zeros > 0 && zerosAt <= reply.size()) {
        replies_.push_back({std::vector<std::uint8_t>(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(zerosAt))});
        replies_.push_back({{}, zeros});
        replies_.push_back({std::vector<std::uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(zerosAt), reply.end())});
    } else if (!reply.empty()) {
        replies_.push_back({std::move(reply)});
    }
    return ChannelStatus::kOk;
}

ChannelStatus EmulatorChannel::receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline) {
    received = 0;
    while (!replies_.empty()) {
        Run& run = replies_.front();
        const std::uint64_t left = run.zeros ? run.zeros - run.at : run.bytes.size() - run.at;
        // Used-up and empty runs are dropped here, so they are never taken for a reply.
        if (left == 0) {
            replies_.pop_front();
            continue;
        }
        // At most one run per call, so a caller may get fewer bytes than it asked for and has to
        // call again.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        if (run.zeros) std::fill_n(buffer.begin(), n, std::uint8_t{0});
        else std::copy_n(run.bytes.begin() + static_cast<std::ptrdiff_t>(run.at), n, buffer.begin());
        run.at += n;
        received = n;
        bytesReceived_ += n;
        return ChannelStatus::kOk;
    }
    if (connection_.hangUp() || connection_.broken()) {
        closed_ = true;
        return ChannelStatus::kClosed;
    }
    return ChannelStatus::kTimedOut;
}

}  // namespace frametick::ptpip
