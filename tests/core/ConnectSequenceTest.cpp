// One reading on the virtual camera, through a probe that logs each SDK call: the
// status texts in order, the fields written, the calls made, and everything given
// back, for a good run, a failure at each step, and values of awkward sizes.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RunChecks.h"
#include "SdkProbe.h"

namespace frametick {
namespace {

using test::ProbedBackend;
using virtualcam::CameraSpec;
using virtualcam::PropertyValue;
using virtualcam::Scenario;
namespace st = status;

const std::string kProduct = "Canon EOS 5D Mark III";
const std::string kSerial = "012345678901";
const std::string kFirmware = "1.3.3";
const std::string kOwner = "Ada Lovelace";
const std::string kArtist = "A. Lovelace";
const std::string kCopyright = "\xA9 2024 A. Lovelace";  // the ANSI byte, passed on as it is
constexpr std::uint32_t kCount = 48213;

// Has a value for each of the seven fields, so a field left unwritten in a test comes from the
// change that test made and not from the camera.
CameraSpec goodCamera() {
    CameraSpec camera;
    camera.properties = {
        {property::kProductName, PropertyValue::text(kProduct)},
        {property::kSerialNumber, PropertyValue::text(kSerial)},
        {property::kFirmwareVersion, PropertyValue::text(kFirmware)},
        {property::kOwnerName, PropertyValue::text(kOwner)},
        {property::kArtist, PropertyValue::text(kArtist)},
        {property::kCopyright, PropertyValue::text(kCopyright)},
    };
    camera.shutterCount = kCount;
    return camera;
}

Scenario withCamera(CameraSpec camera) {
    Scenario s;
    s.cameras.push_back(std::move(camera));
    return s;
}

// Each call edits a fresh scenario, so rows cannot affect one another. The change runs before this
// function returns, so the lambdas in runCases may capture that function's local strings by
// reference.
template <typename Change>
Scenario goodScenarioWith(Change change) {
    Scenario s = withCamera(goodCamera());
    change(s);
    return s;
}

// The call returns this code instead of throwing; faults by exception are in
// ConnectSequenceFaultTest. The code is set for the operation, not for one call: with
// GetPropertyData no text field gets filled.
Scenario failing(SdkOperation op, SdkResult code = virtualcam::result::kInternalError) {
    return goodScenarioWith([&](Scenario& s) { s.results[op] = code; });
}

// Sets the bytes and the reported size separately: "ABCD" with 4 is a value without a closing
// zero, and "AB\0CD\0" with 6 has one in the middle. That row gives std::string an explicit
// length, since a string built from the bare literal would end at the first zero.
PropertyValue raw(std::string bytes, std::uint32_t reportedSize) {
    PropertyValue v;
    v.bytes = std::move(bytes);
    v.reportedSize = reportedSize;
    return v;
}

using Fields = std::map<Field, std::string>;

const Fields kGoodFields{
    {Field::Edit1, kProduct}, {Field::Edit2, kSerial}, {Field::Edit3, kFirmware}, {Field::Edit4, "48213"},
    {Field::Edit5, kOwner},   {Field::Edit6, kArtist}, {Field::Edit7, kCopyright},
};

// A text replaces the good one; nullopt removes the field, which means it must stay unwritten.
// That differs from an empty text: EmptyValue expects Edit6 written as "", while PropertyMissing
// expects no write to Edit5.
Fields goodFieldsWith(std::initializer_list<std::pair<const Field, std::optional<std::string>>> changes) {
    Fields f = kGoodFields;
    for (const auto& [field, text] : changes) {
        if (text) f[field] = *text;
        else f.erase(field);
    }
    return f;
}

const std::vector<std::string_view> kOpened{st::kInitialized, st::kGettingCameraList, st::kCameraFound,
                                            st::kConnecting, st::kConnected};
std::vector<std::string_view> opened(std::initializer_list<std::string_view> rest) {
    auto h = kOpened;
    h.insert(h.end(), rest);
    return h;
}
const auto kGoodRun = opened({st::kSessionClosed, st::kDisconnected, st::kDone});
// The run ends without kDone when the count is absent or 0. A negative count still ends with it,
// so the condition is non-zero, not positive.
const auto kRunWithoutCount = opened({st::kSessionClosed, st::kDisconnected});
// kCameraFound appears although no camera is there: the text follows the count call even when that
// call failed or counted 0, and kNoCamera comes after it.
const std::vector<std::string_view> kNoCameraRun{st::kInitialized, st::kGettingCameraList, st::kCameraFound,
                                                 st::kNoCamera, st::kConnectError};

struct RunCase {
    std::string name;
    Scenario scenario;
    std::vector<std::string_view> statuses;
    Fields fields;  // every field not named stays unwritten
};

// The count is 32 bits shown as a signed number: 0xFFFFFF85 is 4294967173, and taking away 2^32
// gives -123; 0x80000000 gives the lowest value, -2147483648. A property that cannot be read costs
// its own field only, and the run still ends as a good one. When OpenSession fails the fields stay
// unwritten, and kSessionClosed is left out because there was no session to close.
std::vector<RunCase> runCases() {
    using SO = SdkOperation;
    // The closing zero adds one byte, so these make values of 51, 200 and 4096 bytes. 4096 is the
    // largest size that is read; the row with 4097 bytes below expects its field to stay
    // unwritten.
    const std::string exactly51(50, 'A');
    const std::string long200 = std::string(199, 'B');
    const std::string full4096 = std::string(4095, 'C');
    return {
        {"GoodRun", withCamera(goodCamera()), kGoodRun, kGoodFields},
        {"InitialiseFails", failing(SO::Initialize), {st::kConnectError}, {}},
        {"CameraListFails", failing(SO::GetCameraList), {st::kInitialized, st::kGettingCameraList, st::kConnectError}, {}},
        {"CountFails", failing(SO::GetChildCount), kNoCameraRun, {}},
        {"NoCamera", Scenario{}, kNoCameraRun, {}},
        {"GetChildFails",
         failing(SO::GetChildAtIndex),
         {st::kInitialized, st::kGettingCameraList, st::kCameraFound, st::kConnecting, st::kConnectError},
         {}},
        {"OpenSessionFails", failing(SO::OpenSession), opened({st::kDisconnected}), {}},
        {"PropertyMissing",
         goodScenarioWith([](Scenario& s) { s.cameras[0].properties.erase(property::kOwnerName); }),
         kGoodRun, goodFieldsWith({{Field::Edit5, std::nullopt}})},
        {"PropertyFailsToRead",
         goodScenarioWith([](Scenario& s) { s.cameras[0].properties[property::kSerialNumber].sizeFailure = 0x8D; }),
         kGoodRun, goodFieldsWith({{Field::Edit2, std::nullopt}})},
        // The last read leaves a failure behind; the session is closed all the same.
        {"CopyrightFails",
         goodScenarioWith([](Scenario& s) { s.cameras[0].properties[property::kCopyright].sizeFailure = 0x8D; }),
         kGoodRun, goodFieldsWith({{Field::Edit7, std::nullopt}})},
        {"AllPropertiesFailData", failing(SO::GetPropertyData), kGoodRun,
         {{Field::Edit4, "48213"}}},
        {"CountZero", goodScenarioWith([](Scenario& s) { s.cameras[0].shutterCount = 0; }), kRunWithoutCount,
         goodFieldsWith({{Field::Edit4, "0"}})},
        {"CountNegative", goodScenarioWith([](Scenario& s) { s.cameras[0].shutterCount = 0xFFFFFF85u; }), kGoodRun,
         goodFieldsWith({{Field::Edit4, "-123"}})},
        {"CountBit31Only", goodScenarioWith([](Scenario& s) { s.cameras[0].shutterCount = 0x80000000u; }), kGoodRun,
         goodFieldsWith({{Field::Edit4, "-2147483648"}})},
        {"CountLargest", goodScenarioWith([](Scenario& s) { s.cameras[0].shutterCount = 0x7FFFFFFFu; }), kGoodRun,
         goodFieldsWith({{Field::Edit4, "2147483647"}})},
        {"CountNotInCache", goodScenarioWith([](Scenario& s) { s.cameras[0].shutterCount.reset(); }),
         kRunWithoutCount, goodFieldsWith({{Field::Edit4, std::nullopt}})},
        {"TwoCamerasOnlyTheFirst",
         goodScenarioWith([](Scenario& s) {
             // The second camera gives "second" for each text and 7 for the count, so a value
             // taken from the wrong camera would show up in the fields.
             CameraSpec second;
             for (const auto& row : kTextProperties) second.properties[row.id] = PropertyValue::text("second");
             second.shutterCount = 7;
             s.cameras.push_back(second);
         }),
         kGoodRun, kGoodFields},
        {"Value51BytesWithItsZero",
         goodScenarioWith([&](Scenario& s) { s.cameras[0].properties[property::kOwnerName] = PropertyValue::text(exactly51); }),
         kGoodRun, goodFieldsWith({{Field::Edit5, exactly51}})},
        {"Value200Bytes",
         goodScenarioWith([&](Scenario& s) { s.cameras[0].properties[property::kArtist] = PropertyValue::text(long200); }),
         kGoodRun, goodFieldsWith({{Field::Edit6, long200}})},
        {"Value4096Bytes",
         goodScenarioWith([&](Scenario& s) { s.cameras[0].properties[property::kCopyright] = PropertyValue::text(full4096); }),
         kGoodRun, goodFieldsWith({{Field::Edit7, full4096}})},
        {"ValueOver4096BytesIsNotRead",
         goodScenarioWith([](Scenario& s) {
             // One byte above the limit. The value is skipped as a whole, not cut to 4096 bytes,
             // and the reads after it go on.
             s.cameras[0].properties[property::kFirmwareVersion] = raw(std::string(4097, 'D'), 4097);
         }),
         kGoodRun, goodFieldsWith({{Field::Edit3, std::nullopt}})},
        {"HugeReportedSizeIsNotRead",
         goodScenarioWith([](Scenario& s) {
             s.cameras[0].properties[property::kProductName] = raw(std::string(1u << 20, 'E'), 1u << 20);
         }),
         kGoodRun, goodFieldsWith({{Field::Edit1, std::nullopt}})},
        {"ValueWithoutZeroTakenUpToItsSize",
         goodScenarioWith([](Scenario& s) { s.cameras[0].properties[property::kSerialNumber] = raw("ABCD", 4); }),
         kGoodRun, goodFieldsWith({{Field::Edit2, "ABCD"}})},
        // The buffer is shared by the reads; a short value never shows the tail of a longer one before it.
        {"ShortValueAfterLongOne",
         goodScenarioWith([](Scenario& s) {
             // The twenty X are read first into the shared buffer, then ABCD over its first four
             // bytes, with no zero. Taking the text up to the next zero would give ABCD followed
             // by sixteen X; the reported size of 4 has to end it.
             s.cameras[0].properties[property::kProductName] = PropertyValue::text("XXXXXXXXXXXXXXXXXXXX");
             s.cameras[0].properties[property::kSerialNumber] = raw("ABCD", 4);
         }),
         kGoodRun, goodFieldsWith({{Field::Edit1, "XXXXXXXXXXXXXXXXXXXX"}, {Field::Edit2, "ABCD"}})},
        {"ValueEndsAtItsFirstZero",
         goodScenarioWith([](Scenario& s) { s.cameras[0].properties[property::kOwnerName] = raw(std::string("AB\0CD\0", 6), 6); }),
         kGoodRun, goodFieldsWith({{Field::Edit5, "AB"}})},
        {"EmptyValue",
         goodScenarioWith([](Scenario& s) { s.cameras[0].properties[property::kArtist] = raw("", 0); }),
         kGoodRun, goodFieldsWith({{Field::Edit6, ""}})},
    };
}

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ConnectRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ConnectRun, ShowsTheStagesFillsTheFieldsAndGivesEverythingBack) {
    const RunCase& c = GetParam();
    ProbedBackend backend(c.scenario);
    ui::RecordingView view;
    runConnectSequence(backend, view);

    EXPECT_EQ(view.statuses, test::texts(c.statuses));
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        const auto expected = c.fields.find(field);
        if (expected == c.fields.end()) EXPECT_EQ(view.field(field), std::nullopt) << "Edit" << i + 1;
        else EXPECT_EQ(view.field(field), expected->second) << "Edit" << i + 1;
    }
    // These checks hold for the failing rows too: whichever step returned a failure, the SDK ends
    // clean and the button is switched off and then on again.
    test::expectSdkLeftClean(backend);
    test::expectConnectOffThenOn(view);
    test::expectGiveBackAttempted(backend.probe);
    test::expectReadProtocol(backend.probe);
    test::expectGiveBackTexts(backend.probe, view);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectRun, ::testing::ValuesIn(runCases()),
                         [](const auto& p) { return p.param.name; });

TEST(ConnectRunCalls, GoodRunCallsTheSdkInOrderAndWritesTheFieldsInOrder) {
    ProbedBackend backend(withCamera(goodCamera()));
    ui::RecordingView view;
    runConnectSequence(backend, view);

    using SO = SdkOperation;
    std::vector<SO> expected{SO::Initialize, SO::GetCameraList, SO::GetChildCount, SO::GetChildAtIndex, SO::OpenSession};
    // Two calls for each text, the size first. The count adds nothing here although Edit4 is
    // written first, so it is obtained without a logged SDK call.
    for (std::size_t i = 0; i < kTextProperties.size(); ++i) {
        expected.push_back(SO::GetPropertySize);
        expected.push_back(SO::GetPropertyData);
    }
    expected.insert(expected.end(), {SO::CloseSession, SO::Release, SO::Release, SO::Terminate});
    EXPECT_EQ(backend.probe.operations(), expected);

    const auto& calls = backend.probe.calls;
    // The indexes follow the expected order above: 1 is GetCameraList, 3 is GetChildAtIndex. A
    // call that hands out an object is logged with the new handle, which the later calls must use.
    const SdkHandle list = calls[1].handedOut;
    const SdkHandle camera = calls[3].handedOut;
    EXPECT_EQ(calls[2].handle, list);
    EXPECT_EQ(calls[3].handle, list);
    EXPECT_EQ(camera, backend.virtualSdk().cameraObjects().at(0));
    EXPECT_EQ(calls[4].handle, camera);
    // Counted from the end, so the checks do not depend on the number of texts: 4 is the close, 3
    // and 2 are the releases, 1 is Terminate.
    EXPECT_EQ(calls[calls.size() - 4].handle, camera);  // close
    EXPECT_EQ(calls[calls.size() - 3].handle, camera);  // the camera first,
    EXPECT_EQ(calls[calls.size() - 2].handle, list);    // then its list

    EXPECT_EQ(view.fieldWrites, (std::vector<Field>{Field::Edit4, Field::Edit1, Field::Edit2, Field::Edit3,
                                                    Field::Edit5, Field::Edit6, Field::Edit7}));
}

TEST(ConnectRunCalls, WithoutACameraTheReadsAreStillMadeOnANullHandle) {
    // Two ways to have no camera: the SDK did not come up, or it came up and listed none. A
    // returned failure does not stop the run as an exception does; the size calls are still made
    // on the null handle, and the fields stay unwritten.
    for (const Scenario& s : {failing(SdkOperation::Initialize), Scenario{}}) {
        ProbedBackend backend(s);
        ui::RecordingView view;
        runConnectSequence(backend, view);
        EXPECT_EQ(backend.probe.count(SdkOperation::GetPropertySize), kTextProperties.size());
        for (const auto& c : backend.probe.calls)
            if (c.op == SdkOperation::GetPropertySize) {
                EXPECT_EQ(c.handle, kNullHandle);
            }
        EXPECT_TRUE(view.fieldWrites.empty());
    }
}

// ---- Two runs on one window ---------------------------------------------------------

TEST(TwoRuns, FieldsTheSecondCameraLacksKeepTheFirstCamerasTexts) {
    ui::RecordingView view;
    ProbedBackend first(withCamera(goodCamera()));
    runConnectSequence(first, view);

    CameraSpec lacking;
    lacking.properties = {
        {property::kProductName, PropertyValue::text("Canon EOS 7D")},
        {property::kSerialNumber, PropertyValue::text("99")},
        {property::kFirmwareVersion, PropertyValue::text("2.0.6")},
        {property::kCopyright, PropertyValue::text("")},
    };
    ProbedBackend second(withCamera(lacking));
    // Only the histories are cleared, so that the checks below see the second run alone; the
    // fields are left, since their old texts are what is tested.
    view.statuses.clear();
    view.connectSwitches.clear();
    runConnectSequence(second, view);

    EXPECT_EQ(view.statuses, test::texts(kRunWithoutCount));
    EXPECT_EQ(view.field(Field::Edit1), "Canon EOS 7D");
    EXPECT_EQ(view.field(Field::Edit2), "99");
    EXPECT_EQ(view.field(Field::Edit3), "2.0.6");
    EXPECT_EQ(view.field(Field::Edit4), "48213");
    EXPECT_EQ(view.field(Field::Edit5), kOwner);
    EXPECT_EQ(view.field(Field::Edit6), kArtist);
    EXPECT_EQ(view.field(Field::Edit7), "");
    test::expectSdkLeftClean(second);
    test::expectConnectOffThenOn(view);
}

TEST(TwoRuns, OneSdkComesUpAndGoesDownForEachRun) {
    ProbedBackend backend(withCamera(goodCamera()));
    for (int run = 1; run <= 2; ++run) {
        ui::RecordingView view;
        runConnectSequence(backend, view);
        EXPECT_EQ(view.statuses, test::texts(kGoodRun)) << "run " << run;
        EXPECT_EQ(view.fields[static_cast<std::size_t>(Field::Edit4)], "48213");
        test::expectSdkLeftClean(backend);
        // The counters add up over both runs on the one backend, so they equal the run number: 1
        // after the first run, 2 after the second. A second run that skipped Initialize would
        // leave the figure at 1.
        EXPECT_EQ(backend.virtualSdk().counters().initialized, run);
        EXPECT_EQ(backend.virtualSdk().counters().sessionsOpened, run);
    }
}

}  // namespace
}  // namespace frametick
