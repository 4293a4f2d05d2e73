#pragma once
// PTP operations carried by WPD's MTP extension commands: an operation without data
// in one command; one with data from the body in three steps (execute, read in
// chunks, end), where the end is always sent once the driver named a transfer, so
// that it frees it also after a failure. The COM values live behind MtpCommandSender;
// this part is portable and tested over a scripted sender.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "MtpCommands.h"
#include "camera/ptp/PtpTransport.h"

namespace frametick::wpd {

// A busy device is asked this many times in all, with this wait between.
inline constexpr int kBusyTries = 5;
inline constexpr std::chrono::milliseconds kBusyWait{200};
// The end of a transfer is sent past the deadline too, so that the driver frees it,
// but is cut off this long after the deadline (or after it is sent, when later).
inline constexpr std::chrono::milliseconds kEndGrace{1000};

struct MtpClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
    std::function<void(std::chrono::milliseconds)> sleep;  // empty: std::this_thread::sleep_for
};

class MtpTransport final : public ptp::PtpTransport {
public:
    explicit MtpTransport(std::unique_ptr<MtpCommandSender> sender, MtpClock clock = {});

    std::optional<ptp::OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                            bool dataIn, std::size_t maxData) override;
    ptp::TransportFailure failure() const override { return failure_; }
    std::string error() const override { return error_; }
    void setDeadline(std::chrono::steady_clock::time_point deadline) override { deadline_ = deadline; }

private:
    // One command, asked again while the device is busy; nullopt (failure set) when
    // it could not be carried. `exempt`: sent even past the deadline (the end of a
    // transfer, which frees the driver's context).
    std::optional<MtpReply> send(const MtpRequest& request, bool exempt = false);
    std::optional<ptp::OperationResult> readPhase(const MtpRequest& execute, std::size_t maxData);
    void fail(ptp::TransportFailure why, std::string words);
    bool pastDeadline() const;
    void wait(std::chrono::milliseconds pause);

    std::unique_ptr<MtpCommandSender> sender_;
    MtpClock clock_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    ptp::TransportFailure failure_ = ptp::TransportFailure::kNone;
    std::string error_;
    bool lost_ = false;
};

}  // namespace frametick::wpd
