#include "FunctionFsGadget.h"

#include <endian.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "UsbSession.h"

namespace frametick::ptpip {
namespace {

// The still-image class's PTP interface.
constexpr std::uint8_t kStillImageClass = 6;
constexpr std::uint8_t kStillImageSubclass = 1;
constexpr std::uint8_t kPtpProtocol = 1;

constexpr std::uint16_t kFullSpeedBulk = 64;
constexpr std::uint16_t kHighSpeedBulk = 512;
constexpr std::uint16_t kInterruptPacket = 64;
constexpr std::uint8_t kFullSpeedInterval = 10;  // frames of 1 ms
constexpr std::uint8_t kHighSpeedInterval = 7;   // 2^(7-1) microframes of 125 us: 8 ms

// Writes to bulk-in in pieces of this size (a multiple of every packet size, so that
// only the container's last packet can be short); larger writes would need as large a
// buffer in the kernel.
constexpr std::size_t kWritePiece = 64 * 1024;
constexpr std::size_t kReadBuffer = 64 * 1024;

// The still-image class's requests on the control endpoint.
constexpr std::uint8_t kCancelRequest = 0x64;
constexpr std::uint8_t kGetDeviceStatus = 0x67;
constexpr std::uint16_t kStatusOk = 0x2001;

// A product ID of the body's own: this prefix, which none of these makers' models in
// libgphoto2's list has, and 12 bits of the model's name.
constexpr std::uint16_t kProductPrefix = 0xF000;
constexpr std::uint16_t kProductBits = 0x0FFF;
constexpr std::uint16_t kUnknownMakerVendor = 0x1D6B;  // the Linux Foundation's, for a maker not listed

struct Maker {
    std::string_view name;  // a prefix of DeviceInfo's Manufacturer, in lower case
    std::uint16_t vendor;
};
constexpr std::array<Maker, 9> kMakers{{
    {"canon", 0x04A9},
    {"nikon", 0x04B0},
    {"sony", 0x054C},
    {"fujifilm", 0x04CB},
    {"olympus", 0x07B4},
    {"omsystem", 0x07B4},  // OM Digital Solutions' bodies answer with Olympus' ID
    {"panasonic", 0x04DA},
    {"pentax", 0x25FB},
    {"ricoh", 0x25FB},
}};

struct __attribute__((packed)) Interface {
    usb_interface_descriptor interface;
    usb_endpoint_descriptor_no_audio bulkIn;
    usb_endpoint_descriptor_no_audio bulkOut;
    usb_endpoint_descriptor_no_audio interruptIn;
};

struct __attribute__((packed)) Descriptors {
    usb_functionfs_descs_head_v2 header;
    __le32 fullSpeedCount;
    __le32 highSpeedCount;
    Interface fullSpeed;
    Interface highSpeed;
};

constexpr char kInterfaceName[] = "PTP";
struct __attribute__((packed)) Strings {
    usb_functionfs_strings_head header;
    __le16 language;
    char name[sizeof kInterfaceName];
};

usb_endpoint_descriptor_no_audio endpoint(std::uint8_t address, std::uint8_t attributes, std::uint16_t packet,
                                          std::uint8_t interval) {
    return {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, address, attributes, htole16(packet), interval};
}

Interface interfaceAt(std::uint16_t bulkPacket, std::uint8_t interval) {
    Interface i{};
    i.interface = {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0, 3,
                   kStillImageClass, kStillImageSubclass, kPtpProtocol, 1};
    i.bulkIn = endpoint(1 | USB_DIR_IN, USB_ENDPOINT_XFER_BULK, bulkPacket, 0);
    i.bulkOut = endpoint(2 | USB_DIR_OUT, USB_ENDPOINT_XFER_BULK, bulkPacket, 0);
    i.interruptIn = endpoint(3 | USB_DIR_IN, USB_ENDPOINT_XFER_INT, kInterruptPacket, interval);
    return i;
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

bool writeAll(int fd, const void* data, std::size_t size) {
    while (true) {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n) == size;
        if (errno != EINTR) return false;
    }
}

// What the host enables and disables, as the control endpoint's thread sees it.
class Plug {
public:
    void enable() {
        std::lock_guard lock(mutex_);
        ++generation_;
        enabled_ = true;
        changed_.notify_all();
    }
    void disable() {
        std::lock_guard lock(mutex_);
        enabled_ = false;
        changed_.notify_all();
    }
    // Waits for an enabling after `seen`; returns its generation.
    std::uint64_t waitEnabledAfter(std::uint64_t seen) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return enabled_ && generation_ != seen; });
        return generation_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t generation_ = 0;
    bool enabled_ = false;
};

void serveControl(int ep0, Plug& plug, std::ostream* log) {
    std::array<usb_functionfs_event, 4> events{};
    while (true) {
        const ssize_t n = ::read(ep0, events.data(), sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n) / sizeof(usb_functionfs_event); ++i) {
            const auto& e = events[i];
            if (log) *log << "functionfs event " << int(e.type) << '\n' << std::flush;
            switch (e.type) {
            case FUNCTIONFS_ENABLE:
                plug.enable();
                break;
            case FUNCTIONFS_DISABLE:
            case FUNCTIONFS_UNBIND:
                plug.disable();
                break;
            case FUNCTIONFS_SETUP: {
                const std::uint16_t length = le16toh(e.u.setup.wLength);
                if (e.u.setup.bRequestType & USB_DIR_IN) {
                    if (e.u.setup.bRequest == kGetDeviceStatus) {
                        const std::array<std::uint16_t, 2> status{htole16(4), htole16(kStatusOk)};
                        writeAll(ep0, status.data(), std::min<std::size_t>(length, sizeof status));
                    } else {
                        char none = 0;
                        (void)!::read(ep0, &none, 0);  // a request not known: stalled
                    }
                } else {
                    std::vector<std::uint8_t> data(length);
                    (void)!::read(ep0, data.data(), data.size());  // cancel and reset: nothing pending to stop
                    if (log && e.u.setup.bRequest == kCancelRequest) *log << "cancel request\n";
                }
                break;
            }
            default:
                break;
            }
        }
    }
}

// Sends one container on bulk-in: its bytes with its zeros, a piece at a time (or a
// packet at a time, `dripMs` apart), then a zero-length packet where the last packet
// was full, so that the host's read ends; or halts the endpoint.
bool sendContainer(int bulkIn, const UsbReply& reply, std::uint32_t dripMs) {
    if (reply.stall) {
        // FunctionFS halts an IN endpoint that is read from.
        std::uint8_t none = 0;
        (void)!::read(bulkIn, &none, sizeof none);
        return true;
    }
    const std::uint64_t total = reply.size();
    const std::size_t piece = dripMs ? kHighSpeedBulk : kWritePiece;
    std::vector<std::uint8_t> buffer;
    for (std::uint64_t at = 0; at < total;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece, total - at));
        buffer.assign(size, 0);
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t pos = at + i;
            if (pos < reply.zerosAt) buffer[i] = reply.bytes[pos];
            else if (pos >= reply.zerosAt + reply.zeros) buffer[i] = reply.bytes[pos - reply.zeros];
        }
        if (dripMs) std::this_thread::sleep_for(std::chrono::milliseconds(dripMs));
        if (!writeAll(bulkIn, buffer.data(), buffer.size())) return false;
        at += size;
    }
    if (total % kHighSpeedBulk == 0) return writeAll(bulkIn, buffer.data(), 0);
    return true;
}

}  // namespace

UsbIdentity usbIdentity(const EmulatedCamera& camera) {
    std::string maker;
    for (char c : camera.manufacturer)
        if (c != ' ') maker.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    UsbIdentity id{kUnknownMakerVendor, 0};
    for (const auto& m : kMakers)
        if (maker.starts_with(m.name)) id.vendor = m.vendor;
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : camera.model) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    id.product = static_cast<std::uint16_t>(kProductPrefix | (hash & kProductBits));
    return id;
}

std::string serveFunctionFs(const EmulatedCamera& camera, const std::string& dir,
                            void (*ready)(const EmulatedCamera&), std::ostream* log) {
    Fd ep0(::open((dir + "/ep0").c_str(), O_RDWR | O_CLOEXEC));
    if (ep0.get() < 0) return dir + "/ep0: " + std::strerror(errno);
    Descriptors descriptors{};
    descriptors.header.magic = htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    descriptors.header.length = htole32(sizeof descriptors);
    descriptors.header.flags = htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC);
    descriptors.fullSpeedCount = htole32(4);
    descriptors.highSpeedCount = htole32(4);
    descriptors.fullSpeed = interfaceAt(kFullSpeedBulk, kFullSpeedInterval);
    descriptors.highSpeed = interfaceAt(kHighSpeedBulk, kHighSpeedInterval);
    Strings strings{};
    strings.header.magic = htole32(FUNCTIONFS_STRINGS_MAGIC);
    strings.header.length = htole32(sizeof strings);
    strings.header.str_count = htole32(1);
    strings.header.lang_count = htole32(1);
    strings.language = htole16(0x0409);
    std::memcpy(strings.name, kInterfaceName, sizeof kInterfaceName);
    if (!writeAll(ep0.get(), &descriptors, sizeof descriptors) || !writeAll(ep0.get(), &strings, sizeof strings))
        return "cannot write the descriptors to " + dir + "/ep0: " + std::strerror(errno);
    Fd bulkIn(::open((dir + "/ep1").c_str(), O_RDWR | O_CLOEXEC));
    Fd bulkOut(::open((dir + "/ep2").c_str(), O_RDWR | O_CLOEXEC));
    Fd interruptIn(::open((dir + "/ep3").c_str(), O_RDWR | O_CLOEXEC));
    if (bulkIn.get() < 0 || bulkOut.get() < 0 || interruptIn.get() < 0)
        return "cannot open the endpoints in " + dir + ": " + std::strerror(errno);
    ready(camera);

    Plug plug;
    std::thread control(serveControl, ep0.get(), std::ref(plug), log);
    control.detach();  // ends with the process
    std::vector<std::uint8_t> buffer(kReadBuffer);
    std::uint64_t generation = 0;
    while (true) {
        generation = plug.waitEnabledAfter(generation);
        if (log) *log << "enabled: a new session\n" << std::flush;
        UsbSession session(camera, log);
        while (!session.silent() && !session.broken()) {
            const ssize_t n = ::read(bulkOut.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;  // disabled: the cable is out
            bool sent = true;
            for (const auto& reply : session.receive(buffer.data(), static_cast<std::size_t>(n)))
                sent = sent && sendContainer(bulkIn.get(), reply, session.dripMs());
            if (!sent) break;
        }
        // A body gone silent, or broken by the host, answers nothing until plugged in again.
    }
}

}  // namespace frametick::ptpip
