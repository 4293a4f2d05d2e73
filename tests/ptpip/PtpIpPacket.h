#pragma once
// PTP/IP framing and the PTP codes the emulator speaks: every packet is a 32-bit
// length (header included), a 32-bit type and the payload, all little-endian.

#include <cstdint>
#include <string_view>
#include <vector>

namespace frametick::ptpip {

namespace packet {
inline constexpr std::uint32_t kInitCommandRequest = 1;
inline constexpr std::uint32_t kInitCommandAck = 2;
inline constexpr std::uint32_t kInitEventRequest = 3;
inline constexpr std::uint32_t kInitEventAck = 4;
inline constexpr std::uint32_t kInitFail = 5;
inline constexpr std::uint32_t kOperationRequest = 6;
inline constexpr std::uint32_t kOperationResponse = 7;
inline constexpr std::uint32_t kEvent = 8;
inline constexpr std::uint32_t kStartData = 9;
inline constexpr std::uint32_t kData = 10;
inline constexpr std::uint32_t kCancel = 11;
inline constexpr std::uint32_t kEndData = 12;
inline constexpr std::uint32_t kProbeRequest = 13;
inline constexpr std::uint32_t kProbeResponse = 14;

inline constexpr std::uint32_t kHeaderSize = 8;
// Nothing the emulator is sent comes near this; larger is taken as garbage.
inline constexpr std::uint32_t kMaxSize = 1u << 20;
// The operation request's data-phase field: the host sends data.
inline constexpr std::uint32_t kDataPhaseOut = 2;
inline constexpr std::uint32_t kProtocolVersion = 0x00010000;
}  // namespace packet

namespace operation {
inline constexpr std::uint16_t kGetDeviceInfo = 0x1001;
inline constexpr std::uint16_t kOpenSession = 0x1002;
inline constexpr std::uint16_t kCloseSession = 0x1003;
inline constexpr std::uint16_t kGetStorageIds = 0x1004;
inline constexpr std::uint16_t kGetStorageInfo = 0x1005;
inline constexpr std::uint16_t kGetObjectHandles = 0x1007;
inline constexpr std::uint16_t kGetObjectInfo = 0x1008;
inline constexpr std::uint16_t kGetObject = 0x1009;
inline constexpr std::uint16_t kGetDevicePropDesc = 0x1014;
inline constexpr std::uint16_t kGetDevicePropValue = 0x1015;
inline constexpr std::uint16_t kSetDevicePropValue = 0x1016;
inline constexpr std::uint16_t kGetPartialObject = 0x101B;
inline constexpr std::uint16_t kEosGetStorageIds = 0x9101;
inline constexpr std::uint16_t kEosGetStorageInfo = 0x9102;
inline constexpr std::uint16_t kEosRemoteRelease = 0x910F;
inline constexpr std::uint16_t kEosSetRemoteMode = 0x9114;
inline constexpr std::uint16_t kEosSetEventMode = 0x9115;
inline constexpr std::uint16_t kEosGetEvent = 0x9116;
}  // namespace operation

namespace response {
inline constexpr std::uint16_t kOk = 0x2001;
inline constexpr std::uint16_t kGeneralError = 0x2002;
inline constexpr std::uint16_t kSessionNotOpen = 0x2003;
inline constexpr std::uint16_t kOperationNotSupported = 0x2005;
inline constexpr std::uint16_t kInvalidStorageId = 0x2008;
inline constexpr std::uint16_t kInvalidObjectHandle = 0x2009;
inline constexpr std::uint16_t kDevicePropNotSupported = 0x200A;
inline constexpr std::uint16_t kInvalidParameter = 0x201D;
inline constexpr std::uint16_t kSessionAlreadyOpen = 0x201E;
}  // namespace response

// A device property's data type code.
namespace data_type {
inline constexpr std::uint16_t kUint16 = 0x0004;
inline constexpr std::uint16_t kUint32 = 0x0006;
inline constexpr std::uint16_t kString = 0xFFFF;
}  // namespace data_type

// Canon's GetEvent records: {u32 size, u32 type, ...}, the list ended by {8, 0}.
namespace eos_event {
inline constexpr std::uint32_t kPropValueChanged = 0xC189;
inline constexpr std::uint32_t kEnd = 0;
inline constexpr std::uint32_t kValueOffset = 12;  // after size, type and property code
// libgphoto2 waits for this property before it takes the camera's values as complete.
inline constexpr std::uint16_t kCompletionMarker = 0xD1B0;
}  // namespace eos_event

inline constexpr std::uint32_t kCanonVendorExtension = 0x0000000B;
inline constexpr std::string_view kCanonManufacturer = "Canon Inc.";

class PacketWriter {
public:
    // Room for a header's worth of fields from the start: besides saving the first
    // regrowths, it keeps GCC 12 at -O3 from warning falsely about the copy of a
    // vector regrown from a few bytes (-Wstringop-overread).
    PacketWriter() { bytes_.reserve(kInitialCapacity); }

    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void raw(const std::vector<std::uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // UTF-16 code units with a terminating zero unit.
    void ucs2z(std::u16string_view text) {
        for (char16_t c : text) u16(static_cast<std::uint16_t>(c));
        u16(0);
    }
    // A PTP string: a count of characters (the zero included), then UCS-2; empty is one 0 byte.
    void ptpString(std::u16string_view text);
    void u16Array(const std::vector<std::uint16_t>& values) {
        u32(static_cast<std::uint32_t>(values.size()));
        for (auto v : values) u16(v);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    static constexpr std::size_t kInitialCapacity = 64;
    std::vector<std::uint8_t> bytes_;
};

// One packet: header and payload.
std::vector<std::uint8_t> makePacket(std::uint32_t type, const std::vector<std::uint8_t>& payload);

// Little-endian reads within `data`; 0 past its end.
std::uint16_t readU16(const std::vector<std::uint8_t>& data, std::size_t offset);
std::uint32_t readU32(const std::vector<std::uint8_t>& data, std::size_t offset);

}  // namespace frametick::ptpip
