// frametick-eos-emulator: a camera body on PTP/IP, on 127.0.0.1 only, playing a
// virtual-camera scenario or a body file, for reading through libgphoto2 without a
// camera.
//
// Prints the port it listens on as the first line of standard output, serves any
// number of connections one packet at a time, and ends by itself when no packet has
// come for the idle timeout.
//
// With --functionfs=DIR the body is a USB device instead, on that mounted FunctionFS
// instance: it prints the vendor and product ID (hex), the manufacturer, the model and
// the serial number, a line each, for the gadget around it, and serves until ended.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "BodyFile.h"
#include "EmulatedCamera.h"
#include "EosConnection.h"
#include "FunctionFsGadget.h"

namespace {

using namespace frametick;
using Clock = std::chrono::steady_clock;

constexpr int kUsage = 2;
constexpr int kListenBacklog = 8;
constexpr std::size_t kMaxConnections = 16;
constexpr int kSendTimeoutMs = 5000;
constexpr std::size_t kReadChunk = 64 * 1024;

struct Options {
    std::uint16_t port = 0;
    std::string scenarioFile;
    std::string fixturesDir = ".";
    std::string byteCountFile;
    std::string functionFsDir;
    int idleTimeoutSeconds = 60;
    bool verbose = false;
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

template <typename T>
bool parseNumber(std::string_view text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

int usage(const std::string& message) {
    std::cerr << "frametick-eos-emulator: " << message << "\n"
              << "Usage: frametick-eos-emulator [--port=N] [--scenario=FILE] [--fixtures=DIR] [--byte-count=FILE]\n"
              << "                              [--idle-timeout=SECONDS] [--verbose]\n"
              << "       frametick-eos-emulator --functionfs=DIR [--scenario=FILE] [--fixtures=DIR] [--verbose]\n";
    return kUsage;
}

// Sends all of `data`, waiting at most kSendTimeoutMs for a peer that does not read.
bool sendAll(int fd, const std::vector<std::uint8_t>& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, kSendTimeoutMs) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// A body that drips: each byte of `data` on its own, `pauseMs` apart, until the peer
// goes away.
bool sendDripping(int fd, const std::vector<std::uint8_t>& data, std::uint32_t pauseMs) {
    for (std::uint8_t byte : data) {
        if (!sendAll(fd, {byte})) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

// `data` with `zeros` zero bytes sent at `at`, a piece at a time.
bool sendWithZeros(int fd, const std::vector<std::uint8_t>& data, std::size_t at, std::uint64_t zeros) {
    constexpr std::size_t kPiece = 1u << 20;
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(at);
    if (!sendAll(fd, std::vector<std::uint8_t>(data.begin(), first))) return false;
    const std::vector<std::uint8_t> piece(kPiece, 0);
    for (; zeros >= kPiece; zeros -= kPiece)
        if (!sendAll(fd, piece)) return false;
    if (zeros && !sendAll(fd, std::vector<std::uint8_t>(static_cast<std::size_t>(zeros), 0))) return false;
    return sendAll(fd, std::vector<std::uint8_t>(first, data.end()));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--port=")) {
            if (!parseNumber(arg.substr(7), options.port)) return usage("bad port '" + std::string(arg.substr(7)) + "'");
        } else if (arg.starts_with("--scenario=")) {
            options.scenarioFile = arg.substr(11);
        } else if (arg.starts_with("--fixtures=")) {
            options.fixturesDir = arg.substr(11);
        } else if (arg.starts_with("--functionfs=")) {
            options.functionFsDir = arg.substr(13);
        } else if (arg.starts_with("--byte-count=")) {
            options.byteCountFile = arg.substr(13);
        } else if (arg.starts_with("--idle-timeout=")) {
            if (!parseNumber(arg.substr(15), options.idleTimeoutSeconds) || options.idleTimeoutSeconds <= 0)
                return usage("bad idle timeout '" + std::string(arg.substr(15)) + "'");
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            return usage("unknown option '" + std::string(arg) + "'");
        }
    }

    ptpip::EmulatedCamera camera;
    try {
        if (!options.scenarioFile.empty() && ptpip::isBodyFile(options.scenarioFile)) {
            camera = ptpip::loadBodyFile(options.scenarioFile, options.fixturesDir);
        } else {
            const auto scenario = options.scenarioFile.empty() ? virtualcam::builtinScenario()
                                                               : virtualcam::loadScenarioFile(options.scenarioFile);
            camera = ptpip::emulatedCamera(scenario);
        }
    } catch (const virtualcam::ScenarioError& e) {
        std::cerr << "frametick-eos-emulator: " << e.what() << '\n';
        return kUsage;
    }

    if (!options.functionFsDir.empty()) {
        const auto printIdentity = [](const ptpip::EmulatedCamera& body) {
            const auto id = ptpip::usbIdentity(body);
            std::array<char, 16> ids{};
            std::snprintf(ids.data(), ids.size(), "%04x %04x", id.vendor, id.product);
            std::cout << ids.data() << '\n' << body.manufacturer << '\n' << body.model << '\n'
                      << body.serialNumber << std::endl;
        };
        const auto error = ptpip::serveFunctionFs(camera, options.functionFsDir, printIdentity,
                                                  options.verbose ? &std::cerr : nullptr);
        std::cerr << "frametick-eos-emulator: " << error << '\n';
        return 1;
    }

    Fd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.get() < 0) {
        std::cerr << "frametick-eos-emulator: socket: " << std::strerror(errno) << '\n';
        return 1;
    }
    const int yes = 1;
    ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from elsewhere
    address.sin_port = htons(options.port);
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.get(), kListenBacklog) != 0) {
        std::cerr << "frametick-eos-emulator: cannot listen on 127.0.0.1:" << options.port << ": "
                  << std::strerror(errno) << '\n';
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    std::cout << ntohs(address.sin_port) << std::endl;

    std::ostream* log = options.verbose ? &std::cerr : nullptr;
    struct Client {
        Fd fd;
        std::unique_ptr<ptpip::EosConnection> protocol;
    };
    std::map<int, Client> clients;
    std::uint32_t nextConnection = 1;
    const auto idleTimeout = std::chrono::seconds(options.idleTimeoutSeconds);
    auto lastActivity = Clock::now();
    std::vector<std::uint8_t> chunk(kReadChunk);
    // The object bytes sent over every connection, written after each change.
    std::uint64_t bytesSentBefore = 0;  // by connections already closed
    std::uint64_t bytesWritten = ~std::uint64_t{0};
    const auto writeByteCount = [&] {
        if (options.byteCountFile.empty()) return;
        std::uint64_t total = bytesSentBefore;
        for (const auto& [fd, client] : clients) total += client.protocol->objectBytesSent();
        if (total == bytesWritten) return;
        std::ofstream(options.byteCountFile, std::ios::trunc) << total << '\n';
        bytesWritten = total;
    };
    writeByteCount();

    while (true) {
        const auto idle = Clock::now() - lastActivity;
        if (idle >= idleTimeout) {
            if (log) *log << "idle for " << options.idleTimeoutSeconds << " s: stopping\n";
            return 0;
        }
        std::vector<pollfd> fds;
        fds.push_back({listener.get(), POLLIN, 0});
        for (const auto& [fd, client] : clients) fds.push_back({fd, POLLIN, 0});
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(idleTimeout - idle).count() + 1;
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(waitMs));
        if (ready < 0 && errno != EINTR) return 1;
        if (ready <= 0) continue;
        lastActivity = Clock::now();

        if (fds[0].revents & POLLIN) {
            Fd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (accepted.get() >= 0) {
                if (clients.size() >= kMaxConnections) continue;  // closed by Fd
                ::setsockopt(accepted.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
                const int fd = accepted.get();
                clients.emplace(fd, Client{std::move(accepted),
                                           std::make_unique<ptpip::EosConnection>(camera, nextConnection++, log)});
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const auto it = clients.find(fds[i].fd);
            if (it == clients.end()) continue;
            const ssize_t n = ::recv(fds[i].fd, chunk.data(), chunk.size(), 0);
            bool keep = n > 0;
            if (keep) {
                const auto reply = it->second.protocol->receive(chunk.data(), static_cast<std::size_t>(n));
                const std::uint32_t drip = it->second.protocol->dripMs();
                std::size_t zerosAt = 0;
                const std::uint64_t zeros = it->second.protocol->takeStreamedZeros(zerosAt);
                keep = !it->second.protocol->broken() &&
                       (reply.empty() || (zeros ? sendWithZeros(fds[i].fd, reply, zerosAt, zeros)
                                          : drip ? sendDripping(fds[i].fd, reply, drip)
                                                 : sendAll(fds[i].fd, reply))) &&
                       !it->second.protocol->hangUp();
                // What the body announces goes out on its event connections, after the reply.
                if (const auto event = it->second.protocol->takeEvent(); !event.empty())
                    for (const auto& [fd, client] : clients)
                        if (client.protocol->eventChannel()) sendAll(fd, event);
            } else if (n < 0 && errno == EINTR) {
                keep = true;
            }
            writeByteCount();
            if (!keep) {
                bytesSentBefore += it->second.protocol->objectBytesSent();
                clients.erase(it);
            }
        }
    }
}
