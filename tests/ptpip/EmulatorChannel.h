#pragma once
// A byte channel to the emulated body in the same process: what the initiator sends
// goes through an EosConnection at once, and its replies wait to be received. Nothing
// runs in between, so a reply that is not there will never come: receive() then
// fails as timed out (or closed, once the body hung up) without waiting.

#include <cstdint>
#include <deque>
#include <vector>

#include "EmulatedCamera.h"
#include "EosConnection.h"
#include "PtpIpInitiator.h"

namespace frametick::ptpip {

class EmulatorChannel final : public ByteChannel {
public:
    EmulatorChannel(const EmulatedCamera& camera, std::uint32_t connectionNumber);

    ChannelStatus send(std::span<const std::uint8_t> bytes, Deadline deadline) override;
    ChannelStatus receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline deadline) override;

    std::uint64_t objectBytesSent() const { return connection_.objectBytesSent(); }
    // Bytes of replies taken so far.
    std::uint64_t bytesReceived() const { return bytesReceived_; }

private:
    // A run of reply bytes, or of zeros the body streams without holding them.
    struct Run {
        std::vector<std::uint8_t> bytes;
        std::uint64_t zeros = 0;
        std::size_t at = 0;  // taken so far
    };

    EosConnection connection_;
    std::deque<Run> replies_;
    bool closed_ = false;
    std::uint64_t bytesReceived_ = 0;
};

}  // namespace frametick::ptpip
