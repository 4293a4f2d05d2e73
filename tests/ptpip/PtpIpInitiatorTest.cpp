// The PTP/IP initiator: the handshake and operations against the emulated body, and
// every kind of impossible answer a responder on the network could send, each a clear
// failure that leaves nothing half-read behind.

#include <gtest/gtest.h>

#include <array>
#include <deque>

#include "EmulatorChannel.h"
#include "PtpIpInitiator.h"
#include "PtpIpPacket.h"
#include "camera/ptp/Datasets.h"

namespace frametick::ptpip {
namespace {

using ptp::TransportFailure;

// A responder that says what the test scripted, and notes what it was sent and how
// much of its script was taken.
class ScriptChannel final : public ByteChannel {
public:
    // Appends behind whatever is still unread, so a test can script the handshake first and add an
    // operation's answer once connect() has returned. Packet borders are not kept: the initiator
    // has to find them from the lengths in the headers.
    void answer(const std::vector<std::uint8_t>& bytes) { script_.insert(script_.end(), bytes.begin(), bytes.end()); }
    // Changes only what an exhausted script reports. Bytes still in it are delivered first, so the
    // close is met at the point where the script runs out.
    void closeWhenDone() { close_ = true; }

    ChannelStatus send(std::span<const std::uint8_t> bytes, Deadline) override {
        sent.insert(sent.end(), bytes.begin(), bytes.end());
        return ChannelStatus::kOk;
    }
    // Never waits and ignores the deadline: an exhausted script counts as a timeout at once, so a
    // test of a silent responder takes no real time.
    ChannelStatus receive(std::span<std::uint8_t> buffer, std::size_t& received, Deadline) override {
        received = 0;
        if (taken == script_.size()) return close_ ? ChannelStatus::kClosed : ChannelStatus::kTimedOut;
        // Hands over fewer bytes than asked for when the script runs short. The caller then learns
        // of the close or timeout on its next call, with the partial bytes already taken.
        received = std::min(buffer.size(), script_.size() - taken);
        std::copy_n(script_.begin() + static_cast<std::ptrdiff_t>(taken), received, buffer.begin());
        taken += received;
        return ChannelStatus::kOk;
    }

    // Everything sent since construction, handshake included and without a break between packets.
    // A test that cares about one operation notes the size beforehand and compares or slices from
    // there.
    std::vector<std::uint8_t> sent;
    // Read position in script_, which is never trimmed, so this is also the total number of bytes
    // handed out.
    std::size_t taken = 0;

private:
    std::vector<std::uint8_t> script_;
    bool close_ = false;
};

// Joins packets into one script. The left side is taken by value and grown, so a chain of +
// extends one temporary and leaves named operands untouched.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A well-formed InitCommandAck: connection number, GUID, zero-ended name, version. The number 7
// and the GUID bytes 0 to 15 are recognisable on purpose of the checks: 7 must come back in the
// InitEventRequest, and byte 15 must read 15.
std::vector<std::uint8_t> commandAck() {
    PacketWriter w;
    w.u32(7);
    for (int i = 0; i < 16; ++i) w.u8(static_cast<std::uint8_t>(i));
    w.ucs2z(u"Scripted body");
    w.u32(packet::kProtocolVersion);
    return makePacket(packet::kInitCommandAck, w.bytes());
}

// Announces a data phase without sending any of it. The size is 64 bits wide and independent of
// what follows, which lets a case announce more or less than it delivers.
std::vector<std::uint8_t> startData(std::uint32_t transaction, std::uint64_t size) {
    PacketWriter w;
    w.u32(transaction);
    w.u64(size);
    return makePacket(packet::kStartData, w.bytes());
}

// The type is a parameter because Data and EndData have the same layout, a transaction ID and then
// the bytes. The packet is thus 8 + 4 + n bytes long.
std::vector<std::uint8_t> dataPacket(std::uint32_t type, std::uint32_t transaction, std::vector<std::uint8_t> bytes) {
    PacketWriter w;
    w.u32(transaction);
    w.raw(bytes);
    return makePacket(type, w.bytes());
}

std::vector<std::uint8_t> responsePacket(std::uint16_t code, std::uint32_t transaction,
                                         std::vector<std::uint32_t> params = {}) {
    PacketWriter w;
    w.u16(code);
    w.u32(transaction);
    for (auto p : params) w.u32(p);
    return makePacket(packet::kOperationResponse, w.bytes());
}

// A header alone, with any length the test likes. It can claim a payload that never comes, or a
// length below the 8 bytes of the header itself.
std::vector<std::uint8_t> header(std::uint32_t length, std::uint32_t type) {
    PacketWriter w;
    w.u32(length);
    w.u32(type);
    return w.take();
}

// An initiator whose handshake is scripted but not yet made: each test calls connect() itself. The
// event acknowledgement has no payload.
struct Connected {
    ScriptChannel command;
    ScriptChannel event;
    // Must stay below the two channels: the initiator keeps references to them, and members are
    // built in the order of declaration and destroyed in reverse.
    PtpIpInitiator initiator{command, event};
    Connected() {
        command.answer(commandAck());
        event.answer(makePacket(packet::kInitEventAck, {}));
    }
};

TEST(PtpIpInitiator, HandshakeNamesBothSidesOnTheirOwnChannels) {
    Connected c;
    InitiatorIdentity me;
    me.guid[0] = 0xAB;
    me.name = u"Host";
    ASSERT_TRUE(c.initiator.connect(me)) << c.initiator.error();
    EXPECT_EQ(c.initiator.connectionNumber(), 7u);
    EXPECT_EQ(c.initiator.responderName(), "Scripted body");
    EXPECT_EQ(c.initiator.responderGuid()[15], 15);
    // InitCommandRequest: GUID, the name with its zero, the version.
    ASSERT_EQ(c.command.sent.size(), 8u + 16 + 10 + 4);
    // Offsets count from the packet's start: length at 0, type at 4, GUID at 8, name at 24. The 10
    // bytes of the name are the four UTF-16 units of "Host" and the ending zero.
    EXPECT_EQ(readU32(c.command.sent, 4), packet::kInitCommandRequest);
    EXPECT_EQ(c.command.sent[8], 0xAB);
    EXPECT_EQ(readU16(c.command.sent, 8 + 16), u'H');
    // InitEventRequest on the other channel carries the connection number.
    ASSERT_EQ(c.event.sent.size(), 12u);
    EXPECT_EQ(readU32(c.event.sent, 4), packet::kInitEventRequest);
    EXPECT_EQ(readU32(c.event.sent, 8), 7u);
}

TEST(PtpIpInitiator, RefusedOrOddHandshakeFails) {
    {
        Connected c;
        // Stands in for the fixture's command channel, whose script would accept the handshake.
        ScriptChannel command;
        PacketWriter reason;
        reason.u32(1);
        command.answer(makePacket(packet::kInitFail, reason.bytes()));
        PtpIpInitiator initiator(command, c.event);
        EXPECT_FALSE(initiator.connect({}));
        EXPECT_EQ(initiator.failure(), TransportFailure::kRefused);
        EXPECT_NE(initiator.error().find("refused"), std::string::npos) << initiator.error();
    }
    {
        ScriptChannel command;
        ScriptChannel event;
        // A valid packet, but of the wrong type for this moment. That counts as a lost connection,
        // not as a refusal.
        command.answer(responsePacket(0x2001, 0));
        PtpIpInitiator initiator(command, event);
        EXPECT_FALSE(initiator.connect({}));
        EXPECT_EQ(initiator.failure(), TransportFailure::kLost);
        EXPECT_TRUE(event.sent.empty()) << "the event channel is opened only after the command channel";
    }
    {
        ScriptChannel command;
        ScriptChannel event;
        PtpIpInitiator initiator(command, event);
        EXPECT_FALSE(initiator.run(0x1001, {}, true, 100));
        EXPECT_EQ(initiator.failure(), TransportFailure::kLost) << "no operation before the handshake";
    }
}

// One operation's answer, as scripted bytes, and what comes of it.
struct AnswerCase {
    const char* name;
    std::vector<std::uint8_t> answer;
    bool dataIn;
    bool closes;
    std::optional<std::size_t> dataSize;  // nullopt: the operation fails...
    TransportFailure failure;             // ...so
    const char* words;                    // in error()
};

// GoogleTest finds this by the argument's type and prints the case's name where it would otherwise
// dump the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answers : public ::testing::TestWithParam<AnswerCase> {};

constexpr std::uint32_t kT = 1;  // the first operation's transaction
// Large enough for the good cases, so the 3 bytes sent after an announcement of 2 fail because of
// the announcement and not because of this bound.
constexpr std::size_t kMax = 1024;

TEST_P(Answers, AreTakenOrRefusedWithAClearError) {
    const auto& c = GetParam();
    Connected connected;
    ASSERT_TRUE(connected.initiator.connect({}));
    connected.command.answer(c.answer);
    if (c.closes) connected.command.closeWhenDone();
    const std::size_t before = connected.command.taken;
    const auto result = connected.initiator.run(0x1001, {}, c.dataIn, kMax);
    // In a case that succeeds, failure and words are not looked at, which is why those rows leave
    // them empty.
    if (c.dataSize) {
        ASSERT_TRUE(result) << connected.initiator.error();
        EXPECT_EQ(result->responseCode, 0x2001);
        EXPECT_EQ(result->data.size(), *c.dataSize);
        EXPECT_EQ(connected.initiator.failure(), TransportFailure::kNone);
        return;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(connected.initiator.failure(), c.failure);
    EXPECT_NE(connected.initiator.error().find(c.words), std::string::npos) << connected.initiator.error();
    // A refused size is refused from its announcement: none of the data is read.
    if (c.failure == TransportFailure::kTooMuch) {
        EXPECT_LE(connected.command.taken - before, 8u + 4096) << "data was read past a refused announcement";
    }
    // Out of step with the responder: nothing more is sent, every later operation fails.
    const std::size_t sent = connected.command.sent.size();
    EXPECT_FALSE(connected.initiator.run(0x1004, {}, true, kMax));
    EXPECT_EQ(connected.initiator.failure(), TransportFailure::kLost);
    EXPECT_EQ(connected.command.sent.size(), sent);
}

// Laid out like a response, a 16-bit code and a 32-bit transaction, so only the packet type tells
// them apart. Its transaction is 0, not kT, so the initiator must pass it by without holding it to
// the running operation.
std::vector<std::uint8_t> eventPacket() {
    PacketWriter w;
    w.u16(0x4008);
    w.u32(0);
    return makePacket(8, w.bytes());
}

// Each row scripts the answer to one operation with transaction kT. Data succeeds only when the
// pieces add up to the announcement: 2 + 2 + 2 for 6 passes, 2 for 4 fails as lost, 3 for 2 as too
// much. A response with no data phase is fine even when data was expected, and gives 0 bytes. The
// last argument turns the row's name into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Initiator, Answers,
    ::testing::Values(
        AnswerCase{"DataInOnePiece", startData(kT, 4) + dataPacket(packet::kEndData, kT, {1, 2, 3, 4}) + responsePacket(0x2001, kT),
                   true, false, 4, {}, ""},
        AnswerCase{"DataInPieces",
                   startData(kT, 6) + dataPacket(packet::kData, kT, {1, 2}) + dataPacket(packet::kData, kT, {3, 4}) +
                       dataPacket(packet::kEndData, kT, {5, 6}) + responsePacket(0x2001, kT),
                   true, false, 6, {}, ""},
        AnswerCase{"NoDataPhase", responsePacket(0x2001, kT), true, false, 0, {}, ""},
        AnswerCase{"AnEventOnTheCommandChannelIsPassedBy", eventPacket() + responsePacket(0x2001, kT), false, false, 0, {}, ""},
        AnswerCase{"ResponseOfAnotherTransaction", responsePacket(0x2001, kT + 1), false, false, std::nullopt,
                   TransportFailure::kLost, "transaction"},
        AnswerCase{"DataOfAnotherTransaction", startData(kT + 5, 4), true, false, std::nullopt, TransportFailure::kLost,
                   "transaction"},
        AnswerCase{"AnnouncedPastTheBound", startData(kT, 0xFFFFFFFFull) + header(8 + 4 + 4096, packet::kEndData), true,
                   false, std::nullopt, TransportFailure::kTooMuch, "announced 4294967295 bytes"},
        AnswerCase{"MoreThanAnnounced", startData(kT, 2) + dataPacket(packet::kEndData, kT, {1, 2, 3}), true, false,
                   std::nullopt, TransportFailure::kTooMuch, "more data than it announced"},
        AnswerCase{"LessThanAnnounced", startData(kT, 4) + dataPacket(packet::kEndData, kT, {1, 2}), true, false,
                   std::nullopt, TransportFailure::kLost, "announced 4 bytes and sent 2"},
        AnswerCase{"ResponseBeforeTheDataEnded", startData(kT, 4) + responsePacket(0x2001, kT), true, false,
                   std::nullopt, TransportFailure::kLost, "before its data"},
        AnswerCase{"DataNoOneAskedFor", startData(kT, 4), false, false, std::nullopt, TransportFailure::kLost,
                   "no one asked for"},
        AnswerCase{"ResponseTooShort", makePacket(packet::kOperationResponse, {0x01, 0x20}), false, false,
                   std::nullopt, TransportFailure::kLost, "too short"},
        AnswerCase{"PacketShorterThanItsHeader", header(4, packet::kOperationResponse), false, false, std::nullopt,
                   TransportFailure::kLost, "impossible length"},
        AnswerCase{"HugeControlPacket", header(1u << 30, packet::kOperationResponse), false, false, std::nullopt,
                   TransportFailure::kTooMuch, "1073741824 bytes"},
        AnswerCase{"UnknownPacket", makePacket(0x77, {}), false, false, std::nullopt, TransportFailure::kLost,
                   "packet type 0x77"},
        AnswerCase{"ClosedInTheDataPhase", startData(kT, 4) + header(8 + 4 + 4, packet::kEndData), true, true,
                   std::nullopt, TransportFailure::kLost, "closed"},
        AnswerCase{"Silent", {}, false, false, std::nullopt, TransportFailure::kTooSlow, "no answer in time"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PtpIpInitiator, ResponseParametersAreKeptUpToFive) {
    Connected c;
    ASSERT_TRUE(c.initiator.connect({}));
    // The sixth parameter is dropped and the operation still succeeds; a surplus does not put the
    // channel out of step.
    c.command.answer(responsePacket(0x2001, kT, {1, 2, 3, 4, 5, 6}));
    const auto result = c.initiator.run(0x9116, {}, false, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->responseParams, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
}

TEST(PtpIpInitiator, OpenSessionCarriesTransactionZeroAndTheNextCountFromOne) {
    Connected c;
    ASSERT_TRUE(c.initiator.connect({}));
    // The three answers carry IDs 0, 1 and 2 in turn. Since a response of another transaction
    // fails the operation, each run() succeeds only if the initiator expects exactly that ID.
    c.command.answer(responsePacket(0x2001, 0) + responsePacket(0x2001, 1) + responsePacket(0x2001, 2));
    // Skips the InitCommandRequest, so that offsets below count from the first operation's
    // request.
    const std::size_t start = c.command.sent.size();
    const std::array<std::uint32_t, 1> session{1};
    ASSERT_TRUE(c.initiator.run(0x1002, session, false, 0));
    ASSERT_TRUE(c.initiator.run(0x1004, {}, false, 0));
    ASSERT_TRUE(c.initiator.run(0x1004, {}, false, 0)) << c.initiator.error();
    // OperationRequest: length, type, data phase, code, transaction.
    const std::vector<std::uint8_t> sent(c.command.sent.begin() + static_cast<std::ptrdiff_t>(start), c.command.sent.end());
    EXPECT_EQ(readU16(sent, 12), 0x1002);
    EXPECT_EQ(readU32(sent, 14), 0u);
    EXPECT_EQ(readU32(sent, 8), 1u);  // no data phase from the host
    // The first request's own length is where the second begins. With one parameter it is 18 + 4 =
    // 22 bytes, so the second transaction ID lies at 22 + 14 = 36.
    const std::size_t second = readU32(sent, 0);
    EXPECT_EQ(readU32(sent, second + 14), 1u);
}

TEST(PtpIpInitiator, TooManyParametersAreNotSent) {
    Connected c;
    ASSERT_TRUE(c.initiator.connect({}));
    const std::size_t sent = c.command.sent.size();
    const std::array<std::uint32_t, 6> six{};
    EXPECT_FALSE(c.initiator.run(0x1001, six, false, 0));
    // The initiator itself refuses here, before the responder hears of the operation. No answer is
    // scripted, so a request that did go out would end as too slow instead.
    EXPECT_EQ(c.initiator.failure(), TransportFailure::kRefused);
    EXPECT_EQ(c.command.sent.size(), sent);
}

TEST(PtpIpInitiator, PastTheDeadlineNothingIsSent) {
    Connected c;
    ASSERT_TRUE(c.initiator.connect({}));
    // Set after connect(), so the handshake still runs without a limit. The scripted channel
    // ignores deadlines, so the refusal has to come from the initiator's own check.
    c.initiator.setDeadline(std::chrono::steady_clock::now() - std::chrono::seconds(1));
    const std::size_t sent = c.command.sent.size();
    EXPECT_FALSE(c.initiator.run(0x1001, {}, true, kMax));
    EXPECT_EQ(c.initiator.failure(), TransportFailure::kTooSlow);
    EXPECT_EQ(c.command.sent.size(), sent);
}

// Against the emulated body itself: its name, the session, a dataset that decodes,
// and its refusal of an operation it lacks as an answer, not a failure.
TEST(PtpIpInitiator, ReadsTheEmulatedBody) {
    EmulatedCamera camera;
    camera.model = "Canon EOS 7D";
    camera.serialNumber = "0580123456";
    EmulatorChannel command(camera, 1);
    EmulatorChannel event(camera, 2);
    PtpIpInitiator initiator(command, event);
    ASSERT_TRUE(initiator.connect({})) << initiator.error();
    EXPECT_EQ(initiator.responderName(), "Frametick EOS emulator");
    const std::array<std::uint32_t, 1> session{1};
    const auto opened = initiator.run(operation::kOpenSession, session, false, 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->responseCode, response::kOk);
    const auto info = initiator.run(operation::kGetDeviceInfo, {}, true, 64 * 1024);
    ASSERT_TRUE(info) << initiator.error();
    EXPECT_EQ(ptp::decodeDeviceInfo(info->data).model, "Canon EOS 7D");
    const auto refused = initiator.run(operation::kGetObjectHandles, {}, true, 1024);
    // The result is present although the camera declined: the refusal is in responseCode, and
    // failure() stays kNone. Callers must check both.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->responseCode, response::kOperationNotSupported);
    EXPECT_EQ(initiator.failure(), TransportFailure::kNone);
    // A data phase past the caller's bound: refused, and the connection given up.
    EXPECT_FALSE(initiator.run(operation::kGetDeviceInfo, {}, true, 16));
    // Had the declined operation before this put the channel out of step, this would be kLost. The
    // model name alone takes 24 bytes in UTF-16, so the dataset cannot fit in 16.
    EXPECT_EQ(initiator.failure(), TransportFailure::kTooMuch);
}

}  // namespace
}  // namespace frametick::ptpip
