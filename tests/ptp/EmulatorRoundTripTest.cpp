// What the PTP/IP emulator encodes for every body of tests/ptpip/bodies and for the
// EOS scenarios, decoded by the PTP layer: each dataset says what the body was made
// of, so encoder and decoder agree field by field.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "BodyFile.h"
#include "EmulatedCamera.h"
#include "EosConnection.h"
#include "PtpIpPacket.h"
#include "camera/AnsiText.h"
#include "camera/ptp/Datasets.h"
#include "camera/ptp/EosEvents.h"
#include "camera/ptp/MakerCounters.h"
#include "camera/ptp/PropertyValue.h"
#include "camera/ptp/PtpCodes.h"
#include "camera/ptp/PtpDate.h"
#include "camera/virtual/Scenario.h"

namespace frametick::ptp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// As the first parameter of GetObjectHandles this asks for the objects of all storages. With the
// two zeros after it, neither a format nor a folder narrows the list.
constexpr std::uint32_t kAllStorages = 0xFFFFFFFF;
constexpr std::uint32_t kTransactionField = 4;  // a data packet's payload: transaction id, then data
constexpr std::uint16_t kOk = 0x2001;
constexpr std::uint16_t kOpenSession = 0x1002;

// A response code of 0 means that no response packet was found, so a comparison with kOk fails
// instead of passing by default.
struct Reply {
    std::uint16_t response = 0;
    Bytes data;
};

// The host's end of one connection to the emulated body, without a socket.
class Host {
public:
    explicit Host(const ptpip::EmulatedCamera& camera) : connection_(camera, 1) {}

    // Sends one request in a single piece and takes all the packets that come back as one buffer.
    // The loop goes from packet to packet by their length fields, joins the data packets and keeps
    // the response code.
    Reply call(std::uint16_t code, std::initializer_list<std::uint32_t> params = {}) {
        ptpip::PacketWriter w;
        w.u32(1);  // no data from the host
        w.u16(code);
        // Incremented before use, so the first request is number 1 and each later call takes the
        // next number.
        w.u32(++transaction_);
        for (auto p : params) w.u32(p);
        const Bytes request = ptpip::makePacket(ptpip::packet::kOperationRequest, w.bytes());
        const Bytes out = connection_.receive(request.data(), request.size());
        Reply reply;
        std::size_t offset = 0;
        while (offset + ptpip::packet::kHeaderSize <= out.size()) {
            const std::uint32_t length = ptpip::readU32(out, offset);
            const std::uint32_t type = ptpip::readU32(out, offset + 4);
            // A length below the header size would keep the loop from moving on properly, with 0
            // repeating forever, and one past the buffer would read beyond it. Leaving the loop
            // keeps offset short of the end, which the check after the loop reports.
            if (length < ptpip::packet::kHeaderSize || offset + length > out.size()) break;
            const auto payload = out.begin() + static_cast<std::ptrdiff_t>(offset + ptpip::packet::kHeaderSize);
            const auto end = out.begin() + static_cast<std::ptrdiff_t>(offset + length);
            // Data may be split over several packets, each starting with its own transaction ID.
            // The ID is skipped every time, or it would end up in the middle of the dataset.
            if (type == ptpip::packet::kData || type == ptpip::packet::kEndData)
                reply.data.insert(reply.data.end(), payload + kTransactionField, end);
            // The code is little-endian: bytes 01 20 give 0x2001.
            if (type == ptpip::packet::kOperationResponse)
                reply.response = static_cast<std::uint16_t>(payload[0] | payload[1] << 8);
            offset += length;
        }
        EXPECT_EQ(offset, out.size()) << "operation 0x" << std::hex << code << ": a packet cut short";
        return reply;
    }

    Bytes data(std::uint16_t code, std::initializer_list<std::uint32_t> params = {}) {
        Reply reply = call(code, params);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so work only in void functions. The data is handed on even after a refusal.
        EXPECT_EQ(reply.response, kOk) << "operation 0x" << std::hex << code;
        // A member of a local variable is not moved on return by itself, so without std::move the
        // data would be copied.
        return std::move(reply.data);
    }

private:
    ptpip::EosConnection connection_;
    std::uint32_t transaction_ = 0;
};

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // The order of a directory_iterator is unspecified. Sorting makes each run go through the
    // files in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

// The emulator widens its 8-bit texts through Windows-1252 and cuts them to PTP's 254.
std::string asSent(const std::string& text) {
    // The cut comes before the conversion, while one byte is still one character. Afterwards 0xE9
    // would be two bytes of UTF-8, and 254 bytes could hold fewer characters. The limit is 254
    // because the string's one-byte count, at most 255, includes the terminating zero.
    return ansiToUtf8(std::string_view(text).substr(0, 254));
}

// A body file's texts go as the characters they are, cut to PTP's 254 UTF-16 units.
std::string asSentFromBody(std::string_view text) {
    constexpr std::size_t kMaxUnits = 254;
    std::string out;
    std::size_t units = 0;
    while (!text.empty()) {
        // takeUtf8 removes one character from the front of text, so the difference in size between
        // the two views is the number of bytes it took.
        const std::string_view before = text;
        const auto c = takeUtf8(text);
        if (!c) break;
        // A character from U+10000 up is a surrogate pair in UTF-16. After 253 plain letters it
        // would make 255 units, so it is left out whole and never halved.
        units += *c >= 0x10000 ? 2 : 1;
        if (units > kMaxUnits) break;
        out.append(before.substr(0, before.size() - text.size()));
    }
    return out;
}

// Asks in the order a host would: DeviceInfo needs no session, the rest comes after OpenSession. A
// failed ASSERT returns from this function only, so the caller goes on with the next body.
void checkBody(const ptpip::EmulatedCamera& camera) {
    Host host(camera);
    const DeviceInfo info = decodeDeviceInfo(host.data(operation::kGetDeviceInfo));
    EXPECT_EQ(info.vendorExtensionId, camera.vendorExtension);
    EXPECT_EQ(info.manufacturer, asSentFromBody(camera.manufacturer));
    EXPECT_EQ(info.model, asSentFromBody(camera.model));
    EXPECT_EQ(info.deviceVersion, asSentFromBody(camera.deviceVersion));
    EXPECT_EQ(info.serialNumber, asSentFromBody(camera.serialNumber));
    EXPECT_TRUE(info.supportsOperation(operation::kGetPartialObject));
    // A set, because a body may list a code twice while the device names it once. The loop below
    // uses the set up, so the comparison has to come first.
    std::set<std::uint16_t> codes;
    for (const auto& p : camera.properties) codes.insert(p.code);
    EXPECT_EQ(std::set<std::uint16_t>(info.devicePropertiesSupported.begin(), info.devicePropertiesSupported.end()),
              codes);

    ASSERT_EQ(host.call(kOpenSession).response, kOk);
    const MakerName* maker = makerOf(info.manufacturer, info.vendorExtensionId);
    for (const auto& p : camera.properties) {
        // erase returns 1 the first time a code comes up and 0 after that, which skips later
        // entries with the same code.
        if (codes.erase(p.code) == 0) continue;  // the body answers with a code's first entry
        const Reply reply = host.call(operation::kGetDevicePropValue, {p.code});
        if (p.refusal) {
            EXPECT_EQ(reply.response, p.refusal);
            continue;
        }
        // Stops here on a refusal, before the decoder is given data that was never sent.
        ASSERT_EQ(reply.response, kOk);
        const PropertyValue value = decodePropertyValue(reply.data, p.dataType);
        if (value.isString()) {
            EXPECT_EQ(value.text, asSentFromBody(p.text));
            continue;
        }
        // unsignedScalar is empty for an array or a negative number, so this also checks that the
        // value is a single count.
        EXPECT_EQ(value.unsignedScalar(), p.value) << std::hex << p.code;
        // A body's counter property is its maker's: the table reads a count from it.
        if (maker && maker->counter && maker->counter->property == p.code) {
            EXPECT_EQ(maker->counter->operation, operation::kGetDevicePropValue);
            EXPECT_TRUE(countFromValue(*maker->counter, value).has_value());
        }

        const DevicePropDesc desc = decodeDevicePropDesc(host.data(operation::kGetDevicePropDesc, {p.code}));
        EXPECT_EQ(desc.property, p.code);
        EXPECT_EQ(desc.dataType, p.dataType);
        EXPECT_EQ(desc.current.integers, value.integers);
        EXPECT_EQ(desc.formFlag, p.range ? prop_form::kRange : prop_form::kNone);
        // A range is three values: minimum, maximum and step.
        EXPECT_EQ(desc.form.size(), p.range ? 3u : 0u);
    }

    const auto storages = decodeStorageIds(host.data(operation::kGetStorageIds));
    EXPECT_EQ(storages.size(), camera.hasCard ? 1u : 0u);
    if (!camera.hasCard) return;
    const auto handles = decodeObjectHandles(host.data(operation::kGetObjectHandles, {kAllStorages, 0, 0}));
    // Also guards the loop, which uses one index for both lists and relies on the handles coming
    // in the card's order.
    ASSERT_EQ(handles.size(), camera.card.size());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const auto& object = camera.card[i];
        ASSERT_EQ(handles[i], object.handle);
        const ObjectInfo got = decodeObjectInfo(host.data(operation::kGetObjectInfo, {handles[i]}));
        EXPECT_EQ(got.storageId, storages.front());
        EXPECT_EQ(got.filename, asSentFromBody(object.name));
        EXPECT_EQ(got.parentObject, object.parent);
        EXPECT_EQ(got.isFolder(), object.folder);
        EXPECT_EQ(got.associationType, object.folder ? association::kGenericFolder : association::kNone);
        EXPECT_EQ(got.captureDate, object.captured);
        EXPECT_EQ(parsePtpDate(got.captureDate).has_value(), !object.captured.empty()) << got.captureDate;
        EXPECT_EQ(got.modificationDate, object.captured);
        // The size field has 32 bits. A folder gives 0, a size set for the object is taken as it
        // is, and any other is capped: 5368709120 bytes are reported as 4294967295.
        const std::uint64_t size =
            object.folder ? 0 : object.reportedSize.value_or(std::min<std::uint64_t>(object.size, 0xFFFFFFFF));
        EXPECT_EQ(got.compressedSize, size);
    }
}

TEST(PtpEmulatorRoundTrip, EveryBodysDatasetsDecodeToWhatItWasMadeOf) {
    const auto bodies = filesIn(FRAMETICK_PTPIP_BODY_DIR);
    // Without this an empty directory would pass with nothing checked.
    ASSERT_FALSE(bodies.empty());
    for (const auto& path : bodies) {
        SCOPED_TRACE(path.filename().string());
        checkBody(ptpip::loadBodyFile(path.string(), FRAMETICK_PHOTO_FIXTURES));
    }
}

// An EOS body: its DeviceInfo, and the counter and texts it reports as events, once.
TEST(PtpEmulatorRoundTrip, EveryEmulatedEosReportsItsCounterThroughItsEvents) {
    // Collects the scenarios that became a camera. Since the loop skips those that throw, the last
    // check uses this list to make sure that at least good.json was tested.
    std::vector<std::string> emulated;
    auto scenarios = filesIn(FRAMETICK_SCENARIO_DIR);
    for (const auto& path : filesIn(FRAMETICK_PTPIP_SCENARIO_DIR)) scenarios.push_back(path);
    for (const auto& path : scenarios) {
        ptpip::EmulatedCamera camera;
        try {
            camera = ptpip::emulatedCamera(virtualcam::loadScenarioFile(path.string()));
        } catch (const virtualcam::ScenarioError&) {
            continue;  // a fault no camera can bring about
        }
        SCOPED_TRACE(path.filename().string());
        emulated.push_back(path.filename().string());
        Host host(camera);
        const DeviceInfo info = decodeDeviceInfo(host.data(operation::kGetDeviceInfo));
        EXPECT_EQ(info.model, asSent(camera.model));
        EXPECT_EQ(info.serialNumber, asSent(camera.serialNumber));
        const MakerName* maker = makerOf(info.manufacturer, info.vendorExtensionId);
        ASSERT_NE(maker, nullptr);
        // Compares addresses: the row must point to this very counter, not to one with equal
        // contents.
        ASSERT_EQ(maker->counter, &kCanonCounter);
        if (camera.refuseSession) continue;
        ASSERT_EQ(host.call(kOpenSession, {1}).response, kOk);
        // The setup operations go out in the table's order before the first request for events,
        // and each must be both listed in DeviceInfo and accepted.
        for (const auto& step : maker->counter->setup) {
            EXPECT_TRUE(info.supportsOperation(step.operation)) << std::hex << step.operation;
            ASSERT_EQ(host.call(step.operation, {step.parameter}).response, kOk);
        }
        ASSERT_TRUE(info.supportsOperation(maker->counter->operation));

        const auto events = decodeEosEvents(host.data(maker->counter->operation));
        EXPECT_EQ(countFromEvents(*maker->counter, events), camera.shutterCount);
        for (const auto& [code, text] : camera.texts) {
            // A report's body is 4 bytes of property code, then the value. The size is tested
            // first because the next condition reads body bytes, and a report without a value does
            // not count as a match. Bytes AC D1 give 0xD1AC.
            const auto it = std::find_if(events.begin(), events.end(), [code = code](const EosEvent& e) {
                return e.type == eos_event::kPropValueChanged && e.body.size() > 4 &&
                       (e.body[0] | e.body[1] << 8) == code;
            });
            ASSERT_NE(it, events.end()) << std::hex << code;
            const std::string sent(it->body.begin() + 4, it->body.end());
            // The text ends at its first zero. Without one, find gives npos and substr keeps
            // everything.
            EXPECT_EQ(sent.substr(0, sent.find('\0')), text);
        }
        // The first request used the reports up, so a second one must bring no events.
        EXPECT_TRUE(decodeEosEvents(host.data(maker->counter->operation)).empty()) << "values reported twice";
    }
    EXPECT_NE(std::find(emulated.begin(), emulated.end(), "good.json"), emulated.end());
}

}  // namespace
}  // namespace frametick::ptp
