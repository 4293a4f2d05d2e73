// PTP operations over WPD's MTP extension commands, against a scripted driver: what
// each answer amounts to, that a started transfer is always ended (also after a
// failure, so that the driver frees it), that nothing past the caller's bound is
// read, that a busy device is asked again and a lost one is not, and the deadline.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "camera/wpd/MtpTransport.h"

namespace frametick::wpd {
namespace {

using ptp::TransportFailure;
namespace cmd = mtp_command_id;

constexpr std::uint16_t kGetDeviceInfo = 0x1001;
constexpr std::uint16_t kGetObjectHandles = 0x1007;
constexpr std::uint16_t kOk = 0x2001;
constexpr std::uint16_t kOperationNotSupported = 0x2005;
constexpr std::size_t kBound = 64 * 1024;
const std::wstring kContext = L"transfer-7";

// Answers the commands from a script, in order, and keeps what it was asked.
class ScriptedDriver final : public MtpCommandSender {
public:
    explicit ScriptedDriver(std::deque<MtpReply> replies) : replies_(std::move(replies)) {}
    MtpReply send(const MtpRequest& request) override {
        asked->push_back(request);
        if (replies_.empty()) {
            MtpReply none;
            none.sent = hr::kFail;
            return none;
        }
        MtpReply reply = replies_.front();
        replies_.pop_front();
        return reply;
    }
    void setCutOff(std::optional<std::chrono::steady_clock::time_point> at) override { cutOffs->push_back(at); }
    std::shared_ptr<std::vector<MtpRequest>> asked = std::make_shared<std::vector<MtpRequest>>();
    // The cut-off each command was sent with, in order.
    std::shared_ptr<std::vector<std::optional<std::chrono::steady_clock::time_point>>> cutOffs =
        std::make_shared<std::vector<std::optional<std::chrono::steady_clock::time_point>>>();

private:
    std::deque<MtpReply> replies_;
};

MtpReply response(std::uint16_t code, std::vector<std::uint32_t> params = {}) {
    MtpReply r;
    r.common = kSucceeded;
    r.responseCode = code;
    r.responseParams = std::move(params);
    return r;
}
MtpReply started(std::optional<std::uint64_t> total, std::optional<std::uint32_t> optimal = std::nullopt) {
    MtpReply r;
    r.common = kSucceeded;
    r.context = kContext;
    r.totalSize = total;
    r.optimalBufferSize = optimal;
    return r;
}
MtpReply chunk(std::size_t size, std::uint8_t fill, std::optional<std::uint32_t> said = std::nullopt) {
    MtpReply r;
    r.common = kSucceeded;
    r.data.assign(size, fill);
    r.bytesRead = said ? said : static_cast<std::uint32_t>(size);
    return r;
}
MtpReply failedWith(Hresult sent, std::optional<Hresult> common = std::nullopt) {
    MtpReply r;
    r.sent = sent;
    r.common = common;
    return r;
}

struct Harness {
    explicit Harness(std::deque<MtpReply> replies) {
        auto driver = std::make_unique<ScriptedDriver>(std::move(replies));
        asked = driver->asked;
        cutOffs = driver->cutOffs;
        MtpClock clock;
        clock.now = [this] { return now; };
        clock.sleep = [this](std::chrono::milliseconds pause) {
            waits.push_back(pause);
            now += pause;
        };
        transport = std::make_unique<MtpTransport>(std::move(driver), clock);
    }
    std::vector<std::uint32_t> commands() const {
        std::vector<std::uint32_t> c;
        for (const auto& r : *asked) c.push_back(r.command);
        return c;
    }
    std::optional<ptp::OperationResult> read(std::uint16_t op = kGetObjectHandles, std::size_t bound = kBound) {
        const std::uint32_t params[] = {0xFFFFFFFF, 0, 0};
        return transport->run(op, params, true, bound);
    }

    std::chrono::steady_clock::time_point now{};
    std::vector<std::chrono::milliseconds> waits;
    std::shared_ptr<std::vector<MtpRequest>> asked;
    std::shared_ptr<std::vector<std::optional<std::chrono::steady_clock::time_point>>> cutOffs;
    std::unique_ptr<MtpTransport> transport;
};

TEST(MtpTransport, AnOperationWithoutDataIsOneCommandWithItsCodeAndParameters) {
    Harness h({response(kOk, {3, 4})});
    const std::uint32_t params[] = {0x00010001, 2};
    const auto result = h.transport->run(0x9114, params, false, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->responseCode, kOk);
    EXPECT_EQ(result->responseParams, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_TRUE(result->data.empty());
    ASSERT_EQ(h.asked->size(), 1u);
    EXPECT_EQ(h.asked->at(0).command, cmd::kExecuteWithoutDataPhase);
    EXPECT_EQ(h.asked->at(0).operation, 0x9114);
    EXPECT_EQ(h.asked->at(0).params, (std::vector<std::uint32_t>{0x00010001, 2}));
}

TEST(MtpTransport, DataIsReadInBoundedChunksFromTheResultsAndTheTransferEnded) {
    constexpr std::uint32_t kTotal = 10000;
    // The driver's optimal size below the floor is raised to it.
    Harness h({started(kTotal, 1000), chunk(kMinChunk, 1), chunk(kMinChunk, 2), chunk(kTotal - 2 * kMinChunk, 3),
               response(kOk, {7})});
    const auto result = h.read();
    ASSERT_TRUE(result) << h.transport->error();
    EXPECT_EQ(result->responseCode, kOk);
    EXPECT_EQ(result->responseParams, (std::vector<std::uint32_t>{7}));
    ASSERT_EQ(result->data.size(), kTotal);
    EXPECT_EQ(result->data.front(), 1);
    EXPECT_EQ(result->data[kMinChunk], 2);
    EXPECT_EQ(result->data.back(), 3);
    EXPECT_EQ(h.commands(), (std::vector<std::uint32_t>{cmd::kExecuteWithDataToRead, cmd::kReadData, cmd::kReadData,
                                                        cmd::kReadData, cmd::kEndDataTransfer}));
    for (std::size_t i = 1; i < h.asked->size(); ++i) EXPECT_EQ(h.asked->at(i).context, kContext);
    EXPECT_EQ(h.asked->at(1).bytesToRead, kMinChunk);
    EXPECT_EQ(h.asked->at(3).bytesToRead, kTotal - 2 * kMinChunk) << "never more than is left";
}

TEST(MtpTransport, ARefusedOperationSkipsItsDataAndAnswersAtTheEnd) {
    Harness h({started(std::nullopt), response(kOperationNotSupported)});
    const auto result = h.read();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->responseCode, kOperationNotSupported);
    EXPECT_TRUE(result->data.empty());
    EXPECT_EQ(h.commands(), (std::vector<std::uint32_t>{cmd::kExecuteWithDataToRead, cmd::kEndDataTransfer}));
}

// Each case: the script after the execute command, what the operation ends with,
// and whether the transfer is still ended.
struct FailureCase {
    const char* name;
    std::deque<MtpReply> replies;
    TransportFailure failure;
    std::vector<std::uint32_t> commands;
    const char* words;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, EndWithTheirReasonAndTheTransferFreed) {
    const auto& c = GetParam();
    Harness h(c.replies);
    EXPECT_FALSE(h.read());
    EXPECT_EQ(h.transport->failure(), c.failure);
    EXPECT_EQ(h.commands(), c.commands);
    EXPECT_NE(h.transport->error().find(c.words), std::string::npos) << h.transport->error();
}

constexpr auto kExec = cmd::kExecuteWithDataToRead;
constexpr auto kRead = cmd::kReadData;
constexpr auto kEnd = cmd::kEndDataTransfer;

INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    ::testing::Values(
        FailureCase{"UnknownLength", {started(kUnknownDataSize), response(kOk)}, TransportFailure::kUnknownLength,
                    {kExec, kEnd}, "unknown length"},
        FailureCase{"PastTheBound", {started(kBound + 1), response(kOk)}, TransportFailure::kTooMuch, {kExec, kEnd},
                    "more than the"},
        FailureCase{"FourGigabytes", {started(0x100000000ULL), response(kOk)}, TransportFailure::kTooMuch,
                    {kExec, kEnd}, "not read"},
        FailureCase{"MoreThanAsked", {started(100), chunk(200, 1), response(kOk)}, TransportFailure::kTooMuch,
                    {kExec, kRead, kEnd}, "more than was asked"},
        FailureCase{"CountPastTheData", {started(100), chunk(10, 1, 100), response(kOk)}, TransportFailure::kRefused,
                    {kExec, kRead, kEnd}, "without its data"},
        FailureCase{"NoCount", {started(100), [] { auto r = chunk(100, 1); r.bytesRead.reset(); return r; }(),
                                response(kOk)},
                    TransportFailure::kRefused, {kExec, kRead, kEnd}, "without its data"},
        FailureCase{"DataTooLong", {started(100), [] { auto r = chunk(0, 1, 100); r.dataTooLong = true; return r; }(),
                                    response(kOk)},
                    TransportFailure::kTooMuch, {kExec, kRead, kEnd}, "more than was asked"},
        // S_OK from SendCommand, a failure inside the results.
        FailureCase{"ReadFailsInsideItsResults", {started(100), failedWith(kSucceeded, hr::kGenFailure), response(kOk)},
                    TransportFailure::kLost, {kExec, kRead, kEnd}, "0x8007001F"},
        FailureCase{"ReadRefused", {started(100), failedWith(hr::kInvalidArg), response(kOk)},
                    TransportFailure::kRefused, {kExec, kRead, kEnd}, "refused reading its data"},
        FailureCase{"EndFails", {started(0), failedWith(kSucceeded, hr::kNotSupported)}, TransportFailure::kRefused,
                    {kExec, kEnd}, "ending its data phase"},
        FailureCase{"NoResponseAtTheEnd", {started(0), [] { auto r = response(kOk); r.responseCode.reset(); return r; }()},
                    TransportFailure::kRefused, {kExec, kEnd}, "no PTP response"},
        FailureCase{"NoContext", {[] { auto r = started(10); r.context.reset(); return r; }()},
                    TransportFailure::kRefused, {kExec}, "named no transfer"},
        FailureCase{"ExecuteFailsNamingItsTransfer", {[] { auto r = started(10); r.common = hr::kInvalidArg; return r; }(),
                                                      response(kOk)},
                    TransportFailure::kRefused, {kExec, kEnd}, "refused the operation"},
        FailureCase{"ExecuteAccessDenied", {failedWith(hr::kAccessDenied)}, TransportFailure::kRefused, {kExec},
                    "another program"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MtpTransport, AShortPhaseEndsWithWhatCame) {
    Harness h({started(9000), chunk(5000, 1), chunk(0, 0), response(kOk)});
    const auto result = h.read();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->data.size(), 5000u);
    EXPECT_EQ(h.commands(), (std::vector<std::uint32_t>{kExec, kRead, kRead, kEnd}));
}

TEST(MtpTransport, ABusyDeviceIsAskedAgainAfterAShortWaitThenGivenUpOn) {
    {
        Harness h({failedWith(hr::kBusy), failedWith(kSucceeded, hr::kBusy), response(kOk)});
        EXPECT_TRUE(h.transport->run(0x1014, {}, false, 0));
        EXPECT_EQ(h.waits, (std::vector<std::chrono::milliseconds>{kBusyWait, kBusyWait}));
    }
    std::deque<MtpReply> busy(kBusyTries, failedWith(hr::kBusy));
    busy.push_back(response(kOk));
    Harness h(busy);
    EXPECT_FALSE(h.transport->run(0x1014, {}, false, 0));
    EXPECT_EQ(h.transport->failure(), TransportFailure::kBusy);
    EXPECT_EQ(h.asked->size(), static_cast<std::size_t>(kBusyTries));
    EXPECT_NE(h.transport->error().find("stayed busy"), std::string::npos) << h.transport->error();
}

TEST(MtpTransport, ALostDeviceIsNotAskedAgain) {
    Harness h({failedWith(hr::kDeviceNotConnected), response(kOk)});
    EXPECT_FALSE(h.transport->run(kGetDeviceInfo, {}, false, 0));
    EXPECT_EQ(h.transport->failure(), TransportFailure::kLost);
    EXPECT_FALSE(h.transport->run(kGetDeviceInfo, {}, false, 0));
    EXPECT_EQ(h.transport->failure(), TransportFailure::kLost);
    EXPECT_EQ(h.asked->size(), 1u);
}

TEST(MtpTransport, PastTheDeadlineNothingStartsButAStartedTransferIsStillEnded) {
    {
        Harness h({response(kOk)});
        h.transport->setDeadline(h.now);
        EXPECT_FALSE(h.transport->run(kGetDeviceInfo, {}, false, 0));
        EXPECT_EQ(h.transport->failure(), TransportFailure::kTooSlow);
        EXPECT_TRUE(h.asked->empty());
    }
    // The deadline passes between the chunks: the next is not asked for, the end is.
    Harness h({});
    // Moves the clock on as the first chunk is asked for.
    class Late final : public MtpCommandSender {
    public:
        Late(Harness& h, std::deque<MtpReply> r) : h_(h), replies_(std::move(r)) {}
        MtpReply send(const MtpRequest& request) override {
            h_.asked->push_back(request);
            if (request.command == cmd::kReadData) h_.now += std::chrono::seconds(2);
            MtpReply reply = replies_.front();
            replies_.pop_front();
            return reply;
        }

    private:
        Harness& h_;
        std::deque<MtpReply> replies_;
    };
    MtpClock clock;
    clock.now = [&h] { return h.now; };
    h.transport = std::make_unique<MtpTransport>(
        std::make_unique<Late>(h, std::deque<MtpReply>{started(10000), chunk(kMinChunk, 1), response(kOk)}), clock);
    h.transport->setDeadline(h.now + std::chrono::seconds(1));
    EXPECT_FALSE(h.read());
    EXPECT_EQ(h.transport->failure(), TransportFailure::kTooSlow);
    EXPECT_EQ(h.commands(), (std::vector<std::uint32_t>{kExec, kRead, kEnd}));
}

// A command still running at the deadline is cancelled by the sender: each command
// goes with the deadline as its cut-off, the end of a transfer with a short grace past
// it, and a command cut off is the camera being too slow, whatever the driver returned.
MtpReply cutOff(Hresult sent) {
    MtpReply r = failedWith(sent);
    r.cutOff = true;
    return r;
}

TEST(MtpTransport, ACommandCutOffAtTheDeadlineIsTooSlowAndItsTransferStillEnded) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::deque<MtpReply> replies;
        bool dataIn;
        std::vector<std::uint32_t> commands;
    };
    const Case cases[] = {
        {"WithoutData", {cutOff(hr::kCancelled)}, false, {cmd::kExecuteWithoutDataPhase}},
        {"TheStart", {cutOff(hr::kCancelled)}, true, {cmd::kExecuteWithDataToRead}},
        // SendCommand returned S_OK as the cancel came: still cut off.
        {"AChunk", {started(100), cutOff(kSucceeded), response(kOk)}, true,
         {cmd::kExecuteWithDataToRead, cmd::kReadData, cmd::kEndDataTransfer}},
        {"TheEnd", {started(0), cutOff(hr::kCancelled)}, true, {cmd::kExecuteWithDataToRead, cmd::kEndDataTransfer}},
    };
    for (const auto& c : cases) {
        Harness h(c.replies);
        const auto deadline = h.now + 5s;
        h.transport->setDeadline(deadline);
        EXPECT_FALSE(c.dataIn ? h.read() : h.transport->run(kGetDeviceInfo, {}, false, 0)) << c.name;
        EXPECT_EQ(h.transport->failure(), TransportFailure::kTooSlow) << c.name;
        EXPECT_NE(h.transport->error().find("was cancelled"), std::string::npos) << c.name << ": " << h.transport->error();
        EXPECT_EQ(h.commands(), c.commands) << c.name;
        ASSERT_EQ(h.cutOffs->size(), c.commands.size()) << c.name;
        for (std::size_t i = 0; i < c.commands.size(); ++i)
            EXPECT_EQ((*h.cutOffs)[i], c.commands[i] == cmd::kEndDataTransfer ? deadline + kEndGrace : deadline)
                << c.name << ", command " << i;
    }
}

TEST(MtpTransport, WithoutADeadlineNoCommandIsCutOff) {
    Harness h({started(0), response(kOk)});
    EXPECT_TRUE(h.read());
    EXPECT_EQ(*h.cutOffs, (std::vector<std::optional<std::chrono::steady_clock::time_point>>{std::nullopt, std::nullopt}));
}

TEST(MtpTransport, TheSessionIsTheDriversAndSixParametersAreTooMany) {
    Harness h({response(kOk), response(kOk)});
    EXPECT_FALSE(h.transport->run(0x1002, {}, false, 0));
    EXPECT_FALSE(h.transport->run(0x1003, {}, false, 0));
    const std::uint32_t six[] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(h.transport->run(kGetDeviceInfo, six, false, 0));
    EXPECT_EQ(h.transport->failure(), TransportFailure::kRefused);
    EXPECT_TRUE(h.asked->empty()) << "none of them reaches the driver";
}

TEST(MtpTransport, AnAnswerWithoutAResponseIsNoAnswer) {
    for (auto reply : {[] { auto r = response(kOk); r.responseCode.reset(); return r; }(),
                       [] { auto r = response(kOk); r.responseCode = 0x12345; return r; }(),
                       [] { auto r = response(kOk); r.responseParamsMalformed = true; return r; }()}) {
        Harness h({reply});
        EXPECT_FALSE(h.transport->run(kGetDeviceInfo, {}, false, 0));
        EXPECT_EQ(h.transport->failure(), TransportFailure::kRefused);
    }
}

}  // namespace
}  // namespace frametick::wpd
