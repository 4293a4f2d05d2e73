// A reading when an SDK call or the window throws: the give-back still runs, the
// exception still reaches the caller, and no text claims what did not happen.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RunChecks.h"
#include "SdkProbe.h"

namespace frametick {
namespace {

using test::InjectedFault;
using test::ProbedBackend;
using test::SdkProbe;
using virtualcam::Scenario;
namespace st = status;
using SO = SdkOperation;

// The count has to be non-zero: in ConnectSequenceTest a run whose count is 0 ends without kDone,
// so the ViewThrows row for kDone would have nothing to throw at.
Scenario goodScenario() {
    Scenario s = virtualcam::builtinScenario();
    s.cameras.at(0).shutterCount = 1234;
    return s;
}

const std::vector<std::string_view> kUpToConnected{st::kInitialized, st::kGettingCameraList, st::kCameraFound,
                                                   st::kConnecting, st::kConnected};
// Appends to a copy of the common start, so a row spells out only what follows the open session,
// and a missing kSessionClosed is plain to see.
std::vector<std::string_view> connectedThen(std::initializer_list<std::string_view> rest) {
    auto h = kUpToConnected;
    h.insert(h.end(), rest);
    return h;
}

bool isGiveBack(SdkOperation op) {
    return op == SO::CloseSession || op == SO::Release || op == SO::Terminate;
}

// statuses is the whole history in order, not only the part before the fault, since the give-back
// adds its own texts after it. No row holds kDone: an exception ends the run before that text.
struct SdkFaultCase {
    SdkOperation op;
    SdkProbe::When when;
    std::vector<std::string_view> statuses;
};

std::string whenName(SdkProbe::When w) { return w == SdkProbe::When::Before ? "NotMade" : "MadeThenThrew"; }

// A give-back text appears only when its call returned. GetChildAtIndex shows the difference in
// timing: thrown before the call, no camera was handed out and kDisconnected is absent; thrown
// after it, there is a camera to release and the text appears. The first Release is the camera's,
// so a throw there loses kDisconnected. Terminate comes after both texts, which therefore stay.
const std::vector<SdkFaultCase> kSdkFaults{
    {SO::Initialize, SdkProbe::When::Before, {}},
    {SO::GetCameraList, SdkProbe::When::Before, {st::kInitialized}},
    {SO::GetChildCount, SdkProbe::When::Before, {st::kInitialized, st::kGettingCameraList}},
    {SO::GetChildAtIndex, SdkProbe::When::Before, {st::kInitialized, st::kGettingCameraList, st::kCameraFound}},
    // A session that never opened is not closed.
    {SO::OpenSession, SdkProbe::When::Before,
     {st::kInitialized, st::kGettingCameraList, st::kCameraFound, st::kConnecting, st::kDisconnected}},
    {SO::GetPropertySize, SdkProbe::When::Before, connectedThen({st::kSessionClosed, st::kDisconnected})},
    {SO::GetPropertyData, SdkProbe::When::Before, connectedThen({st::kSessionClosed, st::kDisconnected})},
    {SO::CloseSession, SdkProbe::When::Before, connectedThen({st::kDisconnected})},
    {SO::Release, SdkProbe::When::Before, connectedThen({st::kSessionClosed})},
    {SO::Terminate, SdkProbe::When::Before, connectedThen({st::kSessionClosed, st::kDisconnected})},
    // The call did its work and then threw: what it handed out is still given back.
    {SO::GetCameraList, SdkProbe::When::After, {st::kInitialized}},
    {SO::GetChildAtIndex, SdkProbe::When::After,
     {st::kInitialized, st::kGettingCameraList, st::kCameraFound, st::kDisconnected}},
    {SO::GetPropertyData, SdkProbe::When::After, connectedThen({st::kSessionClosed, st::kDisconnected})},
    {SO::CloseSession, SdkProbe::When::After, connectedThen({st::kDisconnected})},
    {SO::Release, SdkProbe::When::After, connectedThen({st::kSessionClosed})},
    {SO::Terminate, SdkProbe::When::After, connectedThen({st::kSessionClosed, st::kDisconnected})},
};

void PrintTo(const SdkFaultCase& c, std::ostream* os) { *os << operationInfo(c.op).role << " " << whenName(c.when); }

class SdkThrows : public ::testing::TestWithParam<SdkFaultCase> {};

TEST_P(SdkThrows, GiveBackRunsAndTheExceptionReachesTheCaller) {
    const auto& c = GetParam();
    ProbedBackend backend(goodScenario());
    // The 1 picks the first call of that operation; SdkThrowsTwice below uses 3 to let two size
    // calls through.
    backend.probe.throwOn(c.op, {1, c.when, "platform fault"});
    ui::RecordingView view;

    try {
        runConnectSequence(backend, view);
        // ADD_FAILURE records the failure and goes on, so the checks after the try block still
        // run.
        ADD_FAILURE() << "the exception did not reach the caller";
    } catch (const InjectedFault& e) {
        EXPECT_STREQ(e.what(), "platform fault");
    }

    EXPECT_EQ(view.statuses, test::texts(c.statuses));
    test::expectConnectOffThenOn(view);
    test::expectGiveBackAttempted(backend.probe);
    test::expectGiveBackTexts(backend.probe, view);
    // Where the throwing call was itself a give-back that never reached the SDK, the
    // SDK keeps that one thing; everything else is given back.
    if (!(isGiveBack(c.op) && c.when == SdkProbe::When::Before)) test::expectSdkLeftClean(backend);

    // After the fault the run only gives back: it reads nothing more.
    const auto& calls = backend.probe.calls;
    // The log keeps the throwing call as an entry without a result, even where the SDK did its
    // work first. The first such entry is therefore the fault.
    std::size_t fault = 0;
    while (fault < calls.size() && calls[fault].result.has_value()) ++fault;
    // This check must be fatal: without a throwing entry, calls[fault] on the next line would read
    // past the end.
    ASSERT_LT(fault, calls.size());
    EXPECT_EQ(calls[fault].op, c.op);
    for (std::size_t i = fault + 1; i < calls.size(); ++i)
        EXPECT_TRUE(isGiveBack(calls[i].op)) << test::opName(calls[i].op) << " after the fault";
}

// Builds names from the moment and the role: a role of open_session would become
// NotMade_OpenSession. The prefix keeps the two rows of one operation apart, as GoogleTest
// requires unique names. The capital is computed by ASCII offset, so a role needs a lower-case
// letter at its start and after each underscore.
INSTANTIATE_TEST_SUITE_P(EachOperation, SdkThrows, ::testing::ValuesIn(kSdkFaults), [](const auto& p) {
    std::string role(operationInfo(p.param.op).role);
    std::string name = whenName(p.param.when) + "_";
    bool upper = true;
    for (char ch : role) {
        if (ch == '_') { upper = true; continue; }
        name += upper ? static_cast<char>(ch - 'a' + 'A') : ch;
        upper = false;
    }
    return name;
});

TEST(SdkThrowsTwice, TheFirstExceptionIsTheOneThatGoesOn) {
    ProbedBackend backend(goodScenario());
    // The third size call fails, so Edit1 and Edit2 are already written. The Release and Terminate
    // faults then strike during the give-back, while the first exception is on its way, and must
    // not replace it.
    backend.probe.throwOn(SO::GetPropertySize, {3, SdkProbe::When::Before, "first"});
    backend.probe.throwOn(SO::Release, {1, SdkProbe::When::Before, "second"});
    backend.probe.throwOn(SO::Terminate, {1, SdkProbe::When::Before, "third"});
    ui::RecordingView view;
    try {
        runConnectSequence(backend, view);
        ADD_FAILURE() << "no exception";
    } catch (const InjectedFault& e) {
        EXPECT_STREQ(e.what(), "first");
    }
    // The two reads before the fault were shown; the list was released after the camera's release threw.
    EXPECT_EQ(view.fieldWrites, (std::vector<Field>{Field::Edit4, Field::Edit1, Field::Edit2}));
    // Both releases were attempted, but the camera's did not reach the SDK, so one handle stays
    // alive. The session was closed before that, hence no open session.
    EXPECT_EQ(backend.probe.count(SO::Release), 2u);
    EXPECT_EQ(backend.virtualSdk().liveHandles(), 1u);
    EXPECT_EQ(backend.virtualSdk().openSessions(), 0u);
    test::expectConnectOffThenOn(view);
}

// ---- The window throws -------------------------------------------------------------

// A window whose status bar throws once, at the first status of the chosen text.
class FaultyView final : public ConnectView {
public:
    explicit FaultyView(std::string_view throwAt) : throwAt_(throwAt) {}
    void setStatus(std::string_view text) override {
        if (!thrown_ && text == throwAt_) {
            // Set before the throw so that the window fails only once and the give-back's later
            // texts get through to inner. The throwing text itself is not recorded.
            thrown_ = true;
            throw InjectedFault("status bar");
        }
        inner.setStatus(text);
    }
    void setField(Field field, std::string_view text) override { inner.setField(field, text); }
    void setConnectEnabled(bool enabled) override { inner.setConnectEnabled(enabled); }
    ui::RecordingView inner;

private:
    std::string_view throwAt_;
    bool thrown_ = false;
};

struct ViewFaultCase {
    std::string name;
    std::string_view throwAt;
    std::vector<std::string_view> statuses;  // those shown, the throwing one left out
    bool fieldsRead;
};

// A throw at kConnecting comes with a camera in hand but no session, so only kDisconnected
// follows; at kConnected the session is already open, so kSessionClosed comes first. A throw at
// kSessionClosed does not keep the camera from being released, and kDisconnected is still shown.
const std::vector<ViewFaultCase> kViewFaults{
    {"Initialized", st::kInitialized, {}, false},
    {"GettingCameraList", st::kGettingCameraList, {st::kInitialized}, false},
    {"CameraFound", st::kCameraFound, {st::kInitialized, st::kGettingCameraList}, false},
    {"Connecting", st::kConnecting, {st::kInitialized, st::kGettingCameraList, st::kCameraFound, st::kDisconnected}, false},
    {"Connected", st::kConnected,
     {st::kInitialized, st::kGettingCameraList, st::kCameraFound, st::kConnecting, st::kSessionClosed, st::kDisconnected},
     false},
    {"SessionClosed", st::kSessionClosed, connectedThen({st::kDisconnected}), true},
    {"Disconnected", st::kDisconnected, connectedThen({st::kSessionClosed}), true},
    {"Done", st::kDone, connectedThen({st::kSessionClosed, st::kDisconnected}), true},
};

void PrintTo(const ViewFaultCase& c, std::ostream* os) { *os << c.name; }

class ViewThrows : public ::testing::TestWithParam<ViewFaultCase> {};

TEST_P(ViewThrows, GiveBackRunsAndTheExceptionReachesTheCaller) {
    const auto& c = GetParam();
    ProbedBackend backend(goodScenario());
    FaultyView view(c.throwAt);
    EXPECT_THROW(runConnectSequence(backend, view), InjectedFault);

    EXPECT_EQ(view.inner.statuses, test::texts(c.statuses));
    // Seven is the count plus six texts. The throwing statuses fall before or after the reads, so
    // the window has either the full set or none.
    EXPECT_EQ(view.inner.fieldWrites.size(), c.fieldsRead ? 7u : 0u);
    test::expectSdkLeftClean(backend);
    test::expectConnectOffThenOn(view.inner);
    test::expectGiveBackAttempted(backend.probe);
}

INSTANTIATE_TEST_SUITE_P(AtEachStatus, ViewThrows, ::testing::ValuesIn(kViewFaults),
                         [](const auto& p) { return p.param.name; });

TEST(ViewThrowsOnField, TheReadsStopAndTheSessionIsStillClosed) {
    class FieldFault final : public ConnectView {
    public:
        void setStatus(std::string_view text) override { inner.setStatus(text); }
        void setField(Field field, std::string_view text) override {
            if (field == Field::Edit2) throw InjectedFault("field");
            inner.setField(field, text);
        }
        void setConnectEnabled(bool enabled) override { inner.setConnectEnabled(enabled); }
        ui::RecordingView inner;
    } view;
    ProbedBackend backend(goodScenario());
    EXPECT_THROW(runConnectSequence(backend, view), InjectedFault);
    EXPECT_EQ(view.inner.fieldWrites, (std::vector<Field>{Field::Edit4, Field::Edit1}));
    // The serial number is the second text read, and its size was fetched before the window threw
    // on it. No third size call follows.
    EXPECT_EQ(backend.probe.count(SO::GetPropertySize), 2u);
    EXPECT_EQ(view.inner.statuses, test::texts(connectedThen({st::kSessionClosed, st::kDisconnected})));
    test::expectSdkLeftClean(backend);
    test::expectConnectOffThenOn(view.inner);
}

}  // namespace
}  // namespace frametick
