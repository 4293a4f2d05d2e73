#pragma once
// The emulated body over USB: PTP's bulk containers in, bulk containers out, played by
// the same EosConnection that serves PTP/IP, so both transports answer alike. A bulk
// container is a 32-bit length (header included), a 16-bit type (command, data,
// response, event), the operation or response code and the transaction ID, then
// parameters or data, all little-endian.
//
// What the body's hostile modes become on a cable: a body that hangs up stops
// answering (the host's timeout ends the reading); one that drips sends its replies a
// packet at a time, far apart; a padded DeviceInfo streams its zeros. One of USB's own:
// a body whose bulk-in endpoint stalls, from a given operation on, and stays silent.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "EmulatedCamera.h"
#include "EosConnection.h"

namespace frametick::ptpip {

namespace usb_container {
inline constexpr std::uint16_t kCommand = 1;
inline constexpr std::uint16_t kData = 2;
inline constexpr std::uint16_t kResponse = 3;
inline constexpr std::uint16_t kEvent = 4;
inline constexpr std::uint32_t kHeaderSize = 12;
inline constexpr std::uint32_t kMaxParams = 5;
// A command or the host's data larger than this is garbage: nothing sent here is.
inline constexpr std::uint32_t kMaxReceived = 1u << 20;
}  // namespace usb_container

// One container to send on bulk-in, with zeros streamed into it at `zerosAt`.
struct UsbReply {
    std::vector<std::uint8_t> bytes;
    std::uint64_t zeros = 0;
    std::size_t zerosAt = 0;
    bool stall = false;  // instead: bulk-in halts
    std::uint64_t size() const { return bytes.size() + zeros; }
};

class UsbSession {
public:
    explicit UsbSession(const EmulatedCamera& camera, std::ostream* log = nullptr);

    // One bulk-out transfer (a container or part of one) in; the containers to send on
    // bulk-in, in order, out.
    std::vector<UsbReply> receive(const std::uint8_t* data, std::size_t size);

    bool broken() const { return broken_; }
    // The body has stopped answering, for good.
    bool silent() const { return silent_; }
    // Milliseconds between the packets of the replies; 0: they go out whole.
    std::uint32_t dripMs() const { return connection_->dripMs(); }
    std::uint64_t objectBytesSent() const { return connection_->objectBytesSent(); }

private:
    std::vector<UsbReply> run(std::uint16_t type, std::uint16_t code, std::uint32_t transaction,
                              const std::vector<std::uint8_t>& payload);
    std::vector<UsbReply> translate(const std::vector<std::uint8_t>& ptpip, std::uint16_t code);

    const EmulatedCamera& camera_;
    std::ostream* log_;
    std::uint32_t sessions_ = 0;  // OpenSession commands so far
    std::unique_ptr<EosConnection> connection_;
    std::vector<std::uint8_t> pending_;
    bool broken_ = false;
    bool silent_ = false;
    std::optional<std::uint16_t> dataOutCode_;  // a command waiting for the host's data
};

}  // namespace frametick::ptpip
