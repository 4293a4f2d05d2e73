#pragma once
// One opened body: its carrier, its DeviceInfo and what follows from it, and the
// operations the reader sends it, each answer's data bounded (ReaderLimits.h).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Datasets.h"
#include "PropertyValue.h"
#include "PtpTransport.h"

namespace frametick::ptp {

class PtpBody {
public:
    explicit PtpBody(std::unique_ptr<PtpTransport> transport);

    // GetDeviceInfo, decoded, its texts as the reader keeps them; false with error()
    // set when it could not be read.
    bool readDeviceInfo();
    const DeviceInfo& info() const { return info_; }
    std::uint32_t vendor() const { return vendor_; }
    bool reportsEosEvents() const { return eos_; }

    // An operation's data phase when the body answered OK; nullopt otherwise, and then
    // lastResponse() holds the body's answer (0 when the carrier failed: failure()).
    std::optional<std::vector<std::uint8_t>> data(std::uint16_t operation, std::span<const std::uint32_t> params,
                                                  std::size_t maxData);
    // An operation without a data phase; true when the body answered OK.
    bool command(std::uint16_t operation, std::span<const std::uint32_t> params);

    // A property's description; nullopt where the body refuses it or its answer cannot
    // be decoded (decodeError() then says why).
    std::optional<DevicePropDesc> propDesc(std::uint16_t code);

    // A Canon EOS body's reported values by property code, as the raw bytes after the
    // code, the last report of each kept: asked for once, after the remote and event
    // modes are set, then taken from here.
    const std::map<std::uint16_t, std::vector<std::uint8_t>>& eosValues();

    std::uint16_t lastResponse() const { return lastResponse_; }
    TransportFailure failure() const { return failure_; }
    std::string error() const { return error_; }
    const std::string& decodeError() const { return decodeError_; }
    // The carrier failed once: it is given up, and every later operation fails at once.
    bool gone() const { return gone_; }
    PtpTransport& transport() { return *transport_; }

private:
    std::optional<OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params, bool dataIn,
                                       std::size_t maxData);
    void readEosEvents();

    std::unique_ptr<PtpTransport> transport_;
    DeviceInfo info_;
    std::uint32_t vendor_ = 0;
    bool eos_ = false;
    std::optional<std::map<std::uint16_t, std::vector<std::uint8_t>>> eosValues_;
    std::uint16_t lastResponse_ = 0;
    TransportFailure failure_ = TransportFailure::kNone;
    std::string error_;
    std::string decodeError_;
    bool gone_ = false;
};

// A response code as a note gives it ("0x2005").
std::string responseText(std::uint16_t code);

}  // namespace frametick::ptp
