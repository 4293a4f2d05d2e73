#pragma once
// One MTP extension command to a portable device and what came back, in plain C++:
// the COM values they travel in are built and read in WpdSender.cpp, so that what the
// transport makes of an answer (MtpTransport.cpp) is portable and tested everywhere.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "WpdResults.h"

namespace frametick::wpd {

// The commands' numbers in WPD's MTP extension category (WpdApi.h repeats them as
// the COM property keys' pids).
namespace mtp_command_id {
inline constexpr std::uint32_t kExecuteWithoutDataPhase = 12;
inline constexpr std::uint32_t kExecuteWithDataToRead = 13;
inline constexpr std::uint32_t kReadData = 15;
inline constexpr std::uint32_t kEndDataTransfer = 17;
}  // namespace mtp_command_id

struct MtpRequest {
    std::uint32_t command = 0;
    // The two execute commands: the PTP operation and its parameters.
    std::uint16_t operation = 0;
    std::vector<std::uint32_t> params;
    // Reading and ending a data phase: the driver's name for the transfer.
    std::wstring context;
    // Reading: how many bytes this chunk asks for.
    std::uint32_t bytesToRead = 0;
};

// Every value is optional: a driver may leave any out, and each is checked for.
struct MtpReply {
    Hresult sent = kSucceeded;                 // what SendCommand returned
    std::optional<Hresult> common;      // WPD_PROPERTY_COMMON_HRESULT in the results
    std::optional<std::uint32_t> responseCode;
    std::vector<std::uint32_t> responseParams;
    bool responseParamsMalformed = false;  // a parameter that is no VT_UI4, or more than PTP allows
    std::optional<std::wstring> context;
    std::optional<std::uint64_t> totalSize;
    std::optional<std::uint32_t> optimalBufferSize;
    std::optional<std::uint32_t> bytesRead;
    std::vector<std::uint8_t> data;
    // The results carried more data than the chunk asked for: none of it was copied.
    bool dataTooLong = false;
    // Still running at its cut-off, the command was cancelled: the device was too slow.
    bool cutOff = false;
};

// Sends one command to the open device. Never throws for a device's answer; COM's
// own failures come back in `sent`.
class MtpCommandSender {
public:
    virtual ~MtpCommandSender() = default;
    virtual MtpReply send(const MtpRequest& request) = 0;
    // Commands sent from now on are cancelled if still running at `at` (none: they run
    // as long as the driver lets them); such a reply says cutOff.
    virtual void setCutOff(std::optional<std::chrono::steady_clock::time_point> /*at*/) {}
};

}  // namespace frametick::wpd
