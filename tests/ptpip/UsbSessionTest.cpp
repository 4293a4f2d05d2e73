// The emulated body's USB transport: PTP's bulk containers in and out, with the same
// answers as over PTP/IP, and the hostile modes as a cable shows them.

#include <gtest/gtest.h>

#include "PtpIpPacket.h"
#include "UsbSession.h"
#include "camera/virtual/Scenario.h"

namespace frametick::ptpip {
namespace {

std::vector<std::uint8_t> command(std::uint16_t code, std::uint32_t transaction, std::vector<std::uint32_t> params = {}) {
    PacketWriter w;
    w.u32(static_cast<std::uint32_t>(usb_container::kHeaderSize + 4 * params.size()));
    w.u16(usb_container::kCommand);
    w.u16(code);
    w.u32(transaction);
    for (auto p : params) w.u32(p);
    return w.take();
}

struct Container {
    std::uint32_t length;
    std::uint16_t type;
    std::uint16_t code;
    std::uint32_t transaction;
};

Container header(const UsbReply& r) {
    return {readU32(r.bytes, 0), readU16(r.bytes, 4), readU16(r.bytes, 6), readU32(r.bytes, 8)};
}

EmulatedCamera body(const HostileMode& hostile = {}) {
    EmulatedCamera camera;
    camera.eos = false;
    camera.manufacturer = "Nikon Corporation";
    camera.model = "D5300";
    camera.hostile = hostile;
    return camera;
}

std::vector<UsbReply> send(UsbSession& session, const std::vector<std::uint8_t>& bytes) {
    return session.receive(bytes.data(), bytes.size());
}

TEST(UsbSession, AnOperationWithDataGivesADataContainerThenTheResponse) {
    const auto camera = body();
    UsbSession session(camera);
    const auto replies = send(session, command(operation::kGetDeviceInfo, 0));
    ASSERT_EQ(replies.size(), 2u);
    const auto data = header(replies[0]);
    EXPECT_EQ(data.type, usb_container::kData);
    EXPECT_EQ(data.code, operation::kGetDeviceInfo);
    EXPECT_EQ(data.length, replies[0].bytes.size());
    const auto response = header(replies[1]);
    EXPECT_EQ(response.type, usb_container::kResponse);
    EXPECT_EQ(response.code, response::kOk);
    EXPECT_EQ(response.length, usb_container::kHeaderSize);
}

TEST(UsbSession, ACommandSplitOverTransfersAndTwoInOneAreEachAnswered) {
    const auto camera = body();
    UsbSession session(camera);
    const auto open = command(operation::kOpenSession, 1, {1});
    EXPECT_TRUE(session.receive(open.data(), 5).empty());
    auto replies = session.receive(open.data() + 5, open.size() - 5);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(header(replies[0]).code, response::kOk);
    auto both = command(operation::kGetStorageIds, 2);
    const auto close = command(operation::kCloseSession, 3);
    both.insert(both.end(), close.begin(), close.end());
    replies = send(session, both);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(header(replies[0]).type, usb_container::kData);
    EXPECT_EQ(header(replies[1]).transaction, 2u);
    EXPECT_EQ(header(replies[2]).transaction, 3u);
}

TEST(UsbSession, TheHostsDataPhaseIsWaitedForBeforeTheResponse) {
    const auto camera = body();
    UsbSession session(camera);
    send(session, command(operation::kOpenSession, 1, {1}));
    EXPECT_TRUE(send(session, command(operation::kSetDevicePropValue, 2, {0xD1A1})).empty());
    PacketWriter data;
    data.u32(usb_container::kHeaderSize + 2);
    data.u16(usb_container::kData);
    data.u16(operation::kSetDevicePropValue);
    data.u32(2);
    data.u16(1);
    const auto replies = send(session, data.bytes());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(header(replies[0]).type, usb_container::kResponse);
    EXPECT_EQ(header(replies[0]).code, response::kOk);
}

TEST(UsbSession, APaddedDeviceInfoAnnouncesItsZerosAndStreamsThem) {
    HostileMode padded;
    padded.deviceInfoPadding = 1u << 20;
    const auto camera = body(padded);
    UsbSession session(camera);
    const auto replies = send(session, command(operation::kGetDeviceInfo, 0));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].zeros, padded.deviceInfoPadding);
    EXPECT_EQ(replies[0].zerosAt, replies[0].bytes.size());
    EXPECT_EQ(header(replies[0]).length, replies[0].size());
    EXPECT_EQ(header(replies[1]).type, usb_container::kResponse);
}

TEST(UsbSession, ABodyThatHangsUpOrStallsFallsSilent) {
    HostileMode drop;
    drop.dropAt = operation::kOpenSession;
    HostileMode stall;
    stall.stallFrom = operation::kOpenSession;
    for (const auto& hostile : {drop, stall}) {
        const auto camera = body(hostile);
        UsbSession session(camera);
        const auto replies = send(session, command(operation::kOpenSession, 1, {1}));
        EXPECT_TRUE(session.silent());
        EXPECT_EQ(replies.size(), hostile.stallFrom ? 1u : 0u);
        if (hostile.stallFrom) {
            EXPECT_TRUE(replies[0].stall);
        }
        EXPECT_TRUE(send(session, command(operation::kGetDeviceInfo, 2)).empty());
    }
}

// A host that opens the body again without unplugging it (the next reading) is told
// an EOS body's values again.
TEST(UsbSession, EachSessionOfAnEosBodyReportsItsValuesAgain) {
    EmulatedCamera camera;
    camera.shutterCount = 12345;
    UsbSession session(camera);
    std::uint32_t transaction = 0;
    for (int reading = 0; reading < 2; ++reading) {
        send(session, command(operation::kOpenSession, ++transaction, {1}));
        const auto events = send(session, command(operation::kEosGetEvent, ++transaction));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_GT(events[0].bytes.size(), usb_container::kHeaderSize + 8) << "reading " << reading;
        send(session, command(operation::kCloseSession, ++transaction));
    }
}

TEST(UsbSession, AContainerWithABadLengthBreaksTheSession) {
    const auto camera = body();
    UsbSession session(camera);
    auto bad = command(operation::kGetDeviceInfo, 0);
    bad[0] = 4;  // shorter than its header
    EXPECT_TRUE(send(session, bad).empty());
    EXPECT_TRUE(session.broken());
}

}  // namespace
}  // namespace frametick::ptpip
