#include "PtpIpLink.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <utility>

#include "camera/ptp/PtpCodes.h"

namespace frametick::wpd::testdouble {
namespace {

using ptpip::ChannelStatus;
using ptpip::Deadline;

// WSAStartup and WSACleanup, paired.
class WinsockSession {
public:
    WinsockSession() {
        WSADATA data;
        ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession() {
        if (ok_) WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// A cancel is seen within this.
constexpr long long kCancelCheckMs = 50;

// select()'s wait until `deadline`; false when it has passed or `cancelled` is set.
bool waitFor(SOCKET s, bool writing, Deadline deadline, const std::atomic<bool>* cancelled) {
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (cancelled && cancelled->load())) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        const auto ms = std::min<long long>(left, kCancelCheckMs);
        timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        const int ready = select(0, writing ? nullptr : &set, writing ? &set : nullptr, nullptr, &tv);
        if (ready != 0) return ready > 0;
    }
}

class SocketChannel final : public ptpip::ByteChannel {
public:
    SocketChannel() = default;
    ~SocketChannel() override { close(); }
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    bool connect(const Responder& responder, std::string& error) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(responder.port);
        if (getaddrinfo(responder.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
            error = "cannot resolve '" + responder.host + "'";
            return false;
        }
        for (addrinfo* a = found; a; a = a->ai_next) {
            socket_ = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (socket_ == INVALID_SOCKET) continue;
            if (::connect(socket_, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) break;
            close();
        }
        freeaddrinfo(found);
        if (socket_ == INVALID_SOCKET) {
            error = "nothing answers at " + responder.host + ":" + port;
            return false;
        }
        const BOOL yes = TRUE;
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
        u_long nonBlocking = 1;
        ioctlsocket(socket_, FIONBIO, &nonBlocking);
        return true;
    }
    void close() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

    ChannelStatus send(std::span<const std::uint8_t> bytes, Deadline deadline) override {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (socket_ == INVALID_SOCKET) return ChannelStatus::kClosed;
            const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 1 << 20));
            const int n = ::send(socket_, reinterpret_cast<const char*>(bytes.data() + sent), chunk, 0);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (WSAGetLastError() != WSAEWOULDBLOCK) return ChannelStatus::kFailed;
            if (!waitFor(socket_, true, deadline, cancelled_)) return ChannelStatus::kTimedOut;
        }
        return ChannelStatus::kOk;
    }
    ChannelStatus receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline deadline) override {
        received = 0;
        if (buffer.empty()) return ChannelStatus::kFailed;
        while (true) {
            if (socket_ == INVALID_SOCKET) return ChannelStatus::kClosed;
            const int chunk = static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 20));
            const int n = ::recv(socket_, reinterpret_cast<char*>(buffer.data()), chunk, 0);
            if (n > 0) {
                received = static_cast<std::size_t>(n);
                return ChannelStatus::kOk;
            }
            if (n == 0) return ChannelStatus::kClosed;
            const int why = WSAGetLastError();
            if (why == WSAECONNRESET || why == WSAECONNABORTED) return ChannelStatus::kClosed;
            if (why != WSAEWOULDBLOCK) return ChannelStatus::kFailed;
            if (!waitFor(socket_, false, deadline, cancelled_)) return ChannelStatus::kTimedOut;
        }
    }

    void setCancel(const std::atomic<bool>* cancelled) { cancelled_ = cancelled; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    const std::atomic<bool>* cancelled_ = nullptr;
};

ptpip::InitiatorIdentity identity() {
    ptpip::InitiatorIdentity id;
    const char tag[] = "frametick-wpd-db";  // 16 bytes: this double as an initiator
    std::copy(tag, tag + 16, id.guid.begin());
    id.name = u"Frametick WPD test double";
    return id;
}

}  // namespace

struct PtpIpLink::Sockets {
    WinsockSession winsock;
    SocketChannel command;
    SocketChannel event;
    ptpip::PtpIpInitiator initiator{command, event};
};

PtpIpLink::PtpIpLink(std::unique_ptr<Sockets> sockets) : sockets_(std::move(sockets)) {}
PtpIpLink::~PtpIpLink() = default;

std::unique_ptr<PtpIpLink> PtpIpLink::connect(const Responder& responder, std::string& error) {
    auto sockets = std::make_unique<Sockets>();
    if (!sockets->winsock.ok()) {
        error = "Winsock did not start";
        return nullptr;
    }
    // The event channel is opened once the responder accepted the command channel;
    // the initiator asks for both in turn. The emulator takes both on one port.
    if (!sockets->command.connect(responder, error) || !sockets->event.connect(responder, error)) return nullptr;
    sockets->initiator.setDeadline(std::chrono::steady_clock::now() + kOperationTimeout);
    if (!sockets->initiator.connect(identity())) {
        error = "the PTP/IP handshake failed: " + sockets->initiator.error();
        return nullptr;
    }
    return std::unique_ptr<PtpIpLink>(new PtpIpLink(std::move(sockets)));
}

std::optional<ptp::OperationResult> PtpIpLink::run(std::uint16_t operation, const std::vector<std::uint32_t>& params,
                                                   bool dataIn, std::size_t maxData,
                                                   const std::atomic<bool>* cancelled) {
    sockets_->command.setCancel(cancelled);
    sockets_->event.setCancel(cancelled);
    sockets_->initiator.setDeadline(std::chrono::steady_clock::now() + kOperationTimeout);
    auto result = sockets_->initiator.run(operation, params, dataIn, maxData);
    sockets_->command.setCancel(nullptr);
    sockets_->event.setCancel(nullptr);
    return result;
}

ptp::TransportFailure PtpIpLink::failure() const { return sockets_->initiator.failure(); }
std::string PtpIpLink::error() const { return sockets_->initiator.error(); }

std::optional<ptp::DeviceInfo> queryDeviceInfo(const Responder& responder, std::string& error) {
    constexpr std::size_t kMaxDeviceInfo = 1 << 20;
    auto link = PtpIpLink::connect(responder, error);
    if (!link) return std::nullopt;
    const auto answer = link->run(ptp::operation::kGetDeviceInfo, {}, true, kMaxDeviceInfo);
    if (!answer) {
        error = "GetDeviceInfo failed: " + link->error();
        return std::nullopt;
    }
    if (answer->responseCode != ptp::kResponseOk) {
        error = "GetDeviceInfo was refused";
        return std::nullopt;
    }
    try {
        return ptp::decodeDeviceInfo(answer->data);
    } catch (const std::exception& e) {
        error = std::string("the DeviceInfo cannot be read: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace frametick::wpd::testdouble
