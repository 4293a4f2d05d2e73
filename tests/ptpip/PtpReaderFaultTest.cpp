// The PTP reader when the carrier or the body fails it: a carrier that loses the
// body, stays busy, passes on too much or too late; answers that cannot be decoded; a
// body that refuses operations; devices that cannot be opened, or are not there. Each
// ends the reading with a clear note (or a clear line on the side), never a crash.

#include <gtest/gtest.h>

#include "PtpReaderFixture.h"
#include "camera/StatusText.h"
#include "camera/ptp/PtpCodes.h"
#include "camera/ptp/PtpSdk.h"

namespace frametick::ptpip::testing {
namespace {

using ptp::TransportFailure;

std::string body(const std::string& name) { return std::string(FRAMETICK_PTPIP_BODY_DIR) + "/" + name; }

// What goes wrong with one operation, from its `nth` time on (1: the first).
struct Fault {
    std::uint16_t operation = 0;
    TransportFailure failure = TransportFailure::kNone;  // the carrier fails so...
    std::uint16_t response = 0;                          // ...or the body answers this, without data...
    std::optional<std::size_t> cutTo;                    // ...or its data is cut to this
    std::optional<std::vector<std::uint8_t>> replaced;   // ...or replaced by this
    int nth = 1;
};

class FaultyTransport final : public ptp::PtpTransport {
public:
    FaultyTransport(std::unique_ptr<ptp::PtpTransport> inner, Fault fault) : inner_(std::move(inner)), fault_(fault) {}
    std::optional<ptp::OperationResult> run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                            bool dataIn, std::size_t maxData) override {
        injected_ = false;
        if (operation == fault_.operation && ++seen_ >= fault_.nth) {
            if (fault_.failure != TransportFailure::kNone) {
                injected_ = true;
                return std::nullopt;
            }
            if (fault_.response) return ptp::OperationResult{fault_.response, {}, {}};
            auto result = inner_->run(operation, params, dataIn, maxData);
            if (result && fault_.cutTo) result->data.resize(std::min(result->data.size(), *fault_.cutTo));
            if (result && fault_.replaced) result->data = *fault_.replaced;
            return result;
        }
        return inner_->run(operation, params, dataIn, maxData);
    }
    TransportFailure failure() const override { return injected_ ? fault_.failure : inner_->failure(); }
    std::string error() const override { return injected_ ? "injected" : inner_->error(); }
    void setDeadline(std::chrono::steady_clock::time_point d) override { inner_->setDeadline(d); }

private:
    std::unique_ptr<ptp::PtpTransport> inner_;
    Fault fault_;
    int seen_ = 0;
    bool injected_ = false;
};

class FaultyList final : public ptp::PtpDeviceList {
public:
    FaultyList(std::unique_ptr<ptp::PtpDeviceList> inner, Fault fault) : inner_(std::move(inner)), fault_(fault) {}
    std::vector<ptp::PtpDeviceEntry> cameras(std::string& error) override { return inner_->cameras(error); }
    std::unique_ptr<ptp::PtpTransport> open(const ptp::PtpDeviceEntry& entry, std::string& error,
                                            ptp::OpenFailure& why) override {
        auto inner = inner_->open(entry, error, why);
        return inner ? std::make_unique<FaultyTransport>(std::move(inner), fault_) : nullptr;
    }

private:
    std::unique_ptr<ptp::PtpDeviceList> inner_;
    Fault fault_;
};

InProcessReading readWithFault(const std::string& bodyFile, const Fault& fault) {
    auto camera = std::make_shared<const EmulatedCamera>(loadBodyFile(body(bodyFile), FRAMETICK_PHOTO_FIXTURES));
    std::vector<PtpIpCamera> cameras{inProcessCamera(camera, camera->model)};
    return readList(std::make_unique<FaultyList>(std::make_unique<PtpIpDeviceList>(std::move(cameras)), fault));
}

struct FaultCase {
    const char* name;
    const char* body;
    Fault fault;
    std::optional<std::uint64_t> count;
    const char* noteWords;  // in the JSON note
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ReaderFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ReaderFault, EndsTheReadingWithAClearNote) {
    const auto& c = GetParam();
    const auto out = readWithFault(c.body, c.fault);
    const json& r = out.reading;
    if (c.count) EXPECT_EQ(r["shutter_count"], *c.count) << r;
    else EXPECT_TRUE(r["shutter_count"].is_null()) << r;
    ASSERT_TRUE(r["note"].is_string()) << r;
    EXPECT_NE(r["note"].get<std::string>().find(c.noteWords), std::string::npos) << r["note"];
    // Whatever failed, what was opened was given back.
    const auto history = r["status_history"].get<std::vector<std::string>>();
    EXPECT_EQ(history.back() == status::kDisconnected || history.back() == status::kDone ||
                  std::find(history.begin(), history.end(), std::string(status::kDisconnected)) != history.end(),
              true)
        << r["status_history"];
}

namespace op = ptp::operation;
constexpr std::uint16_t kGetStorageIds = op::kGetStorageIds;

Fault carrier(std::uint16_t operation, TransportFailure failure) { return {operation, failure, 0, {}, {}, 1}; }
Fault answer(std::uint16_t operation, std::uint16_t response) { return {operation, {}, response, {}, {}, 1}; }
Fault cut(std::uint16_t operation, std::size_t size) { return {operation, {}, 0, size, {}, 1}; }
Fault replaced(std::uint16_t operation, std::vector<std::uint8_t> bytes) { return {operation, {}, 0, {}, bytes, 1}; }

INSTANTIATE_TEST_SUITE_P(
    Faults, ReaderFault,
    ::testing::Values(
        // Opening: the body's DeviceInfo.
        FaultCase{"LostWhileOpened", "fujifilm-x-t3.json", carrier(op::kGetDeviceInfo, TransportFailure::kLost),
                  std::nullopt, "The connection to the camera failed while it was opened (injected)"},
        FaultCase{"TooSlowWhileOpened", "fujifilm-x-t3.json", carrier(op::kGetDeviceInfo, TransportFailure::kTooSlow),
                  std::nullopt, "The camera answered too slowly: the reading gave up after 60 s."},
        FaultCase{"TooMuchWhileOpened", "fujifilm-x-t3.json", carrier(op::kGetDeviceInfo, TransportFailure::kTooMuch),
                  std::nullopt, "The connection to the camera failed while it was opened"},
        FaultCase{"UnknownLengthWhileOpened", "fujifilm-x-t3.json",
                  carrier(op::kGetDeviceInfo, TransportFailure::kUnknownLength), std::nullopt,
                  "The camera sent data without saying how long it is while it was opened: it was not read, no count."},
        FaultCase{"BusyWhileOpened", "fujifilm-x-t3.json", carrier(op::kGetDeviceInfo, TransportFailure::kBusy),
                  std::nullopt, "The camera stayed busy while it was opened"},
        FaultCase{"ShortDeviceInfo", "fujifilm-x-t3.json", cut(op::kGetDeviceInfo, 10), std::nullopt,
                  "The camera's DeviceInfo could not be read"},
        FaultCase{"DeviceInfoRefused", "fujifilm-x-t3.json", answer(op::kGetDeviceInfo, 0x2002), std::nullopt,
                  "refused to describe itself (it answered GetDeviceInfo with 0x2002)"},
        // The maker's counter.
        // The card is looked at next, as on Linux, and says the body is gone.
        FaultCase{"LostWhileTheCounterIsRead", "fujifilm-x-t3.json",
                  carrier(op::kGetDevicePropDesc, TransportFailure::kLost), std::nullopt,
                  "The camera stopped answering while its card was listed (injected)"},
        FaultCase{"CounterRefusedAndNoCard", "fujifilm-x-t3.json", answer(op::kGetDevicePropDesc, 0x200A),
                  std::nullopt, "The camera shows no card"},
        FaultCase{"CounterCutShortAndNoCard", "om-system-om-1.json", cut(op::kGetDevicePropDesc, 7), std::nullopt,
                  "The camera shows no card"},
        // The card.
        FaultCase{"LostWhileTheCardIsListed", "nikon-d5300-card.json", carrier(kGetStorageIds, TransportFailure::kLost),
                  std::nullopt, "The camera stopped answering while its card was listed (injected)"},
        FaultCase{"TooSlowWhileTheCardIsListed", "nikon-d5300-card.json",
                  carrier(op::kGetObjectHandles, TransportFailure::kTooSlow), std::nullopt,
                  "The camera answered too slowly while its card was listed"},
        FaultCase{"TooMuchWhileThePhotoIsRead", "nikon-d5300-card.json",
                  carrier(op::kGetPartialObject, TransportFailure::kTooMuch), std::nullopt,
                  "The camera sent more than was asked for while DSC_7757.JPG was read off its card"},
        FaultCase{"UnknownLengthWhileTheCardIsListed", "nikon-d5300-card.json",
                  carrier(op::kGetObjectHandles, TransportFailure::kUnknownLength), std::nullopt,
                  "The camera sent data without saying how long it is while its card was listed: it was not read"},
        FaultCase{"UnknownLengthWhileThePhotoIsRead", "nikon-d5300-card.json",
                  carrier(op::kGetPartialObject, TransportFailure::kUnknownLength), std::nullopt,
                  "The camera sent data without saying how long it is while DSC_7757.JPG was read off its card"},
        FaultCase{"LostWhileThePhotoIsRead", "nikon-d5300-card.json",
                  carrier(op::kGetPartialObject, TransportFailure::kLost), std::nullopt,
                  "The camera stopped answering while DSC_7757.JPG was read off its card"},
        FaultCase{"StoragesRefused", "nikon-d5300-card.json", answer(kGetStorageIds, 0x2005), std::nullopt,
                  "The camera shows no card"},
        // A list that claims a billion handles in eight bytes.
        FaultCase{"ImpossibleHandleList", "nikon-d5300-card.json",
                  replaced(op::kGetObjectHandles, {0x00, 0xCA, 0x9A, 0x3B, 1, 0, 0, 0}), std::nullopt,
                  "The camera stopped answering while its card was listed (ObjectHandles"},
        FaultCase{"EveryObjectInfoCutShort", "nikon-d5300-card.json", cut(op::kGetObjectInfo, 20), std::nullopt,
                  "The camera shows no card"},
        FaultCase{"PhotoReadRefused", "nikon-d5300-card.json", answer(op::kGetPartialObject, 0x2009), std::nullopt,
                  "The camera stopped answering while DSC_7757.JPG was read off its card (the camera answered 0x2009)"}),

    [](const auto& param) { return std::string(param.param.name); });

// An EOS body whose events fail or cannot be decoded: no count, and its DeviceInfo
// texts still read.
TEST(ReaderFaultEos, EventsLostOrMalformedGiveNoCount) {
    const auto camera = std::make_shared<const EmulatedCamera>(
        emulatedCamera(virtualcam::loadScenarioFile(std::string(FRAMETICK_SCENARIO_DIR) + "/good.json")));
    // A record that claims more than the answer holds; then one without the end record.
    const std::vector<std::vector<std::uint8_t>> malformed{{0x00, 0x01, 0x00, 0x00, 0x89, 0xC1, 0, 0},
                                                           {0x0C, 0, 0, 0, 0x89, 0xC1, 0, 0, 0xAC, 0xD1, 0, 0}};
    std::vector<Fault> faults{carrier(op::kEosGetEvent, TransportFailure::kLost)};
    for (const auto& bytes : malformed) faults.push_back(replaced(op::kEosGetEvent, bytes));
    for (const auto& fault : faults) {
        std::vector<PtpIpCamera> cameras{inProcessCamera(camera, "EOS")};
        const auto out = readList(std::make_unique<FaultyList>(std::make_unique<PtpIpDeviceList>(std::move(cameras)), fault));
        EXPECT_TRUE(out.reading["shutter_count"].is_null()) << out.reading;
        EXPECT_EQ(out.reading["product_name"], "Canon EOS 7D");
        EXPECT_EQ(out.reading["serial_number"], "0580123456") << "DeviceInfo's serial where the events give none";
        EXPECT_EQ(out.reading["owner_name"], "");
        if (fault.failure == TransportFailure::kLost) {
            EXPECT_NE(out.reading.value("note", "").find("stopped answering"), std::string::npos) << out.reading["note"];
        }
    }
}

// Devices that cannot be opened: the reading's note where the body failed, a line on
// the side where another program holds it (as the Linux reader says a refused session).
class RefusingList final : public ptp::PtpDeviceList {
public:
    explicit RefusingList(ptp::OpenFailure why) : why_(why) {}
    std::vector<ptp::PtpDeviceEntry> cameras(std::string&) override { return {{"id", "NIKON D5300", "Nikon", "D5300"}}; }
    std::unique_ptr<ptp::PtpTransport> open(const ptp::PtpDeviceEntry&, std::string& error,
                                            ptp::OpenFailure& why) override {
        error = "as the test says";
        why = why_;
        return nullptr;
    }

private:
    ptp::OpenFailure why_;
};

TEST(ReaderOpen, EachFailureToOpenIsSaid) {
    const struct {
        ptp::OpenFailure why;
        const char* sideWords;
        const char* noteWords;  // nullptr: no note
    } cases[] = {
        {ptp::OpenFailure::kAccessDenied, "another program holds it", nullptr},
        {ptp::OpenFailure::kBusy, "stayed busy (as the test says)", nullptr},
        {ptp::OpenFailure::kGone, "went away before it could be opened", "went away"},
        {ptp::OpenFailure::kOther, "failed while it was opened (as the test says)", "failed while it was opened"},
        {ptp::OpenFailure::kTooSlow, "answered too slowly (as the test says): the reading gave up after 60 s.",
         "answered too slowly (as the test says)"},
    };
    for (const auto& c : cases) {
        const auto out = readList(std::make_unique<RefusingList>(c.why));
        SCOPED_TRACE(c.sideWords);
        ASSERT_EQ(out.notes.size(), 1u);
        EXPECT_NE(out.notes[0].find(c.sideWords), std::string::npos) << out.notes[0];
        if (c.noteWords) EXPECT_NE(out.reading.value("note", "").find(c.noteWords), std::string::npos);
        else EXPECT_TRUE(out.reading["note"].is_null()) << out.reading["note"];
        EXPECT_TRUE(out.reading["shutter_count"].is_null());
        EXPECT_EQ(out.reading["status_history"].back(), status::kDisconnected);
    }
}

// Which camera a port names, among two.
std::unique_ptr<PtpIpDeviceList> twoCameras() {
    auto fuji = std::make_shared<const EmulatedCamera>(loadBodyFile(body("fujifilm-x-t3.json"), FRAMETICK_PHOTO_FIXTURES));
    auto om = std::make_shared<const EmulatedCamera>(loadBodyFile(body("om-system-om-1.json"), FRAMETICK_PHOTO_FIXTURES));
    std::vector<PtpIpCamera> cameras{inProcessCamera(fuji, "FUJIFILM X-T3"), inProcessCamera(om, "OM-1")};
    return std::make_unique<PtpIpDeviceList>(std::move(cameras));
}

TEST(ReaderPort, PicksTheCameraByNumberOrNameAndSaysWhatThereIs) {
    const struct {
        const char* port;
        const char* model;  // nullptr: none read
    } cases[] = {
        {"", "X-T3"}, {"wpd:1", "X-T3"}, {"wpd:2", "OM-1"}, {"OM-1", "OM-1"},
        {"wpd:3", nullptr}, {"wpd:0", nullptr}, {"wpd:", nullptr}, {"wpd:1x", nullptr}, {"om-1", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        ptp::PtpBackendOptions options;
        options.port = c.port;
        const auto out = readList(twoCameras(), options);
        if (c.model) {
            EXPECT_EQ(out.reading["model"], c.model);
            EXPECT_FALSE(out.reading["shutter_count"].is_null());
            continue;
        }
        EXPECT_EQ(out.reading["model"], "");
        EXPECT_NE(std::find(out.reading["status_history"].begin(), out.reading["status_history"].end(), status::kNoCamera),
                  out.reading["status_history"].end());
        ASSERT_EQ(out.notes.size(), 1u);
        EXPECT_EQ(out.notes[0], "No camera is at '" + std::string(c.port) +
                                    "': there is wpd:1 (FUJIFILM X-T3), wpd:2 (OM-1).");
    }
}

class ListOf final : public ptp::PtpDeviceList {
public:
    explicit ListOf(std::string error, std::optional<std::chrono::steady_clock::time_point>* deadline = nullptr)
        : error_(std::move(error)), deadline_(deadline) {}
    std::vector<ptp::PtpDeviceEntry> cameras(std::string& error) override {
        error = error_;
        return {};
    }
    void setDeadline(std::chrono::steady_clock::time_point deadline) override {
        if (deadline_) *deadline_ = deadline;
    }
    std::unique_ptr<ptp::PtpTransport> open(const ptp::PtpDeviceEntry&, std::string&, ptp::OpenFailure&) override {
        ADD_FAILURE() << "nothing listed, nothing to open";
        return nullptr;
    }

private:
    std::string error_;
    std::optional<std::chrono::steady_clock::time_point>* deadline_;
};

TEST(ReaderPort, NoCameraSaysWhichModeToChooseAndAFailedListingSaysWhy) {
    ptp::PtpBackendOptions options;
    options.noCameraNotes = {"Set a Sony body to MTP.", "Set a Nikon body to PTP."};
    auto none = readList(std::make_unique<ListOf>(""), options);
    EXPECT_EQ(none.notes, options.noCameraNotes);
    EXPECT_EQ(none.reading["note"], "Set a Sony body to MTP.");
    auto failed = readList(std::make_unique<ListOf>("the device manager is gone"), options);
    ASSERT_EQ(failed.notes.size(), 1u);
    EXPECT_EQ(failed.notes[0], "The cameras could not be listed: the device manager is gone.");
    EXPECT_EQ(failed.reading["status_history"].back(), status::kConnectError);
}

// The listing is given the reading's deadline; one that failed with it gone was given
// up on at it, and says so in the deadline's words.
TEST(ReaderPort, AListingPastTheDeadlineSaysTheCameraWasTooSlow) {
    std::optional<std::chrono::steady_clock::time_point> given;
    ptp::PtpBackendOptions options;
    options.timeout = std::chrono::seconds(0);
    const auto before = std::chrono::steady_clock::now();
    auto late = readList(std::make_unique<ListOf>("the devices were still being listed", &given), options);
    ASSERT_TRUE(given.has_value());
    EXPECT_GE(*given, before);
    EXPECT_LE(*given, std::chrono::steady_clock::now());
    ASSERT_EQ(late.notes.size(), 1u);
    EXPECT_EQ(late.notes[0],
              "The camera answered too slowly (the devices were still being listed): the reading gave up after 0 s.");
    EXPECT_EQ(late.reading["status_history"].back(), status::kConnectError);
}

// The SDK's handles: each is checked on every call, never reused, and all given back.
TEST(ReaderHandles, AreCheckedOnEveryCallAndGivenBack) {
    ptp::PtpSdk sdk(twoCameras(), {});
    SdkHandle list = kNullHandle;
    std::uint32_t count = 0;
    EXPECT_NE(sdk.getCameraList(list), kSdkOk) << "before initialize";
    ASSERT_EQ(sdk.initialize(), kSdkOk);
    EXPECT_NE(sdk.initialize(), kSdkOk);
    ASSERT_EQ(sdk.getCameraList(list), kSdkOk);
    ASSERT_EQ(sdk.getChildCount(list, count), kSdkOk);
    EXPECT_EQ(count, 2u);
    SdkHandle camera = kNullHandle;
    EXPECT_NE(sdk.getChildAtIndex(list, 2, camera), kSdkOk);
    EXPECT_NE(sdk.getChildAtIndex(list, -1, camera), kSdkOk);
    ASSERT_EQ(sdk.getChildAtIndex(list, 1, camera), kSdkOk);
    EXPECT_NE(sdk.getChildCount(camera, count), kSdkOk) << "a camera is no list";
    std::uint32_t type = 0, size = 0;
    EXPECT_NE(sdk.getPropertySize(camera, property::kProductName, 0, type, size), kSdkOk) << "no session yet";
    EXPECT_NE(sdk.openSession(list), kSdkOk) << "a list is no camera";
    ASSERT_EQ(sdk.openSession(camera), kSdkOk);
    EXPECT_NE(sdk.openSession(camera), kSdkOk) << "open already";
    ASSERT_EQ(sdk.getPropertySize(camera, property::kProductName, 0, type, size), kSdkOk);
    EXPECT_EQ(size, 5u);  // "OM-1" and its zero
    std::array<char, 4> small{};
    EXPECT_NE(sdk.getPropertyData(camera, property::kProductName, 0, 4, small.data()), kSdkOk);
    EXPECT_NE(sdk.getPropertySize(camera, property::kProductName, 1, type, size), kSdkOk) << "no parameter";
    EXPECT_NE(sdk.getPropertySize(camera, 12345, 0, type, size), kSdkOk) << "no such property";
    EXPECT_EQ(sdk.shutterCounter(camera), 4017);
    ASSERT_EQ(sdk.closeSession(camera), kSdkOk);
    EXPECT_NE(sdk.closeSession(camera), kSdkOk);
    ASSERT_EQ(sdk.release(camera), kSdkOk);
    EXPECT_NE(sdk.release(camera), kSdkOk) << "released already";
    SdkHandle again = kNullHandle;
    ASSERT_EQ(sdk.getChildAtIndex(list, 1, again), kSdkOk);
    EXPECT_NE(again, camera) << "a handle is never reused";
    EXPECT_EQ(sdk.liveHandles(), 2u);
    ASSERT_EQ(sdk.terminate(), kSdkOk);
    EXPECT_EQ(sdk.liveHandles(), 0u);
    EXPECT_NE(sdk.getChildCount(list, count), kSdkOk) << "after terminate";
}

}  // namespace
}  // namespace frametick::ptpip::testing
