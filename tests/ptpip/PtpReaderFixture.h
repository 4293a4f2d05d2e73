#pragma once
// The PTP reader (makePtpBackend) reading an emulated body in the same process, over
// the PTP/IP initiator, as the command-line reader reads a camera: the Connect
// sequence, the card's newest photo where the body does not tell its count, and the
// reading's JSON.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BodyFile.h"
#include "EmulatedCamera.h"
#include "EmulatorChannel.h"
#include "PtpIpDeviceList.h"
#include "camera/ConnectSequence.h"
#include "camera/ptp/PtpBackend.h"
#include "camera/virtual/Scenario.h"
#include "cardcount/CardCountingBackend.h"
#include "report/ReadingReport.h"
#include "ui/RecordingView.h"

namespace frametick::ptpip::testing {

using nlohmann::json;

// What one in-process reading gave, and what the carrier saw of it.
struct InProcessReading {
    json reading;
    std::vector<std::string> notes;
    std::uint64_t cardBytesRead = 0;    // as cardcount counted them
    std::uint64_t objectBytesSent = 0;  // as the emulated body counted them
    std::shared_ptr<CarrierLog> log = std::make_shared<CarrierLog>();
};

// One emulated body as a camera of a PtpIpDeviceList; `sent` learns the object
// bytes the body sent over its command channel.
inline PtpIpCamera inProcessCamera(std::shared_ptr<const EmulatedCamera> camera, std::string name,
                                   std::shared_ptr<std::uint64_t> sent = nullptr) {
    PtpIpCamera entry;
    entry.entry = {"ptpip:" + name, name, camera->manufacturer, camera->model};
    entry.connect = [camera, sent](std::string&) -> std::optional<ChannelPair> {
        // A channel counts what its body sent; the count outlives it through `sent`.
        class Counting final : public ByteChannel {
        public:
            Counting(std::shared_ptr<const EmulatedCamera> c, std::shared_ptr<std::uint64_t> s)
                : camera_(std::move(c)), channel_(*camera_, 1), sent_(std::move(s)) {}
            ~Counting() override {
                if (sent_) *sent_ += channel_.objectBytesSent();
            }
            ChannelStatus send(std::span<const std::uint8_t> b, Deadline d) override { return channel_.send(b, d); }
            ChannelStatus receive(std::span<std::uint8_t> b, std::size_t& n, Deadline d) override {
                return channel_.receive(b, n, d);
            }

        private:
            std::shared_ptr<const EmulatedCamera> camera_;
            EmulatorChannel channel_;
            std::shared_ptr<std::uint64_t> sent_;
        };
        ChannelPair pair;
        pair.command = std::make_unique<Counting>(camera, sent);
        pair.event = std::make_unique<EmulatorChannel>(*camera, 2);
        return pair;
    };
    return entry;
}

// The reading of `backend`, as frametick-cli --json prints it.
inline json readingJson(CameraBackend& backend, ui::RecordingView& view) {
    runConnectSequence(backend, view);
    return json::parse(app::jsonReport(view, backend.countOrigin()));
}

// Reads `list`'s cameras through makePtpBackend, the card counted as on Linux.
inline InProcessReading readList(std::unique_ptr<ptp::PtpDeviceList> list, ptp::PtpBackendOptions options = {}) {
    InProcessReading out;
    cardcount::CardCountingBackend backend(ptp::makePtpBackend(std::move(list), std::move(options)));
    ui::RecordingView view;
    out.reading = readingJson(backend, view);
    out.notes = backend.notes();
    out.cardBytesRead = backend.cardBytesRead();
    return out;
}

inline InProcessReading readInProcess(const EmulatedCamera& camera, ptp::PtpBackendOptions options = {}) {
    auto shared = std::make_shared<const EmulatedCamera>(camera);
    auto sent = std::make_shared<std::uint64_t>(0);
    auto log = std::make_shared<CarrierLog>();
    std::vector<PtpIpCamera> cameras{inProcessCamera(shared, camera.model, sent)};
    auto reading = readList(std::make_unique<PtpIpDeviceList>(std::move(cameras), log), std::move(options));
    reading.objectBytesSent = *sent;
    reading.log = log;
    return reading;
}

// A body file of tests/ptpip/bodies/, or a scenario file (nullopt where no camera can
// bring it about).
inline std::optional<EmulatedCamera> emulated(const std::filesystem::path& file) {
    if (isBodyFile(file.string())) return loadBodyFile(file.string(), FRAMETICK_PHOTO_FIXTURES);
    try {
        return emulatedCamera(virtualcam::loadScenarioFile(file.string()));
    } catch (const virtualcam::ScenarioError&) {
        return std::nullopt;
    }
}

inline std::vector<std::filesystem::path> jsonFilesIn(const std::string& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Every body and every EOS scenario the emulator plays.
inline std::vector<std::filesystem::path> everyEmulatedFile() {
    std::vector<std::filesystem::path> files = jsonFilesIn(FRAMETICK_PTPIP_BODY_DIR);
    for (const auto& dir : {std::string(FRAMETICK_SCENARIO_DIR), std::string(FRAMETICK_PTPIP_SCENARIO_DIR)})
        for (const auto& file : jsonFilesIn(dir))
            if (emulated(file)) files.push_back(file);
    return files;
}

// "bodies/om-system-om-1.json" as "om_system_om_1".
inline std::string caseNameOf(const std::filesystem::path& file) {
    std::string name = file.stem().string();
    for (auto& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

}  // namespace frametick::ptpip::testing
