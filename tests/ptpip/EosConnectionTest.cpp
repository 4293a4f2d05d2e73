// The emulated body's protocol, byte for byte, without sockets.

#include "EosConnection.h"

#include <gtest/gtest.h>

#include "PtpIpPacket.h"

namespace frametick::ptpip {
namespace {

// One packet cut out of a reply. The eight header bytes (length, then type) are gone from the
// payload, so the offsets used in the tests count from just after them.
struct Packet {
    std::uint32_t type;
    std::vector<std::uint8_t> payload;
};

// Walks a reply by each packet's own length field, which includes the 8-byte header: a length of
// 14 gives a payload of 6 bytes and moves on by 14. An empty reply gives no packets and no
// failure, which lets the tests check that a connection stays silent.
std::vector<Packet> split(const std::vector<std::uint8_t>& bytes) {
    std::vector<Packet> packets;
    std::size_t offset = 0;
    while (offset + 8 <= bytes.size()) {
        const std::uint32_t length = readU32(bytes, offset);
        // A length of 0 would leave the offset where it is and loop forever, and one past the end
        // would make the copy below read outside the buffer.
        if (length < 8 || offset + length > bytes.size()) {
            ADD_FAILURE() << "bad packet length " << length;
            break;
        }
        packets.push_back({readU32(bytes, offset + 4),
                           std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 8),
                                                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + length))});
        offset += length;
    }
    // Catches a tail of 1 to 7 bytes, too short for a header, which ends the loop without any
    // other failure.
    EXPECT_EQ(offset, bytes.size());
    return packets;
}

// The payload is ten bytes: phase, code and transaction, with no operation parameters after them.
std::vector<std::uint8_t> request(std::uint16_t code, std::uint32_t transaction, std::uint32_t phase = 1) {
    PacketWriter w;
    w.u32(phase);
    w.u16(code);
    w.u32(transaction);
    return makePacket(packet::kOperationRequest, w.bytes());
}

std::vector<Packet> send(EosConnection& connection, const std::vector<std::uint8_t>& bytes) {
    return split(connection.receive(bytes.data(), bytes.size()));
}

// Valid only for an operation response, whose payload starts with the 16-bit code and goes on with
// the transaction at offset 2. The type is not checked here.
std::uint16_t responseCode(const Packet& p) { return readU16(p.payload, 0); }

EmulatedCamera camera() {
    EmulatedCamera c;
    c.model = "Canon EOS 7D";
    c.texts[eos_property::kOwner] = "Ada";
    // The top bit is set, so a count passed through a signed 32-bit value on its way would be at
    // risk of showing up changed in the event test.
    c.shutterCount = 0x80000001u;
    return c;
}

TEST(EosConnection, DataPhaseAndResponseComeInOnePiece) {
    // The connection keeps a reference to the camera, so the camera needs to be a named local that
    // outlives it. Passing camera() straight in would leave the reference dangling.
    const auto c = camera();
    EosConnection connection(c, 1);
    // No session has been opened: device info is answered without one.
    const auto packets = send(connection, request(operation::kGetDeviceInfo, 7));
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].type, packet::kStartData);
    EXPECT_EQ(readU32(packets[0].payload, 0), 7u);
    // The end packet's payload starts with the 4-byte transaction id, which the announced length
    // does not count.
    EXPECT_EQ(readU32(packets[0].payload, 4), packets[1].payload.size() - 4);  // length announced = data sent
    EXPECT_EQ(packets[1].type, packet::kEndData);
    EXPECT_EQ(packets[2].type, packet::kOperationResponse);
    EXPECT_EQ(responseCode(packets[2]), response::kOk);
    EXPECT_EQ(readU32(packets[2].payload, 2), 7u);
    // Skips the transaction id (4 bytes) and the first 16-bit field of the device info.
    EXPECT_EQ(readU32(packets[1].payload, 4 + 2), kCanonVendorExtension);
}

TEST(EosConnection, ValuesAreReportedOnceThenOnlyTheEndRecord) {
    const auto c = camera();
    EosConnection connection(c, 1);
    ASSERT_EQ(responseCode(send(connection, request(operation::kOpenSession, 1)).at(0)), response::kOk);
    const auto first = send(connection, request(operation::kEosGetEvent, 2));
    ASSERT_EQ(first.size(), 3u);
    const auto& records = first[1].payload;
    // Owner text, shutter counter, completion marker, end record.
    std::size_t offset = 4;  // after the transaction id
    std::vector<std::uint32_t> codes;
    // Each record is a size, which counts its own 8-byte head, a type and then its data. The size
    // check below keeps a zero size from looping forever.
    while (offset + 8 <= records.size()) {
        const std::uint32_t size = readU32(records, offset);
        const std::uint32_t type = readU32(records, offset + 4);
        ASSERT_GE(size, 8u);
        if (type == eos_event::kEnd) {
            EXPECT_EQ(size, 8u);
            EXPECT_EQ(offset + size, records.size());
            break;
        }
        // The completion marker also comes as a property change, so it is found among the codes
        // and not by its type.
        EXPECT_EQ(type, eos_event::kPropValueChanged);
        const std::uint32_t code = readU32(records, offset + 8);
        codes.push_back(code);
        if (code == eos_property::kShutterCounter) {
            EXPECT_EQ(readU32(records, offset + 12), 0x80000001u);
        }
        if (code == eos_property::kOwner) {
            // The text runs to the end of the record with its closing zero: "Ada" takes 4 bytes
            // after the 12 before it, a record of 16.
            EXPECT_EQ(std::string(records.begin() + static_cast<std::ptrdiff_t>(offset + 12),
                                  records.begin() + static_cast<std::ptrdiff_t>(offset + size)),
                      std::string("Ada", 4));
        }
        offset += size;
    }
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{eos_property::kOwner, eos_property::kShutterCounter,
                                                 eos_event::kCompletionMarker}));

    const auto later = send(connection, request(operation::kEosGetEvent, 3));
    ASSERT_EQ(later.size(), 3u);
    // Transaction 3, then a single record of size 8 and type 0, the end record: the values went
    // out with the first call and are not repeated.
    EXPECT_EQ(later[1].payload, (std::vector<std::uint8_t>{3, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(EosConnection, OperationsNeedASessionAndUnknownOnesAreNotSupported) {
    auto c = camera();
    EosConnection connection(c, 1);
    EXPECT_EQ(responseCode(send(connection, request(operation::kEosGetEvent, 1)).at(0)), response::kSessionNotOpen);
    // Still no session, yet an unknown code is reported as unsupported and not as lacking a
    // session.
    EXPECT_EQ(responseCode(send(connection, request(0x1009, 2)).at(0)), response::kOperationNotSupported);
    // The connection sees this change through its reference, which is why the camera is not const
    // here.
    c.refuseSession = true;
    EXPECT_EQ(responseCode(send(connection, request(operation::kOpenSession, 3)).at(0)), response::kGeneralError);
}

TEST(EosConnection, HostDataIsTakenBeforeTheResponse) {
    const auto c = camera();
    EosConnection connection(c, 1);
    send(connection, request(operation::kOpenSession, 1));
    // With the data phase going out from the host, even an unsupported operation gets no answer
    // until the data has come. The refusal then arrives as a lone response.
    EXPECT_TRUE(send(connection, request(0x9110, 2, packet::kDataPhaseOut)).empty());
    PacketWriter start;
    start.u32(2);
    // The announced length matches the one 32-bit word sent in the end packet, again without the
    // transaction id.
    start.u64(4);
    EXPECT_TRUE(send(connection, makePacket(packet::kStartData, start.bytes())).empty());
    PacketWriter end;
    end.u32(2);
    end.u32(0xDEADBEEF);
    const auto reply = send(connection, makePacket(packet::kEndData, end.bytes()));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(responseCode(reply[0]), response::kOperationNotSupported);
}

TEST(EosConnection, PacketsSplitAcrossReadsAreJoined) {
    const auto c = camera();
    EosConnection connection(c, 1);
    const auto bytes = request(operation::kGetDeviceInfo, 1);
    // Five bytes hold the whole length but only one byte of the type, so the cut falls inside the
    // header.
    EXPECT_TRUE(connection.receive(bytes.data(), 5).empty());
    const auto reply = connection.receive(bytes.data() + 5, bytes.size() - 5);
    EXPECT_EQ(split(reply).size(), 3u);
}

TEST(EosConnection, ImpossibleLengthBreaksTheConnection) {
    const auto c = camera();
    // Two lengths shorter than the header itself and one just over the limit. Only the header is
    // sent, so the oversized packet has to be refused before its payload arrives. Each length gets
    // a fresh connection, so that one result cannot carry over to the next.
    for (std::uint32_t length : {0u, 7u, packet::kMaxSize + 1}) {
        EosConnection connection(c, 1);
        PacketWriter w;
        w.u32(length);
        w.u32(packet::kOperationRequest);
        EXPECT_TRUE(connection.receive(w.bytes().data(), w.bytes().size()).empty());
        EXPECT_TRUE(connection.broken()) << length;
    }
}

TEST(EosConnection, HandshakeAnswersBothChannels) {
    const auto c = camera();
    EosConnection command(c, 5);
    PacketWriter init;
    // The 16-byte GUID that opens a PTP/IP init request.
    for (int i = 0; i < 16; ++i) init.u8(0);
    init.ucs2z(u"host");
    init.u32(packet::kProtocolVersion);
    const auto ack = send(command, makePacket(packet::kInitCommandRequest, init.bytes()));
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(ack[0].type, packet::kInitCommandAck);
    EXPECT_EQ(readU32(ack[0].payload, 0), 5u);
    // The last 4 bytes are the protocol version, so the name's 16-bit terminator sits 6 bytes from
    // the end.
    EXPECT_EQ(readU16(ack[0].payload, ack[0].payload.size() - 6), 0u);  // the name ends in a zero

    EosConnection events(c, 6);
    PacketWriter event;
    // The event channel names the command connection it belongs to by the number given in that
    // one's ack, 5, and not by its own, 6.
    event.u32(5);
    const auto eventAck = send(events, makePacket(packet::kInitEventRequest, event.bytes()));
    ASSERT_EQ(eventAck.size(), 1u);
    EXPECT_EQ(eventAck[0].type, packet::kInitEventAck);
}

}  // namespace
}  // namespace frametick::ptpip
