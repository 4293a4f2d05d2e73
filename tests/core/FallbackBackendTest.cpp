// Two backends in one reading (EDSDK, then WPD on Windows): which one reads in each
// case, that the first stands down before the second starts, that a reading through
// the first is the one it gives alone, and what the answer says when neither counts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunChecks.h"
#include "SdkProbe.h"
#include "camera/FallbackBackend.h"

namespace frametick {
namespace {

using test::ProbedBackend;
using SO = SdkOperation;

// The two counts differ so that the number in the view tells which backend gave it: 2222 can only
// have come from the second.
constexpr std::uint32_t kFirstCount = 1111;
constexpr std::uint32_t kSecondCount = 2222;
// One result stands for a forced failure throughout, so a test turns on which call fails and not
// on the code it fails with.
constexpr SdkResult kFailure = 0x0000008D;

// Changes nothing but the first camera's count, so two scenarios made here differ in that number
// alone. The checked at(0) throws if the built-in scenario ever has no camera.
virtualcam::Scenario withCount(std::uint32_t count) {
    auto s = virtualcam::builtinScenario();
    s.cameras.at(0).shutterCount = count;
    return s;
}
// Forces the result of one operation and leaves the camera in place, so the failing call alone
// decides how the reading ends.
virtualcam::Scenario failing(SdkOperation op) {
    auto s = withCount(kFirstCount);
    s.results[op] = kFailure;
    return s;
}
// No result is forced here: the camera list can still be obtained, and it is the child count that
// comes back as zero. That keeps "nothing found" apart from "the list failed".
virtualcam::Scenario noCamera() {
    auto s = withCount(kFirstCount);
    s.cameras.clear();
    return s;
}

// A probed backend whose SDK calls also go into one log shared by both backends, so
// that their order across the two can be checked.
class Logged final : public CameraBackend {
public:
    // The log is held by reference and must outlive this object. sdk_ takes a reference to
    // inner.probe, so it has to be declared after inner, as it is below.
    Logged(std::string name, virtualcam::Scenario scenario, std::vector<std::string>& log, std::string note = {})
        : counts_(!scenario.cameras.empty() && scenario.cameras.front().shutterCount.has_value()),
          inner(std::move(scenario)), sdk_(std::move(name), inner.probe, log), note_(std::move(note)) {}
    CameraSdk& sdk() override { return sdk_; }
    // Handed over from inner as it is, so asking for the count adds no entry to the shared log.
    ShutterCountSource& shutterCountSource() override { return inner.shutterCountSource(); }
    // The note carries the backend's name, so a joined list of notes shows whose they are and in
    // what order.
    std::vector<std::string> notes() const override { return {"note of " + sdk_.name}; }
    // counts_ is settled at construction from the first camera. A scenario that has a count but
    // fails to open its session therefore still gives the canon origin here.
    CountOrigin countOrigin() const override {
        // A source only where there is a count, as every backend gives it.
        CountOrigin origin = counts_ ? canonSdkCountOrigin() : CountOrigin{};
        origin.note = note_;
        return origin;
    }

private:
    // Declared ahead of inner because members are initialised in declaration order: the scenario
    // is examined for this flag first and moved into inner afterwards. The other way round, it
    // would be read after the move.
    bool counts_;

public:
    // Public so that a test can look at the probe and the virtual SDK once the reading is over.
    ProbedBackend inner;

private:
    // Passes each call on and notes it under the backend's name. The inner call is made while the
    // argument of log is evaluated, so an entry is written after its call returned, whether that
    // succeeded or failed.
    class Sdk final : public CameraSdk {
    public:
        Sdk(std::string n, CameraSdk& to, std::vector<std::string>& l) : name(std::move(n)), inner_(to), log_(l) {}
        SdkResult initialize() override { return log("initialize", inner_.initialize()); }
        SdkResult terminate() override { return log("terminate", inner_.terminate()); }
        SdkResult release(SdkHandle o) override { return log("release", inner_.release(o)); }
        SdkResult getChildCount(SdkHandle l, std::uint32_t& c) override { return log("count", inner_.getChildCount(l, c)); }
        SdkResult getChildAtIndex(SdkHandle l, std::int32_t i, SdkHandle& c) override {
            return log("child", inner_.getChildAtIndex(l, i, c));
        }
        // The two property calls are passed on without an entry, which is why the expected call
        // lists in the tests hold no reads.
        SdkResult getPropertySize(SdkHandle c, PropertyId id, std::int32_t p, std::uint32_t& t, std::uint32_t& s) override {
            return inner_.getPropertySize(c, id, p, t, s);
        }
        SdkResult getPropertyData(SdkHandle c, PropertyId id, std::int32_t p, std::uint32_t s, void* b) override {
            return inner_.getPropertyData(c, id, p, s, b);
        }
        SdkResult getCameraList(SdkHandle& l) override { return log("list", inner_.getCameraList(l)); }
        SdkResult openSession(SdkHandle c) override { return log("open", inner_.openSession(c)); }
        SdkResult closeSession(SdkHandle c) override { return log("close", inner_.closeSession(c)); }
        std::string name;

    private:
        // Gives the result back unchanged, so logging cannot alter the course of a reading. An
        // entry looks like "first:terminate"; calls() and at() rely on that form.
        SdkResult log(const char* op, SdkResult r) {
            log_.push_back(name + ":" + op);
            return r;
        }
        CameraSdk& inner_;
        std::vector<std::string>& log_;
    };
    Sdk sdk_;
    std::string note_;
};

// first and second point into objects that backend owns, so they are good only as long as it is.
// log is declared before backend and so destroyed after it, which keeps the references held by the
// Logged backends valid to the end.
struct Run {
    std::vector<std::string> log;
    Logged* first = nullptr;
    Logged* second = nullptr;  // null: never made
    std::unique_ptr<FallbackBackend> backend;
    ui::RecordingView view;
};

// Builds the pair, runs one reading and returns what is needed to check it. firstAbsent only sets
// the answer of the absence question; it does not make the first fail, so tests of an absent first
// also pass a scenario whose Initialize fails.
std::unique_ptr<Run> read(virtualcam::Scenario firstScenario, bool firstAbsent, virtualcam::Scenario secondScenario,
                          bool secondMade = true, std::string firstNote = {}) {
    // Made on the heap because the backends refer to run->log and the factory below keeps the
    // address of the Run. Both must still hold after it is returned.
    auto run = std::make_unique<Run>();
    auto first = std::make_unique<Logged>("first", std::move(firstScenario), run->log, std::move(firstNote));
    // Taken before the pointer is moved into the FallbackBackend, which owns the object from then
    // on.
    run->first = first.get();
    Run* r = run.get();
    run->backend = std::make_unique<FallbackBackend>(
        std::move(first), [firstAbsent] { return firstAbsent; },
        [r, secondScenario, secondMade]() -> std::unique_ptr<CameraBackend> {
            // A null answer means that there is no second to be had; r->second then stays null as
            // well.
            if (!secondMade) return nullptr;
            auto second = std::make_unique<Logged>("second", secondScenario, r->log);
            r->second = second.get();
            return second;
        });
    runConnectSequence(*run->backend, run->view);
    return run;
}

// What the same scenario gives when its backend reads alone.
ui::RecordingView alone(virtualcam::Scenario scenario) {
    // Neither Logged nor FallbackBackend stands in between here, so a view equal to this one shows
    // that they add nothing to what is displayed.
    ProbedBackend backend(std::move(scenario));
    ui::RecordingView view;
    runConnectSequence(backend, view);
    return view;
}

// Keeps one backend's entries in order and cuts off the name and the colon: for "first", the entry
// "first:list" becomes "list".
std::vector<std::string> calls(const std::vector<std::string>& log, const std::string& who) {
    std::vector<std::string> mine;
    for (const auto& entry : log)
        if (entry.starts_with(who + ":")) mine.push_back(entry.substr(who.size() + 1));
    return mine;
}

// Position of the first matching entry. A missing one gives -1, which is less than any real
// position, so a test that compares positions must also check that the entries are there.
std::ptrdiff_t at(const std::vector<std::string>& log, const std::string& entry) {
    const auto found = std::find(log.begin(), log.end(), entry);
    return found == log.end() ? -1 : found - log.begin();
}

// One row of the table. The second's scenario is not part of it, since the test gives the second
// the same camera with kSecondCount each time.
struct ReaderCase {
    const char* name;
    virtualcam::Scenario first;
    bool firstAbsent;
    bool secondMade;
    bool expectSecond;      // the second reads
    std::uint32_t readAs;   // the scenario whose lone reading this one must equal: 1 first, 2 second
};

class WhoReads : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WhoReads, TheChosenBackendReadsAsItDoesAlone) {
    const auto& c = GetParam();
    const auto run = read(c.first, c.firstAbsent, withCount(kSecondCount), c.secondMade);
    EXPECT_EQ(run->backend->fellBack(), c.expectSecond);
    // The expected view comes from running the chosen scenario alone, not from written texts. It
    // therefore covers failures too, such as the first's own Initialize error when it is absent
    // and no second can be made.
    const auto want = c.readAs == 1 ? alone(c.first) : alone(withCount(kSecondCount));
    EXPECT_EQ(run->view.statuses, want.statuses);
    EXPECT_EQ(run->view.fields, want.fields);
    test::expectConnectOffThenOn(run->view);
    test::expectSdkLeftClean(run->first->inner);
    // Null when the factory was not called or gave nothing, so there is no second SDK to check.
    if (run->second) {
        test::expectSdkLeftClean(run->second->inner);
    }
    // An empty list covers both a second that was not made and one that was made but not used.
    if (!c.expectSecond) {
        EXPECT_TRUE(calls(run->log, "second").empty());
    }
}

// FirstAbsent and FirstInitializeFails share one scenario and differ only in the absence answer,
// so that answer alone decides between falling back and reporting the failure. In the two rows
// without a second, the first's outcome stands.
INSTANTIATE_TEST_SUITE_P(
    Table, WhoReads,
    ::testing::Values(
        ReaderCase{"FirstListsACamera", withCount(kFirstCount), false, true, false, 1},
        ReaderCase{"FirstAbsent", failing(SO::Initialize), true, true, true, 2},
        // A failure of the first's own is the answer, as it is without a second.
        ReaderCase{"FirstInitializeFails", failing(SO::Initialize), false, true, false, 1},
        ReaderCase{"FirstListFails", failing(SO::GetCameraList), false, true, false, 1},
        ReaderCase{"FirstCountFails", failing(SO::GetChildCount), false, true, false, 1},
        ReaderCase{"FirstListsNone", noCamera(), false, true, true, 2},
        ReaderCase{"FirstListsNoneNoSecond", noCamera(), false, false, false, 1},
        ReaderCase{"FirstAbsentNoSecond", failing(SO::Initialize), true, false, false, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Compares the probes' own operation lists, not the shared log, which leaves out the property
// reads.
TEST(Fallback, TheFirstAsksItsCountOnceAndMakesTheCallsItMakesAlone) {
    const auto run = read(withCount(kFirstCount), false, withCount(kSecondCount));
    ProbedBackend lone(withCount(kFirstCount));
    ui::RecordingView view;
    runConnectSequence(lone, view);
    EXPECT_EQ(run->first->inner.probe.operations(), lone.probe.operations());
    EXPECT_EQ(run->second, nullptr) << "the second is made only when needed";
}

TEST(Fallback, AnEmptyListIsGivenBackAndTheFirstTerminatedBeforeTheSecondStarts) {
    const auto run = read(noCamera(), false, withCount(kSecondCount));
    ASSERT_NE(run->second, nullptr);
    // The single release gives back the camera list; with a count of zero no child was asked for.
    EXPECT_EQ(calls(run->log, "first"), (std::vector<std::string>{"initialize", "list", "count", "release", "terminate"}));
    EXPECT_LT(at(run->log, "first:terminate"), at(run->log, "second:initialize"));
    // Two releases here, because this run obtained two handles: the child and the list.
    EXPECT_EQ(calls(run->log, "second"),
              (std::vector<std::string>{"initialize", "list", "count", "child", "open", "close", "release", "release",
                                        "terminate"}));
    EXPECT_EQ(run->view.field(kShutterCountField), std::to_string(kSecondCount));
}

// Its Initialize failed, so there is nothing to shut down, and the log must end at that one call.
TEST(Fallback, AnAbsentFirstIsNeverTerminated) {
    const auto run = read(failing(SO::Initialize), true, withCount(kSecondCount));
    EXPECT_EQ(calls(run->log, "first"), (std::vector<std::string>{"initialize"}));
    EXPECT_EQ(run->view.field(kShutterCountField), std::to_string(kSecondCount));
}

// The first is already shut down when the second fails to start, so the end of the reading must
// not terminate it again. The second did not come up and gets no terminate either.
TEST(Fallback, ASecondThatCannotStartEndsTheReadingWithNothingTerminatedTwice) {
    const auto run = read(noCamera(), false, failing(SO::Initialize));
    EXPECT_EQ(calls(run->log, "first"), (std::vector<std::string>{"initialize", "list", "count", "release", "terminate"}));
    EXPECT_EQ(calls(run->log, "second"), (std::vector<std::string>{"initialize"}));
    EXPECT_EQ(run->view.status(), status::kConnectError);
    test::expectSdkLeftClean(run->first->inner);
    test::expectSdkLeftClean(run->second->inner);
}

TEST(Fallback, NotesAndOriginAreTheReadingBackendsWithWhyTheFirstWasNotThere) {
    const std::string why = "the first's library is not there";
    {
        auto s = withCount(kSecondCount);
        // Leaves the camera but takes its count away, so the second gives an origin without a
        // source and the empty note is what gets checked.
        s.cameras.at(0).shutterCount.reset();
        const auto run = read(failing(SO::Initialize), true, s, true, why);
        EXPECT_EQ(run->backend->notes(), (std::vector<std::string>{"note of first", "note of second"}));
        EXPECT_EQ(run->backend->countOrigin().note, "")
            << "the second found the camera: the first's absence is no part of why it has no count";
    }
    {
        const auto run = read(failing(SO::Initialize), true, withCount(kSecondCount), true, why);
        EXPECT_EQ(run->backend->countOrigin().note, "") << "a count from the second needs no excuse";
    }
    {
        // The second found a camera and could not count it: the first is no part of why.
        auto s = withCount(kSecondCount);
        s.results[SO::OpenSession] = kFailure;
        const auto run = read(failing(SO::Initialize), true, s, true, why);
        EXPECT_EQ(run->backend->countOrigin().note, "");
    }
    {
        // The same absent first, but now the second finds no camera either, and this is the case
        // where the first's note comes through.
        const auto run = read(failing(SO::Initialize), true, noCamera(), true, why);
        EXPECT_EQ(run->backend->countOrigin().note, why) << "no camera anywhere: the first's absence is said";
    }
    {
        // Here the first does the reading, so its notes and its origin, note included, are passed
        // on as they are, and the second adds nothing.
        const auto run = read(withCount(kFirstCount), false, withCount(kSecondCount), true, why);
        EXPECT_EQ(run->backend->notes(), (std::vector<std::string>{"note of first"}));
        EXPECT_EQ(run->backend->countOrigin().note, why);
    }
}

// Built by hand instead of through read(), because two readings must go through the same
// FallbackBackend. The factory makes a new second on each call.
TEST(Fallback, EachReadingStartsWithTheFirstAgain) {
    std::vector<std::string> log;
    auto first = std::make_unique<Logged>("first", noCamera(), log);
    FallbackBackend backend(std::move(first), [] { return false; }, [&log]() -> std::unique_ptr<CameraBackend> {
        return std::make_unique<Logged>("second", withCount(kSecondCount), log);
    });
    ui::RecordingView view1;
    runConnectSequence(backend, view1);
    EXPECT_TRUE(backend.fellBack());
    ui::RecordingView view2;
    // Cleared so that the front entry belongs to the second reading. Without this, the first
    // reading's "initialize" would satisfy the check.
    log.clear();
    runConnectSequence(backend, view2);
    EXPECT_EQ(calls(log, "first").front(), "initialize");
    EXPECT_EQ(view2.field(kShutterCountField), std::to_string(kSecondCount));
}

}  // namespace
}  // namespace frametick
