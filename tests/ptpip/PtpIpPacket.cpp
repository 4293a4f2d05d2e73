/*
 * Builds and reads little-endian PTP/IP bytes: a packet is its length and type followed by the
 * payload, and reads are checked against the data's size.
 */
#include "PtpIpPacket.h"

namespace frametick::ptpip {
namespace {
// PTP counts a string's characters, its zero included, in one byte.
constexpr std::size_t kMaxPtpStringChars = 254;
}  // namespace

void PacketWriter::ptpString(std::u16string_view text) {
    if (text.empty()) {
        u8(0);
        return;
    }
    // Cut to 254 so that the count with its zero, at most 255, still fits the byte.
    text = text.substr(0, kMaxPtpStringChars);
    u8(static_cast<std::uint8_t>(text.size() + 1));
    ucs2z(text);
}

std::vector<std::uint8_t> makePacket(std::uint32_t type, const std::vector<std::uint8_t>& payload) {
    PacketWriter w;
    w.u32(static_cast<std::uint32_t>(packet::kHeaderSize + payload.size()));
    w.u32(type);
    w.raw(payload);
    return w.take();
}

std::uint16_t readU16(const std::vector<std::uint8_t>& data, std::size_t offset) {
    if (offset + 2 > data.size()) return 0;
    return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
}

std::uint32_t readU32(const std::vector<std::uint8_t>& data, std::size_t offset) {
    // Checked for all four bytes first, so a value cut short gives 0, never its lower half alone.
    if (offset + 4 > data.size()) return 0;
    return static_cast<std::uint32_t>(readU16(data, offset)) | (static_cast<std::uint32_t>(readU16(data, offset + 2)) << 16);
}

}  // namespace frametick::ptpip
