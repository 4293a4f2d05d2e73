#pragma once
// The host's side of PTP/IP: the two-channel handshake and operations with their data
// phases, over byte channels the caller owns (POSIX or Winsock sockets, or an
// in-process responder), so that nothing here calls the OS. It is a PtpTransport, so
// the PTP reader runs over it as it runs over WPD. The responder's session is the
// caller's to open: a WPD carrier's driver owns it, the tests open it themselves.
//
// Every packet's length is checked against a bound before anything is kept; a data
// phase the responder announces larger than the caller's bound is refused before any
// room is made for it. After a refused or malformed answer the command channel is out
// of step with the responder, so every later operation fails as lost.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camera/ptp/PtpTransport.h"

namespace frametick::ptpip {

using Deadline = std::chrono::steady_clock::time_point;

enum class ChannelStatus : std::uint8_t {
    kOk,
    kClosed,    // the peer closed the connection
    kTimedOut,  // the deadline passed first
    kFailed,    // any other error of the carrier
};

// One connection to the responder, as bytes.
class ByteChannel {
public:
    virtual ~ByteChannel() = default;
    // Sends all of `bytes` before `deadline`, or fails.
    virtual ChannelStatus send(std::span<const std::uint8_t> bytes, Deadline deadline) = 0;
    // Waits until `deadline` for at least one byte and puts up to `buffer.size()` of
    // them there; `received` is their number (never 0 on kOk).
    virtual ChannelStatus receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline deadline) = 0;
};

// How the initiator names itself to the responder.
struct InitiatorIdentity {
    std::array<std::uint8_t, 16> guid{};
    std::u16string name;  // at most kMaxNameUnits UTF-16 units are sent
};

namespace initiator_limits {
// A responder's friendly name in InitCommandAck: longer is not a name.
inline constexpr std::size_t kMaxNameUnits = 256;
// Any packet but Data/EndData carries a few fields; this is ample for every one.
inline constexpr std::uint32_t kMaxControlPacket = 4096;
// A Data packet's payload is cut to this while it is read, so that a responder's
// packet length never sizes an allocation of its own.
inline constexpr std::size_t kReadChunk = 64 * 1024;
}  // namespace initiator_limits

class PtpIpInitiator : public ptp::PtpTransport {
public:
    // Neither channel is owned; both must outlive the initiator.
    PtpIpInitiator(ByteChannel& command, ByteChannel& event);

    // InitCommandRequest/Ack on the command channel, then InitEventRequest/Ack on the
    // event channel. false with failure()/error() set when the responder refused
    // (InitFail) or answered out of turn.
    bool connect(const InitiatorIdentity& identity);

    // What the responder said of itself in InitCommandAck.
    std::uint32_t connectionNumber() const { return connectionNumber_; }
    const std::array<std::uint8_t, 16>& responderGuid() const { return responderGuid_; }
    const std::string& responderName() const { return responderName_; }  // UTF-8

    // One operation. OpenSession carries transaction ID 0, as PTP asks, and the IDs
    // after it count from 1; every other operation carries the next ID, from 1.
    std::optional<ptp::OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                            bool dataIn, std::size_t maxData) override;
    // The same with a data phase from the host (SetDevicePropValue and the like).
    std::optional<ptp::OperationResult> runWithDataOut(std::uint16_t operation,
                                                       std::span<const std::uint32_t> params,
                                                       std::span<const std::uint8_t> data);

    ptp::TransportFailure failure() const override { return failure_; }
    std::string error() const override { return error_; }
    void setDeadline(Deadline deadline) override { deadline_ = deadline; }

    // The transaction ID the next operation will carry.
    std::uint32_t nextTransaction() const { return nextTransaction_; }

private:
    struct Packet {
        std::uint32_t type = 0;
        std::vector<std::uint8_t> payload;
    };
    std::optional<ptp::OperationResult> exchange(std::uint16_t operation, std::span<const std::uint32_t> params,
                                                 bool dataIn, std::size_t maxData,
                                                 std::optional<std::span<const std::uint8_t>> dataOut);
    bool sendPacket(ByteChannel& channel, std::uint32_t type, std::span<const std::uint8_t> payload);
    // Reads a packet header, then a control packet's payload (at most kMaxControlPacket).
    std::optional<Packet> receiveControl(ByteChannel& channel);
    bool receiveHeader(ByteChannel& channel, std::uint32_t& length, std::uint32_t& type);
    bool receiveExactly(ByteChannel& channel, std::span<std::uint8_t> into);
    bool fail(ptp::TransportFailure why, std::string what);
    bool channelFailed(ChannelStatus status, const char* during);

    ByteChannel& command_;
    ByteChannel& event_;
    Deadline deadline_ = Deadline::max();
    std::uint32_t connectionNumber_ = 0;
    std::array<std::uint8_t, 16> responderGuid_{};
    std::string responderName_;
    std::uint32_t nextTransaction_ = 1;
    bool connected_ = false;
    bool outOfStep_ = false;
    ptp::TransportFailure failure_ = ptp::TransportFailure::kNone;
    std::string error_;
};

}  // namespace frametick::ptpip
