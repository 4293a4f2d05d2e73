// The PTP/IP emulator's packet parser over bytes from outside, arriving in pieces
// of any size: every reply is whole packets, and a connection once broken stays
// broken and says nothing more.
//
// Input: the size of the pieces (1 byte, 0 meaning all at once), then the stream.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EosConnection.h"
#include "FuzzCheck.h"
#include "PtpIpPacket.h"

namespace {

using namespace frametick::ptpip;

// Whole packets, each at least a header long, filling the reply exactly.
bool wholePackets(const std::vector<std::uint8_t>& reply) {
    std::size_t offset = 0;
    while (offset < reply.size()) {
        if (reply.size() - offset < packet::kHeaderSize) return false;
        const std::uint32_t length = readU32(reply, offset);
        if (length < packet::kHeaderSize || length > reply.size() - offset) return false;
        offset += length;
    }
    return true;
}

EmulatedCamera camera() {
    EmulatedCamera c;
    c.model = "Canon EOS 7D";
    c.deviceVersion = "2.0.3";
    c.serialNumber = "0580123456";
    c.texts[eos_property::kOwner] = "Ada";
    c.texts[eos_property::kBodySerial] = "0580123456";
    c.shutterCount = 12345;
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const EmulatedCamera kCamera = camera();
    const std::size_t piece = data[0] == 0 ? size : data[0];
    EosConnection connection(kCamera, 1);
    bool wasBroken = false;
    for (std::size_t offset = 1; offset < size; offset += piece) {
        const std::size_t n = std::min(piece, size - offset);
        const auto reply = connection.receive(data + offset, n);
        FRAMETICK_FUZZ_CHECK(wholePackets(reply));
        if (wasBroken) FRAMETICK_FUZZ_CHECK(reply.empty() && connection.broken());
        wasBroken = connection.broken();
    }
    return 0;
}
