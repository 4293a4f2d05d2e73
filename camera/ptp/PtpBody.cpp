#include "PtpBody.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

#include "BodyVendor.h"
#include "DatasetReader.h"
#include "EosEvents.h"
#include "MakerCounters.h"
#include "PtpCodes.h"
#include "ReaderLimits.h"
#include "TextSources.h"

namespace frametick::ptp {
namespace {

// Between GetEvent rounds while a body's settings are not complete yet (libgphoto2's pause).
constexpr std::chrono::milliseconds kEosEventPause{50};
// The setting an EOS body reports last in its first answers: libgphoto2 waits for it.
constexpr std::uint16_t kEosCompleteMarker = 0xD1B0;

}  // namespace

std::string responseText(std::uint16_t code) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "0x%04X", static_cast<unsigned>(code));
    return text.data();
}

PtpBody::PtpBody(std::unique_ptr<PtpTransport> transport) : transport_(std::move(transport)) {}

std::optional<OperationResult> PtpBody::run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                            bool dataIn, std::size_t maxData) {
    lastResponse_ = 0;
    if (gone_) return std::nullopt;
    auto result = transport_->run(operation, params, dataIn, maxData);
    if (!result) {
        failure_ = transport_->failure();
        error_ = transport_->error();
        if (failure_ == TransportFailure::kNone) failure_ = TransportFailure::kLost;
        // A lost or late body answers nothing more; a refused command or answer leaves it be.
        gone_ = failure_ == TransportFailure::kLost || failure_ == TransportFailure::kTooSlow;
        return std::nullopt;
    }
    lastResponse_ = result->responseCode;
    // A carrier that takes more than it was allowed is not believed.
    if (result->data.size() > maxData) {
        failure_ = TransportFailure::kTooMuch;
        error_ = "the carrier passed on more data than was allowed";
        lastResponse_ = 0;
        return std::nullopt;
    }
    return result;
}

std::optional<std::vector<std::uint8_t>> PtpBody::data(std::uint16_t operation, std::span<const std::uint32_t> params,
                                                        std::size_t maxData) {
    auto result = run(operation, params, true, maxData);
    if (!result || result->responseCode != response::kOk) return std::nullopt;
    return std::move(result->data);
}

bool PtpBody::command(std::uint16_t operation, std::span<const std::uint32_t> params) {
    const auto result = run(operation, params, false, 0);
    return result && result->responseCode == response::kOk;
}

bool PtpBody::readDeviceInfo() {
    const auto bytes = data(operation::kGetDeviceInfo, {}, limits::kDeviceInfo);
    if (!bytes) {
        if (lastResponse_ != 0) error_ = "it answered GetDeviceInfo with " + responseText(lastResponse_);
        return false;
    }
    try {
        info_ = decodeDeviceInfo(*bytes);
    } catch (const DecodeError& e) {
        decodeError_ = e.what();
        error_ = decodeError_;
        return false;
    }
    vendor_ = readerVendor(info_);
    eos_ = ptp::reportsEosEvents(info_, vendor_);
    return true;
}

std::optional<DevicePropDesc> PtpBody::propDesc(std::uint16_t code) {
    const std::array<std::uint32_t, 1> params{code};
    const auto bytes = data(operation::kGetDevicePropDesc, params, limits::kDevicePropDesc);
    if (!bytes) return std::nullopt;
    try {
        return decodeDevicePropDesc(*bytes);
    } catch (const DecodeError& e) {
        decodeError_ = e.what();
        return std::nullopt;
    }
}

const std::map<std::uint16_t, std::vector<std::uint8_t>>& PtpBody::eosValues() {
    if (!eosValues_) readEosEvents();
    return *eosValues_;
}

void PtpBody::readEosEvents() {
    eosValues_.emplace();
    if (!eos_) return;
    // libgphoto2 goes on when a mode is refused: the events may still come.
    for (const auto& step : kEosEventSetup) {
        const std::array<std::uint32_t, 1> params{step.parameter};
        command(step.operation, params);
        if (gone_) return;
    }
    bool requested = false;
    for (int round = 0; round < limits::kEosEventRounds; ++round) {
        if (round > 1) std::this_thread::sleep_for(kEosEventPause);
        const auto bytes = data(operation::kEosGetEvent, {}, limits::kEosEvents);
        if (!bytes) return;
        std::vector<EosEvent> events;
        try {
            events = decodeEosEvents(*bytes);
        } catch (const DecodeError& e) {
            decodeError_ = e.what();
            return;
        }
        for (const auto& event : events) {
            if (event.type != eos_event::kPropValueChanged) continue;
            const std::size_t codeSize = eos_event::kPropertyValueOffset - eos_event::kPropertyCodeOffset;
            if (event.body.size() < codeSize) continue;
            const std::uint32_t code = static_cast<std::uint32_t>(event.body[0]) | (static_cast<std::uint32_t>(event.body[1]) << 8) |
                                       (static_cast<std::uint32_t>(event.body[2]) << 16) |
                                       (static_cast<std::uint32_t>(event.body[3]) << 24);
            if (code > 0xFFFF) continue;
            (*eosValues_)[static_cast<std::uint16_t>(code)].assign(event.body.begin() + codeSize, event.body.end());
        }
        // The texts a body keeps are asked for once, after its first answer.
        if (!requested && info_.supportsOperation(operation::kEosRequestDevicePropValue)) {
            requested = true;
            for (const std::uint16_t code : {text_property::kEosOwner, text_property::kEosArtist,
                                             text_property::kEosCopyright, text_property::kEosSerialNumber}) {
                const std::array<std::uint32_t, 1> params{code};
                command(operation::kEosRequestDevicePropValue, params);
                if (gone_) return;
            }
            continue;
        }
        if (eosValues_->contains(kEosCompleteMarker)) return;
    }
}

}  // namespace frametick::ptp
