// The virtual SDK is the careful SDK the readings are tested against: it has to fail
// what a real one fails, or those tests would pass for the wrong reason.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "camera/virtual/VirtualAddressSpace.h"
#include "camera/virtual/VirtualSdk.h"

namespace frametick::virtualcam {
namespace {

// Drives the virtual SDK and its address space directly and checks each result code together with
// the state left behind. Most SDK cases share a fixture over a two-camera scenario and go through
// the order the SDK demands: initialise, get the list, get a child, open a session, then read
// properties. Handles and out-parameters live in the fixture, so a later step uses what an earlier
// one stored. The forced-result case builds its own SDKs from an edited scenario, and the last
// case tests the memory alone.
Scenario twoCameras() {
    Scenario s = builtinScenario();
    // Appended, so index 0 stays the built-in camera, whose serial number a later test reads, and
    // index 1 is this one.
    CameraSpec second;
    second.properties[property::kProductName] = PropertyValue::text("second");
    s.cameras.push_back(second);
    return s;
}

class VirtualSdkTest : public ::testing::Test {
protected:
    VirtualSdkTest() : sdk(twoCameras(), memory) {}

    // Up, with the list and camera 0 obtained and its session open.
    void openCamera0() {
        // Each step needs the one before it. The ASSERT macros return from the enclosing function
        // without a value, so this helper has to be void.
        ASSERT_EQ(sdk.initialize(), kSdkOk);
        ASSERT_EQ(sdk.getCameraList(list), kSdkOk);
        ASSERT_EQ(sdk.getChildAtIndex(list, 0, camera), kSdkOk);
        ASSERT_EQ(sdk.openSession(camera), kSdkOk);
    }

    // Declared before sdk because members are constructed in declaration order and the SDK's
    // constructor is given this memory.
    VirtualAddressSpace memory;
    VirtualSdk sdk;
    SdkHandle list = kNullHandle;
    SdkHandle camera = kNullHandle;
    std::uint32_t dataType = 0;
    std::uint32_t size = 0;
    std::uint32_t count = 0;
};

TEST_F(VirtualSdkTest, EveryCallBeforeInitialiseFails) {
    EXPECT_EQ(sdk.getCameraList(list), result::kNotInitialized);
    EXPECT_EQ(sdk.terminate(), result::kNotInitialized);
    // The handle is still null here, yet the answer is the not-initialised code: that check comes
    // ahead of the handle check, which gives kInvalidHandle once the SDK is up.
    EXPECT_EQ(sdk.release(list), result::kNotInitialized);
    EXPECT_EQ(list, kNullHandle);
    EXPECT_EQ(sdk.counters().terminated, 0);
}

TEST_F(VirtualSdkTest, NullWrongKindAndReleasedHandlesFail) {
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    EXPECT_EQ(sdk.getChildCount(kNullHandle, count), result::kInvalidHandle);
    EXPECT_EQ(sdk.openSession(kNullHandle), result::kInvalidHandle);
    EXPECT_EQ(sdk.getPropertySize(kNullHandle, property::kProductName, 0, dataType, size), result::kInvalidHandle);
    EXPECT_EQ(sdk.release(kNullHandle), result::kInvalidHandle);

    ASSERT_EQ(sdk.getCameraList(list), kSdkOk);
    EXPECT_EQ(sdk.openSession(list), result::kInvalidHandle);  // a list is not a camera
    ASSERT_EQ(sdk.getChildAtIndex(list, 0, camera), kSdkOk);
    EXPECT_EQ(sdk.getChildCount(camera, count), result::kInvalidHandle);  // nor a camera a list
    // Two cameras make 0 and 1 the valid indexes, so 2 is the first one past the end. Both failing
    // calls must leave the handle from index 0 in place, since it is released next.
    EXPECT_EQ(sdk.getChildAtIndex(list, 2, camera), result::kInvalidParameter);
    EXPECT_EQ(sdk.getChildAtIndex(list, -1, camera), result::kInvalidParameter);

    ASSERT_EQ(sdk.release(camera), kSdkOk);
    // The variable keeps its old value after the release, so this presents a stale handle rather
    // than a null one.
    EXPECT_EQ(sdk.openSession(camera), result::kInvalidHandle);
    EXPECT_EQ(sdk.release(camera), result::kInvalidHandle);
    ASSERT_EQ(sdk.release(list), kSdkOk);
    EXPECT_EQ(sdk.getChildCount(list, count), result::kInvalidHandle);
}

TEST_F(VirtualSdkTest, HandlesAreCountedUntilEveryReferenceIsReleased) {
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    SdkHandle again = kNullHandle;
    ASSERT_EQ(sdk.getCameraList(list), kSdkOk);
    ASSERT_EQ(sdk.getCameraList(again), kSdkOk);
    ASSERT_EQ(sdk.getChildAtIndex(list, 1, camera), kSdkOk);
    EXPECT_EQ(camera, sdk.cameraObjects().at(1));
    // Three references are held, two to the list and one to the camera, but live handles count
    // objects, which gives 2.
    EXPECT_EQ(sdk.liveHandles(), 2u);
    ASSERT_EQ(sdk.getChildCount(list, count), kSdkOk);
    EXPECT_EQ(count, 2u);

    EXPECT_EQ(sdk.release(list), kSdkOk);
    EXPECT_EQ(sdk.liveHandles(), 2u);  // one reference to the list remains
    EXPECT_EQ(sdk.release(again), kSdkOk);
    EXPECT_EQ(sdk.release(camera), kSdkOk);
    EXPECT_EQ(sdk.liveHandles(), 0u);
}

TEST_F(VirtualSdkTest, PropertyReadsNeedAnOpenSession) {
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    ASSERT_EQ(sdk.getCameraList(list), kSdkOk);
    ASSERT_EQ(sdk.getChildAtIndex(list, 0, camera), kSdkOk);
    std::array<char, 64> buffer{};
    EXPECT_EQ(sdk.getPropertySize(camera, property::kProductName, 0, dataType, size), result::kSessionNotOpen);
    EXPECT_EQ(sdk.getPropertyData(camera, property::kProductName, 0, buffer.size(), buffer.data()),
              result::kSessionNotOpen);
    // Closing a session that was never opened is an error too, and it must not add to the closed
    // count checked at the end.
    EXPECT_EQ(sdk.closeSession(camera), result::kSessionNotOpen);

    ASSERT_EQ(sdk.openSession(camera), kSdkOk);
    // The refused second open leaves one session open and is not counted, so sessionsOpened is
    // still 1 below.
    EXPECT_EQ(sdk.openSession(camera), result::kSessionAlreadyOpen);
    EXPECT_EQ(sdk.openSessions(), 1u);
    EXPECT_EQ(sdk.getPropertySize(camera, property::kProductName, 0, dataType, size), kSdkOk);
    EXPECT_EQ(dataType, kDataTypeString);
    EXPECT_EQ(sdk.getPropertySize(camera, 0xDEAD, 0, dataType, size), result::kPropertyUnavailable);
    EXPECT_EQ(sdk.getPropertySize(camera, property::kProductName, 1, dataType, size), result::kInvalidParameter);

    ASSERT_EQ(sdk.closeSession(camera), kSdkOk);
    EXPECT_EQ(sdk.openSessions(), 0u);
    EXPECT_EQ(sdk.getPropertySize(camera, property::kProductName, 0, dataType, size), result::kSessionNotOpen);
    // These are running totals, unlike openSessions(), which has dropped back to 0.
    EXPECT_EQ(sdk.counters().sessionsOpened, 1);
    EXPECT_EQ(sdk.counters().sessionsClosed, 1);
}

TEST_F(VirtualSdkTest, GetDataWritesExactlyTheValueAndNothingWhenTheBufferIsTooSmall) {
    openCamera0();
    ASSERT_EQ(sdk.getPropertySize(camera, property::kSerialNumber, 0, dataType, size), kSdkOk);
    const std::string serial = "VC0000000001";
    // The reported size includes the terminator: 12 characters plus 1 gives 13.
    ASSERT_EQ(size, serial.size() + 1);

    std::array<char, 32> buffer;
    // A filler that is not in the serial makes any stray write visible.
    buffer.fill('#');
    // 12 bytes would hold the characters but not the terminator, and even then no partial value
    // may be written.
    EXPECT_EQ(sdk.getPropertyData(camera, property::kSerialNumber, 0, size - 1, buffer.data()),
              result::kBufferTooSmall);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(buffer.size(), '#'));

    EXPECT_EQ(sdk.getPropertyData(camera, property::kSerialNumber, 0, size, buffer.data()), kSdkOk);
    EXPECT_EQ(std::string(buffer.data()), serial);
    // The value fills indexes 0 to 12, so index 13 is the first byte beyond it.
    EXPECT_EQ(buffer[size], '#');  // nothing past the value
    EXPECT_EQ(sdk.getPropertyData(camera, property::kSerialNumber, 0, size, nullptr), result::kInvalidParameter);
}

TEST(VirtualSdkForced, ForcedResultsReplaceTheOperation) {
    Scenario s = builtinScenario();
    s.results[SdkOperation::Initialize] = 0xABCD;
    s.cameras[0].properties[property::kArtist].sizeFailure = 0x77;
    VirtualAddressSpace memory;
    VirtualSdk sdk(s, memory);
    EXPECT_EQ(sdk.initialize(), 0xABCDu);
    // A forced result stands in for the work as well as the code: the SDK stays down and the
    // counter does not move.
    EXPECT_FALSE(sdk.isInitialized());
    EXPECT_EQ(sdk.counters().initialized, 0);

    // Without this the second SDK could not initialise either. Clearing the results leaves the
    // size failure on the artist property in place, and it is checked below.
    s.results.clear();
    s.results[SdkOperation::GetPropertyData] = 0x99;
    VirtualAddressSpace memory2;
    VirtualSdk sdk2(s, memory2);
    SdkHandle list = kNullHandle, camera = kNullHandle;
    std::uint32_t type = 0, size = 0;
    ASSERT_EQ(sdk2.initialize(), kSdkOk);
    ASSERT_EQ(sdk2.getCameraList(list), kSdkOk);
    ASSERT_EQ(sdk2.getChildAtIndex(list, 0, camera), kSdkOk);
    ASSERT_EQ(sdk2.openSession(camera), kSdkOk);
    EXPECT_EQ(sdk2.getPropertySize(camera, property::kArtist, 0, type, size), 0x77u);
    // The size failure belongs to one property, so another on the same camera still answers.
    EXPECT_EQ(sdk2.getPropertySize(camera, property::kOwnerName, 0, type, size), kSdkOk);
    std::array<char, 64> buffer{};
    // A result forced on the operation applies even though the session, size and buffer are all in
    // order.
    EXPECT_EQ(sdk2.getPropertyData(camera, property::kOwnerName, 0, size, buffer.data()), 0x99u);
}

TEST(VirtualAddressSpaceTest, ReadsOutsideWhatWasAllocatedAreUnreadable) {
    VirtualAddressSpace memory;
    const std::uint32_t low = memory.allocate(Half::Low, 6);  // padded to 8
    const std::uint32_t high = memory.allocate(Half::High, 4);
    EXPECT_EQ(low & 0x80000000u, 0u);
    EXPECT_EQ(high & 0x80000000u, 0x80000000u);
    EXPECT_EQ(low % 4, 0u);
    memory.write32(low, 0x11223344u);
    memory.write16(low + 4, 0xBEEF);
    EXPECT_EQ(memory.read32(low), 0x11223344u);
    EXPECT_EQ(memory.read16(low), 0x3344u);  // little-endian
    EXPECT_EQ(memory.read16(low + 4), 0xBEEFu);
    EXPECT_EQ(memory.read32(low + 4), 0x0000BEEFu);  // zero-filled padding
    // Four bytes from offset 5 cover 5 to 8, and the padded block ends at 7.
    EXPECT_EQ(memory.read32(low + 5), std::nullopt);  // runs past the end
    EXPECT_EQ(memory.read32(low + 8), std::nullopt);
    EXPECT_EQ(memory.read32(low - 4), std::nullopt);
    EXPECT_EQ(memory.read32(0), std::nullopt);
    EXPECT_EQ(memory.read32(high + 4), std::nullopt);
    // The second byte of this read would lie past the top of the 32-bit range.
    EXPECT_EQ(memory.read16(0xFFFFFFFFu), std::nullopt);
    // Writes outside a block throw, whereas reads there return nullopt.
    EXPECT_THROW(memory.write32(low + 8, 1), std::out_of_range);
}

}  // namespace
}  // namespace frametick::virtualcam
