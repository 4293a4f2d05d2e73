#pragma once
// The seam between the PTP reader, which speaks the camera's language, and whatever
// carries PTP operations to a body: Windows Portable Devices' MTP extension commands
// on Windows, PTP/IP in the tests. The carrier owns the PTP session (WPD's driver
// opens it), so the reader never sends OpenSession or CloseSession.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace frametick::ptp {

// PTP allows five parameters to an operation and to its response.
inline constexpr std::size_t kMaxOperationParams = 5;

inline constexpr std::uint16_t kResponseOk = 0x2001;

// What a body answered to one operation. A response other than OK is an answer, not
// a failure of the carrier.
struct OperationResult {
    std::uint16_t responseCode = 0;
    std::vector<std::uint32_t> responseParams;
    std::vector<std::uint8_t> data;  // the data phase from the body; empty without one
};

// Why an operation could not be carried.
enum class TransportFailure : std::uint8_t {
    kNone,
    kLost,     // the connection to the body is gone
    kBusy,     // the device stayed busy through every retry
    kTooMuch,  // the body announced or sent more than the caller's bound: nothing kept
    kUnknownLength,  // the data phase came without its length (WPD's 0xFFFFFFFF): not read
    kTooSlow,  // the reading's deadline passed
    kRefused,  // the driver refused the command itself (no PTP response came)
};

class PtpTransport {
public:
    virtual ~PtpTransport() = default;
    // Runs one operation, with a data phase from the body when `dataIn`, of which at
    // most `maxData` bytes are taken (a larger one fails with kTooMuch). nullopt when
    // the operation could not be carried: failure() and error() say why.
    virtual std::optional<OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                               bool dataIn, std::size_t maxData) = 0;
    virtual TransportFailure failure() const = 0;
    // A few words on the last failure, for a note; empty when there was none.
    virtual std::string error() const = 0;
    // Past this moment every operation fails with kTooSlow; the reading sets it.
    virtual void setDeadline(std::chrono::steady_clock::time_point /*deadline*/) {}
};

// A camera the platform lists, named before it is opened.
struct PtpDeviceEntry {
    std::string id;    // the platform's own name for it (WPD's device ID, "ptpip:HOST:PORT")
    std::string name;  // the friendly name, as --list-cameras shows it
    std::string manufacturer;
    std::string model;
};

// Why a device could not be opened, as far as the notes tell it apart.
enum class OpenFailure : std::uint8_t {
    kNone,
    kAccessDenied,  // another program holds it, or the user may not open it
    kBusy,
    kGone,          // unplugged between the listing and the open
    kTooSlow,       // the reading's deadline passed before the device answered
    kOther,
};

class PtpDeviceList {
public:
    virtual ~PtpDeviceList() = default;
    // The cameras present (phones and players left out); `error` is set when the
    // platform could not list at all.
    virtual std::vector<PtpDeviceEntry> cameras(std::string& error) = 0;
    // Opens one for operations; nullptr with `error` and `why` set when it cannot be.
    virtual std::unique_ptr<PtpTransport> open(const PtpDeviceEntry& entry, std::string& error,
                                               OpenFailure& why) = 0;
    // Past this moment the listing and the opening stop waiting for the platform: a
    // listing fails with `error` set, an opening with kTooSlow. The reading sets it.
    virtual void setDeadline(std::chrono::steady_clock::time_point /*deadline*/) {}
};

}  // namespace frametick::ptp
