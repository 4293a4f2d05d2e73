// The libgphoto2 SDK without a camera: what it does with calls out of order, bad
// handles and bad ports, that it gives back what it took, and what it tells the user
// when a camera cannot be opened.

#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "camera/gphoto2/Gphoto2Result.h"
#include "camera/gphoto2/Gphoto2Sdk.h"
#include "camera/gphoto2/MakerCounters.h"
#include "camera/gphoto2/OpenFailureNotes.h"
#include "camera/gphoto2/PrivateDriverDir.h"
#include "camera/gphoto2/PtpIpAddress.h"
#include "camera/gphoto2/StderrCapture.h"

namespace frametick::gphoto2 {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
public:
    // The old value is copied before setenv, which may overwrite or free the memory getenv pointed
    // to.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was set but empty is put back as empty. Only one that did not exist is
        // removed.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Counts the private driver folders directly inside `dir` by their name prefix, without going into
// subfolders.
std::size_t privateDirsIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("frametick-camlibs-")) ++n;
    return n;
}

// Gives each test a temporary folder of its own and points TMPDIR at it, so that the driver
// folders counted there can only come from that test's SDK.
class Gphoto2SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The system's folder has to be looked up before TMPDIR is changed below. mkdtemp then
        // writes the final name over the X's in this string.
        std::string pattern = (fs::temp_directory_path() / "frametick-tmp-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        tmp_ = pattern;
        tmpEnv_.emplace("TMPDIR", tmp_.string());
    }
    void TearDown() override {
        // TMPDIR is put back first, so that it never names a folder already removed.
        tmpEnv_.reset();
        std::error_code ignored;
        // The error_code form does not throw, so a folder that cannot be removed does not fail the
        // test.
        fs::remove_all(tmp_, ignored);
    }
    fs::path tmp_;
    // Optional because it can only be set once the folder exists, and has to end before the folder
    // is removed.
    std::optional<ScopedEnv> tmpEnv_;
};

TEST_F(Gphoto2SdkTest, EveryCallBeforeInitialiseFails) {
    Gphoto2Sdk sdk;
    SdkHandle list = kNullHandle;
    std::uint32_t count = 0, type = 0, size = 0;
    SdkHandle child = kNullHandle;
    char buffer[8] = {};
    // No handle 0x1000 was ever given out, yet the answer is "not initialised" and not "invalid
    // handle": the state of the SDK is checked before the handle.
    EXPECT_EQ(sdk.getCameraList(list), result::kNotInitialized);
    EXPECT_EQ(sdk.getChildCount(0x1000, count), result::kNotInitialized);
    EXPECT_EQ(sdk.getChildAtIndex(0x1000, 0, child), result::kNotInitialized);
    EXPECT_EQ(sdk.openSession(0x1000), result::kNotInitialized);
    EXPECT_EQ(sdk.getPropertySize(0x1000, property::kProductName, 0, type, size), result::kNotInitialized);
    EXPECT_EQ(sdk.getPropertyData(0x1000, property::kProductName, 0, sizeof buffer, buffer), result::kNotInitialized);
    EXPECT_EQ(sdk.closeSession(0x1000), result::kNotInitialized);
    EXPECT_EQ(sdk.release(0x1000), result::kNotInitialized);
    EXPECT_EQ(sdk.terminate(), result::kNotInitialized);
    // This call returns no result code, so its failure shows as an empty value.
    EXPECT_FALSE(sdk.shutterCounter(0x1000));
}

TEST_F(Gphoto2SdkTest, PrivateDriverFolderLivesFromInitialiseToShutDown) {
    Gphoto2Sdk sdk;
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    EXPECT_EQ(privateDirsIn(tmp_), 1u);
    // A second initialise is refused and does not end the running one: terminate still succeeds
    // after it.
    EXPECT_EQ(sdk.initialize(), result::kAlreadyInitialized);
    EXPECT_EQ(sdk.terminate(), kSdkOk);
    EXPECT_EQ(privateDirsIn(tmp_), 0u);
    // And again: every run starts from nothing.
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    EXPECT_EQ(sdk.terminate(), kSdkOk);
    EXPECT_EQ(privateDirsIn(tmp_), 0u);
}

TEST_F(Gphoto2SdkTest, MissingDriverFailsInitialiseWithANote) {
    // CAMLIBS tells libgphoto2 where its camera drivers are. Being declared before the SDK, it is
    // put back only after the SDK is gone.
    ScopedEnv camlibs("CAMLIBS", (tmp_ / "no-such-folder").string());
    Gphoto2Sdk sdk;
    EXPECT_EQ(sdk.initialize(), result::kDriverMissing);
    EXPECT_FALSE(sdk.isInitialized());
    ASSERT_EQ(sdk.notes().size(), 1u);
    EXPECT_NE(sdk.notes()[0].find("ptp2.so"), std::string::npos);
    // A failed initialise leaves no private folder behind, although terminate is never called.
    EXPECT_EQ(privateDirsIn(tmp_), 0u);
}

TEST_F(Gphoto2SdkTest, HandlesAreCheckedAndGivenBack) {
    // The given port is the list's single entry. The camera is never opened in this test, so
    // nothing needs to listen there.
    Gphoto2Sdk sdk("ptpip:127.0.0.1:1:1");
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    SdkHandle list = kNullHandle;
    ASSERT_EQ(sdk.getCameraList(list), kSdkOk);
    std::uint32_t count = 0;
    ASSERT_EQ(sdk.getChildCount(list, count), kSdkOk);
    EXPECT_EQ(count, 1u);
    SdkHandle camera = kNullHandle;
    // With one camera only index 0 is valid; the failures on both sides of it must not create a
    // handle, which the count of live handles below confirms.
    EXPECT_EQ(sdk.getChildAtIndex(list, 1, camera), result::kIndexOutOfRange);
    EXPECT_EQ(sdk.getChildAtIndex(list, -1, camera), result::kIndexOutOfRange);
    ASSERT_EQ(sdk.getChildAtIndex(list, 0, camera), kSdkOk);
    EXPECT_NE(camera, list);

    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(sdk.getChildCount(camera, count), result::kInvalidHandle);  // a camera is no list
    EXPECT_EQ(sdk.openSession(list), result::kInvalidHandle);           // a list is no camera
    // The handle itself is accepted here: what is missing is the session, and the error says so.
    EXPECT_EQ(sdk.getPropertySize(camera, property::kProductName, 0, type, size), result::kSessionNotOpen);
    EXPECT_EQ(sdk.closeSession(camera), result::kSessionNotOpen);
    EXPECT_FALSE(sdk.shutterCounter(camera));
    // The list and the camera. None of the refused calls above added or dropped a handle.
    EXPECT_EQ(sdk.liveHandles(), 2u);

    EXPECT_EQ(sdk.release(camera), kSdkOk);
    EXPECT_EQ(sdk.release(camera), result::kInvalidHandle);  // never taken for a later object
    // The list is still valid after its camera has been released: each handle is given back on its
    // own.
    EXPECT_EQ(sdk.release(list), kSdkOk);
    EXPECT_EQ(sdk.liveHandles(), 0u);
    EXPECT_EQ(sdk.terminate(), kSdkOk);
}

TEST_F(Gphoto2SdkTest, UnknownPortKindFailsTheCameraList) {
    Gphoto2Sdk sdk("serial:/dev/ttyS0");
    // Initialise does not judge the port. An unknown kind only shows when the cameras are listed.
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    SdkHandle list = kNullHandle;
    EXPECT_EQ(sdk.getCameraList(list), result::kUnknownPort);
    // The failed call leaves no handle behind, so there is nothing to release before terminate.
    EXPECT_EQ(list, kNullHandle);
    EXPECT_EQ(sdk.terminate(), kSdkOk);
}

TEST(Gphoto2Result, LibraryFailuresKeepTheirCode) {
    EXPECT_EQ(result::fromLibrary(GP_OK), kSdkOk);
    // Library errors are negative, and the number without its sign goes into the low bits:
    // GP_ERROR_IO is -7 and gives 7, GP_ERROR_IO_USB_CLAIM is -53 and gives 53.
    EXPECT_EQ(result::fromLibrary(GP_ERROR_IO), result::kLibraryError | 7u);
    EXPECT_EQ(result::fromLibrary(GP_ERROR_IO_USB_CLAIM), result::kLibraryError | 53u);
}

// One row of the table below: a failure to open, the cause it must be classified as, and words
// that its remedy line must contain.
struct CauseCase {
    // Becomes part of the test's name, where googletest allows only letters, digits and
    // underscores.
    const char* name;
    OpenFailure failure;
    OpenFailureCause cause;
    const char* remedyWords;  // in the notes; empty: no remedy line
};

class OpenFailureCauses : public ::testing::TestWithParam<CauseCase> {};

TEST_P(OpenFailureCauses, ClassifiedAndExplained) {
    const auto& c = GetParam();
    EXPECT_EQ(classify(c.failure), c.cause);
    const auto notes = openFailureNotes(c.failure);
    ASSERT_FALSE(notes.empty());
    // rfind with position 0 only looks at the start, so this checks a prefix. The first note is
    // always the summary, and it names the port as well.
    EXPECT_EQ(notes.front().rfind("libgphoto2 could not open the camera", 0), 0u) << notes.front();
    EXPECT_NE(notes.front().find(c.failure.port), std::string::npos);
    for (const auto& message : c.failure.messages) {
        bool shown = false;
        // The whole note has to match, so the library's words must be quoted unchanged and on a
        // line of their own.
        for (const auto& note : notes) shown = shown || note == "libgphoto2: " + message;
        EXPECT_TRUE(shown) << message;
    }
    for (const auto& line : c.failure.driverOutput) {
        bool shown = false;
        // Lines the driver printed carry a different prefix from the messages it reported, so the
        // user can tell the two apart.
        for (const auto& note : notes) shown = shown || note == "libgphoto2 printed: " + line;
        EXPECT_TRUE(shown) << line;
    }
    bool remedy = false;
    // The test for empty words has to come first: searching for an empty string succeeds in any
    // note, and would find a remedy where there is none.
    for (const auto& note : notes) remedy = remedy || (*c.remedyWords && note.find(c.remedyWords) != std::string::npos);
    EXPECT_EQ(remedy, *c.remedyWords != '\0');
    // Leaves no room for an unexpected note. The row networkRefusedPrinted gives 1 summary + 1
    // message + 1 printed line + 1 remedy = 4; cameraRefused gives 1 + 1 + 0 + 0 = 2.
    EXPECT_EQ(notes.size(), 1 + c.failure.messages.size() + c.failure.driverOutput.size() + (*c.remedyWords ? 1u : 0u));
}

// Each failure lists port, camera name, library code, messages, two flags and the printed lines.
// The first flag is set only in nodeDenied, the second only in the ptpip rows. GP_ERROR_IO appears
// under every cause, so the code alone does not decide: the flags and the words in the messages
// do.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailureCauses,
    ::testing::Values(
        CauseCase{"claimed", {"usb:001,007", "Canon EOS 7D", GP_ERROR_IO_USB_CLAIM, {}, false, false, {}},
                  OpenFailureCause::DeviceBusy, "gvfs-gphoto2-volume-monitor"},
        CauseCase{"locked", {"usb:001,007", "Canon EOS 7D", GP_ERROR_IO_LOCK, {}, false, false, {}},
                  OpenFailureCause::DeviceBusy, "systemctl --user stop"},
        CauseCase{"busyInWords",
                  {"usb:001,007", "Canon EOS 7D", GP_ERROR_IO, {"Could not claim interface 0 (Device or resource busy)"}, false, false, {}},
                  OpenFailureCause::DeviceBusy, "gvfs-gphoto2-volume-monitor"},
        CauseCase{"nodeDenied", {"usb:001,007", "Canon EOS 7D", GP_ERROR_IO, {}, true, false, {}},
                  OpenFailureCause::NoPermission, "plugdev"},
        CauseCase{"libusbAccess",
                  {"usb:001,007", "Canon EOS 7D", GP_ERROR_IO, {"Could not open USB device (LIBUSB_ERROR_ACCESS)"}, false, false, {}},
                  OpenFailureCause::NoPermission, "60-libgphoto2-6.rules"},
        CauseCase{"networkSilent", {"ptpip:192.168.1.23", "PTP/IP Camera", GP_ERROR_IO, {}, false, true, {}},
                  OpenFailureCause::Unreachable, "Nothing answered"},
        CauseCase{"networkTimeout", {"ptpip:192.168.1.23", "PTP/IP Camera", GP_ERROR_TIMEOUT, {}, false, true, {}},
                  OpenFailureCause::Unreachable, "Nothing answered"},
        // The camera answered and refused: its own words, no guess at a remedy.
        CauseCase{"cameraRefused", {"ptpip:192.168.1.23", "PTP/IP Camera", GP_ERROR, {"PTP General Error"}, false, true, {}},
                  OpenFailureCause::Unknown, ""},
        // What the PTP/IP transport printed is quoted; its words can name the cause too.
        CauseCase{"networkRefusedPrinted",
                  {"ptpip:192.168.1.23", "PTP/IP Camera", GP_ERROR, {"PTP I/O Error"}, false, true,
                   {"connect cmd: Connection refused"}},
                  OpenFailureCause::Unreachable, "Nothing answered"},
        CauseCase{"usbIoUnknown", {"usb:001,007", "Canon EOS 7D", GP_ERROR_IO, {}, false, false, {}},
                  OpenFailureCause::Unknown, ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OpenFailureNotes, WhatTheLibraryReportedIsQuotedWithControlCharactersEscaped) {
    // Byte 0x1b is the escape character, with which a terminal command starts. Both ways in are
    // covered: a message and a printed line.
    const OpenFailure failure{"ptpip:192.168.1.23", "PTP/IP Camera", GP_ERROR, {"name \x1b[2J"}, false, true,
                              {"connect cmd: \x1b[31mred"}};
    const auto notes = openFailureNotes(failure);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "libgphoto2: name \\u001b[2J"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "libgphoto2 printed: connect cmd: \\u001b[31mred"), notes.end());
}

TEST(UsbDeviceNode, PortsNameTheirNodeOthersNone) {
    EXPECT_EQ(usbDeviceNode("usb:001,007"), "/dev/bus/usb/001/007");
    // Both numbers are padded to three digits, as the device folders are named: 3 and 12 become
    // 003 and 012.
    EXPECT_EQ(usbDeviceNode("usb:3,12"), "/dev/bus/usb/003/012");
    // From here on an empty result means that there is no node. Both numbers have to be present,
    // made of digits and at most three long, so text such as "../../etc" never becomes part of a
    // path.
    EXPECT_EQ(usbDeviceNode("usb:"), "");
    EXPECT_EQ(usbDeviceNode("usb:1"), "");
    EXPECT_EQ(usbDeviceNode("usb:1,x"), "");
    EXPECT_EQ(usbDeviceNode("usb:../../etc,1"), "");
    EXPECT_EQ(usbDeviceNode("usb:1234,1"), "");
    EXPECT_EQ(usbDeviceNode("ptpip:1.2.3.4"), "");
}

// A range widget's float becomes a count only where a 32-bit value can hold it:
// converting one past a 64-bit integer's range is undefined behaviour.
TEST(RangeValueText, WholePartWithinThirtyTwoBitsElseNothing) {
    struct Case {
        float value;
        std::optional<std::string> text;
    };
    // The accepted range joins signed and unsigned 32-bit values, from -2^31 up to but not
    // including 2^32. Fractions are cut off, not rounded: 12345.75 gives 12345. The edge values
    // are neighbouring floats, which lie 256 apart there: 4294967296 - 256 = 4294967040.
    const Case cases[] = {
        {0.0f, "0"},
        {12345.0f, "12345"},
        {12345.75f, "12345"},
        {-1.0f, "-1"},
        {-2147483648.0f, "-2147483648"},
        {4294967040.0f, "4294967040"},  // the largest float below 2^32
        {4294967296.0f, std::nullopt},  // 2^32
        {9.3e18f, std::nullopt},        // past 2^63
        {-2147483904.0f, std::nullopt}, // the next float below -2^31
        {-3.0e38f, std::nullopt},
        {std::numeric_limits<float>::infinity(), std::nullopt},
        {-std::numeric_limits<float>::infinity(), std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rangeValueText(c.value), c.text) << c.value;
}

TEST(StderrCapture, KeepsTheLinesOffStandardErrorAndGivesThemBack) {
    std::vector<std::string> lines;
    {
        StderrCapture capture;
        // The empty line between the two texts is dropped from the result.
        std::fprintf(stderr, "connect cmd: Connection refused\n\nfailed to scan for port in abc\n");
        const std::string direct = "written past stdio\n";
        // Writes to descriptor 2 directly, so a capture that only replaced the stdio stream would
        // miss this line.
        ASSERT_EQ(::write(2, direct.data(), direct.size()), static_cast<ssize_t>(direct.size()));
        // At most 16 lines of at most 200 characters each. Finishing inside the block ends the
        // capture before the results are checked.
        lines = capture.finish(16, 200);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"connect cmd: Connection refused", "failed to scan for port in abc",
                                               "written past stdio"}));
    // Standard error is the terminal's again: a second capture starts empty.
    StderrCapture again;
    // Nothing from the first capture may turn up here.
    EXPECT_TRUE(again.finish(16, 200).empty());
}

TEST(StderrCapture, BoundsLinesAndTheirLength) {
    StderrCapture capture;
    // Ten lines of more than 300 characters each, so both limits below are exceeded.
    for (int i = 0; i < 10; ++i) std::fprintf(stderr, "line %d %s\n", i, std::string(300, 'x').c_str());
    const auto lines = capture.finish(3, 20);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "line 0 xxxxxxxxxxxxx");
    // The lines kept are the first ones; what comes after the third is dropped.
    EXPECT_EQ(lines[2].substr(0, 7), "line 2 ");
}

TEST(NumericPtpIpPort, NumericAddressesStayNamesAreLookedUp) {
    std::string error;
    EXPECT_EQ(numericPtpIpPort("ptpip:192.168.1.23", error), "ptpip:192.168.1.23");
    // The two port numbers after the address are kept as they are.
    EXPECT_EQ(numericPtpIpPort("ptpip:127.0.0.1:15740:15741", error), "ptpip:127.0.0.1:15740:15741");
    // localhost comes from the hosts file: no name server is asked.
    EXPECT_EQ(numericPtpIpPort("ptpip:localhost:5000", error), "ptpip:127.0.0.1:5000");
    // Without a port in the input none is added.
    EXPECT_EQ(numericPtpIpPort("ptpip:localhost", error), "ptpip:127.0.0.1");
    // One string is shared by all the calls above, so this shows that none of them reported an
    // error.
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace frametick::gphoto2

namespace frametick::gphoto2 {
namespace {

// Which counter a maker's body is read by, and how its value holds the count.
TEST(MakerCounters, EachMakerItsOwnCounterAndNoneForMakersWithout) {
    // Compares addresses: the maker must refer to this very counter object, not to an equal copy.
    EXPECT_EQ(makerOf("Canon Inc.")->counter, &kCanonCounter);
    EXPECT_EQ(makerOf("FUJIFILM")->counter, &kFujifilmCounter);
    EXPECT_EQ(makerOf("OLYMPUS")->counter, &kOlympusCounter);
    EXPECT_EQ(makerOf("OMSYSTEM")->counter, &kOmSystemCounter);
    // Leading spaces in the maker's name are ignored.
    EXPECT_EQ(makerOf("  OM Digital Solutions")->counter, &kOmSystemCounter);
    // 0xD310 and 0xD059 mean other things to these makers: never read as counts.
    EXPECT_EQ(makerOf("Nikon Corporation")->counter, nullptr);
    EXPECT_EQ(makerOf("Sony Corporation")->counter, nullptr);
    // An unknown or empty maker gives no entry at all, unlike a known maker without a counter,
    // whose entry has a null counter. Callers need to check both before using one.
    EXPECT_EQ(makerOf("Hasselblad"), nullptr);
    EXPECT_EQ(makerOf(""), nullptr);
}

TEST(MakerCounters, FujifilmCountsInTheHighHalfOrAsTheyAre) {
    // A raw counter value and the count it must give; an empty count means that the value is
    // refused.
    struct Case {
        std::uint64_t value;
        std::optional<std::uint32_t> count;
    };
    // When the low 16 bits are zero, the count is in the high half: 886767616 / 65536 = 13531.
    // Otherwise the value is the count: 70001 is 65536 + 4465, so its low half is not zero and it
    // stays whole. 2^32 also has a zero low half and would shift to 65536, but it does not fit in
    // 32 bits and gives nothing.
    for (const auto& c : {Case{886767616, 13531},   // X-T3
                          Case{1056899072, 16127},  // X-T4
                          Case{166002688, 2533},    // GFX100S
                          Case{1363, 1363},         // GFX100 II, unshifted
                          Case{70001, 70001},       // unshifted past 16 bits: the low half is not zero
                          Case{0, 0},
                          Case{1ull << 32, std::nullopt}})
        EXPECT_EQ(countFromCounter(c.value, CounterForm::FujifilmHighHalf), c.count) << c.value;
    // The same value in the plain form is not shifted: the form decides, not the value alone.
    EXPECT_EQ(countFromCounter(886767616, CounterForm::Plain), 886767616u);
}

}  // namespace
}  // namespace frametick::gphoto2
