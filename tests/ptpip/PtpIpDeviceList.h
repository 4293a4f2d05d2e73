#pragma once
// Cameras on PTP/IP as a PtpDeviceList, so that the PTP reader reads them as it reads
// WPD's devices: opening one connects both channels, makes the handshake and opens
// PTP's session, which the carrier owns (as WPD's driver does); letting it go closes
// the session. The reader must never send OpenSession or CloseSession itself: this
// carrier refuses them, and counts the refusals.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PtpIpInitiator.h"
#include "camera/ptp/PtpTransport.h"

namespace frametick::ptpip {

struct ChannelPair {
    std::unique_ptr<ByteChannel> command;
    std::unique_ptr<ByteChannel> event;
};

struct PtpIpCamera {
    ptp::PtpDeviceEntry entry;
    // The connections to it; nullopt with `error` set when there are none.
    std::function<std::optional<ChannelPair>(std::string& error)> connect;
};

// What the carrier saw, for the tests to check.
struct CarrierLog {
    int sessionOperationsRefused = 0;
    int opened = 0;
};

class PtpIpDeviceList final : public ptp::PtpDeviceList {
public:
    explicit PtpIpDeviceList(std::vector<PtpIpCamera> cameras, std::shared_ptr<CarrierLog> log = nullptr);

    std::vector<ptp::PtpDeviceEntry> cameras(std::string& error) override;
    std::unique_ptr<ptp::PtpTransport> open(const ptp::PtpDeviceEntry& entry, std::string& error,
                                            ptp::OpenFailure& why) override;

private:
    std::vector<PtpIpCamera> cameras_;
    std::shared_ptr<CarrierLog> log_;
};

// How the tests' initiator names itself.
InitiatorIdentity testIdentity();

}  // namespace frametick::ptpip
