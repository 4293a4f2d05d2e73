#pragma once
// A PTP/IP connection to one responder over Winsock: the command and event channels,
// the initiator over them, and the responder's DeviceInfo. Each operation is bounded
// in time, so that a responder that stops answering never hangs the program.

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Knobs.h"
#include "PtpIpInitiator.h"
#include "camera/ptp/Datasets.h"

namespace frametick::wpd::testdouble {

inline constexpr auto kOperationTimeout = std::chrono::seconds(20);

class PtpIpLink {
public:
    // Connected and greeted, or nullptr with `error` set.
    static std::unique_ptr<PtpIpLink> connect(const Responder& responder, std::string& error);
    ~PtpIpLink();
    PtpIpLink(const PtpIpLink&) = delete;
    PtpIpLink& operator=(const PtpIpLink&) = delete;

    // One operation within kOperationTimeout (see PtpTransport::run); it ends early,
    // failing with kTooSlow, once `cancelled` is set. The link is then past use: a
    // reply may be half read.
    std::optional<ptp::OperationResult> run(std::uint16_t operation, const std::vector<std::uint32_t>& params,
                                            bool dataIn, std::size_t maxData,
                                            const std::atomic<bool>* cancelled = nullptr);
    ptp::TransportFailure failure() const;
    std::string error() const;

private:
    struct Sockets;
    explicit PtpIpLink(std::unique_ptr<Sockets> sockets);
    std::unique_ptr<Sockets> sockets_;
};

// GetDeviceInfo over a connection of its own, outside any session (as PTP allows).
std::optional<ptp::DeviceInfo> queryDeviceInfo(const Responder& responder, std::string& error);

}  // namespace frametick::wpd::testdouble
