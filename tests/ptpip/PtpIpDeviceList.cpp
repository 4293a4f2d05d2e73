/*
 * Opens an emulated camera for the PTP reader and keeps its session from the first handshake to
 * the last answer. PtpIpDeviceList finds the camera by its entry's id, has it connect, and hands
 * the channels to a PtpIpSession, whose start() must succeed before the reader gets it. From then
 * on run() passes operations to the initiator, and destroying the session ends it on the camera.
 * The list and its sessions share one CarrierLog, which may be null and is then not written.
 */
#include "PtpIpDeviceList.h"

#include <array>
#include <cstdio>

namespace frametick::ptpip {
namespace {

constexpr std::uint16_t kOpenSession = 0x1002;
constexpr std::uint16_t kCloseSession = 0x1003;
constexpr std::uint32_t kSessionId = 1;
// How long letting go of a camera may wait for its answer to CloseSession.
constexpr std::chrono::seconds kCloseWait{2};
// How long the handshake and OpenSession may take, before the reader sets its deadline.
constexpr std::chrono::seconds kOpenWait{10};

// The device the reader holds: the initiator over its own channels.
class PtpIpSession final : public ptp::PtpTransport {
public:
    // The initiator is built on the two channels themselves, so both pointers must be set.
    PtpIpSession(ChannelPair channels, std::shared_ptr<CarrierLog> log)
        : channels_(std::move(channels)), initiator_(*channels_.command, *channels_.event), log_(std::move(log)) {}
    // A session that never opened sends nothing here. The deadline is set anew because the
    // reader's own may already have passed, and run() would then send no CloseSession. The answer
    // is ignored: there is no one left to tell.
    ~PtpIpSession() override {
        if (!sessionOpen_) return;
        initiator_.setDeadline(std::chrono::steady_clock::now() + kCloseWait);
        initiator_.run(kCloseSession, {}, false, 0);
    }

    enum class Start { kOpen, kFailed, kRefused };
    Start start(std::string& error) {
        initiator_.setDeadline(std::chrono::steady_clock::now() + kOpenWait);
        if (!initiator_.connect(testIdentity())) {
            error = initiator_.error();
            return Start::kFailed;
        }
        const std::array<std::uint32_t, 1> session{kSessionId};
        const auto opened = initiator_.run(kOpenSession, session, false, 0);
        if (!opened) {
            error = initiator_.error();
            return Start::kFailed;
        }
        if (opened->responseCode != ptp::kResponseOk) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(opened->responseCode));
            error = std::string("the camera refused the session (it answered OpenSession with ") + code + ")";
            return Start::kRefused;
        }
        // Set only after an OK answer, so that the destructor sends no CloseSession for a session
        // the camera refused.
        sessionOpen_ = true;
        return Start::kOpen;
    }

    std::optional<ptp::OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                            bool dataIn, std::size_t maxData) override {
        // Nothing reaches the camera here, so the connection stays usable. refused_ makes
        // failure() and error() speak of this refusal, not of the initiator's last result, until
        // the next operation that is passed on.
        if (operation == kOpenSession || operation == kCloseSession) {
            refused_ = true;
            if (log_) ++log_->sessionOperationsRefused;
            return std::nullopt;
        }
        refused_ = false;
        return initiator_.run(operation, params, dataIn, maxData);
    }
    ptp::TransportFailure failure() const override {
        return refused_ ? ptp::TransportFailure::kRefused : initiator_.failure();
    }
    std::string error() const override {
        return refused_ ? "the carrier owns the session" : initiator_.error();
    }
    void setDeadline(std::chrono::steady_clock::time_point deadline) override { initiator_.setDeadline(deadline); }

private:
    // Declared before initiator_, which is built from the channels: members are made in this order
    // and destroyed in reverse, so the channels outlive it.
    ChannelPair channels_;
    PtpIpInitiator initiator_;
    std::shared_ptr<CarrierLog> log_;
    bool sessionOpen_ = false;
    bool refused_ = false;
};

}  // namespace

InitiatorIdentity testIdentity() {
    InitiatorIdentity identity;
    constexpr std::array<std::uint8_t, 16> kGuid{0x46, 0x72, 0x61, 0x6d, 0x65, 0x74, 0x69, 0x63,
                                                 0x6b, 0x54, 0x65, 0x73, 0x74, 0x48, 0x6f, 0x73};
    identity.guid = kGuid;
    identity.name = u"Frametick tests";
    return identity;
}

PtpIpDeviceList::PtpIpDeviceList(std::vector<PtpIpCamera> cameras, std::shared_ptr<CarrierLog> log)
    : cameras_(std::move(cameras)), log_(std::move(log)) {}

std::vector<ptp::PtpDeviceEntry> PtpIpDeviceList::cameras(std::string&) {
    std::vector<ptp::PtpDeviceEntry> out;
    for (const auto& camera : cameras_) out.push_back(camera.entry);
    return out;
}

std::unique_ptr<ptp::PtpTransport> PtpIpDeviceList::open(const ptp::PtpDeviceEntry& entry, std::string& error,
                                                         ptp::OpenFailure& why) {
    for (auto& camera : cameras_) {
        if (camera.entry.id != entry.id) continue;
        auto channels = camera.connect(error);
        if (!channels) {
            why = ptp::OpenFailure::kGone;
            return nullptr;
        }
        // The session owns the channels from here on, so a failed start lets go of both when it
        // returns.
        auto session = std::make_unique<PtpIpSession>(std::move(*channels), log_);
        if (const auto started = session->start(error); started != PtpIpSession::Start::kOpen) {
            // A body that refuses the session is held by another host, as a device
            // another program holds is refused on Windows.
            why = started == PtpIpSession::Start::kRefused ? ptp::OpenFailure::kAccessDenied : ptp::OpenFailure::kOther;
            return nullptr;
        }
        // Counts sessions that opened, not attempts.
        if (log_) ++log_->opened;
        return session;
    }
    error = "not listed";
    why = ptp::OpenFailure::kGone;
    return nullptr;
}

}  // namespace frametick::ptpip
