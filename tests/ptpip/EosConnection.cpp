#include "EosConnection.h"

#include <array>
#include <cstdio>

#include "PtpIpPacket.h"
#include "camera/AnsiText.h"

namespace frametick::ptpip {
namespace {

// What the body answers to; everything else is not supported. libgphoto2 needs the
// standard 0x1001-0x1005 and Canon's storage, remote-mode, event-mode, release and
// GetEvent operations to take the body for an EOS.
constexpr std::array<std::uint16_t, 11> kSupportedOperations{
    operation::kGetDeviceInfo,      operation::kOpenSession,       operation::kCloseSession,
    operation::kGetStorageIds,      operation::kGetStorageInfo,    operation::kEosGetStorageIds,
    operation::kEosGetStorageInfo,  operation::kEosRemoteRelease,  operation::kEosSetRemoteMode,
    operation::kEosSetEventMode,    operation::kEosGetEvent,
};

constexpr std::array<std::uint8_t, 16> kGuid{0x46, 0x72, 0x61, 0x6d, 0x65, 0x74, 0x69, 0x63,
                                              0x6b, 0x45, 0x4f, 0x53, 0x45, 0x6d, 0x75, 0x31};
constexpr std::u16string_view kResponderName = u"Frametick EOS emulator";

// The offsets of an operation request's fields in its payload.
constexpr std::size_t kRequestCode = 4;
constexpr std::size_t kRequestTransaction = 6;
constexpr std::size_t kRequestMinSize = 10;

constexpr std::uint16_t kStandardVersion = 100;

}  // namespace

std::vector<std::uint8_t> operationReply(std::uint32_t transaction, std::uint16_t responseCode,
                                         const std::vector<std::uint8_t>* data) {
    std::vector<std::uint8_t> out;
    if (data) {
        PacketWriter start;
        start.u32(transaction);
        start.u64(data->size());
        out = makePacket(packet::kStartData, start.bytes());
        // The data is copied once: a dataset padded to hundreds of MiB must go out
        // before the host's read timeout.
        PacketWriter endHeader;
        endHeader.u32(static_cast<std::uint32_t>(packet::kHeaderSize + 4 + data->size()));
        endHeader.u32(packet::kEndData);
        endHeader.u32(transaction);
        out.reserve(out.size() + endHeader.bytes().size() + data->size() + 32);
        out.insert(out.end(), endHeader.bytes().begin(), endHeader.bytes().end());
        out.insert(out.end(), data->begin(), data->end());
    }
    PacketWriter resp;
    resp.u16(responseCode);
    resp.u32(transaction);
    const auto respPacket = makePacket(packet::kOperationResponse, resp.bytes());
    out.insert(out.end(), respPacket.begin(), respPacket.end());
    return out;
}

EosConnection::EosConnection(const EmulatedCamera& camera, std::uint32_t connectionNumber, std::ostream* log)
    : camera_(camera), connectionNumber_(connectionNumber), log_(log) {}

void EosConnection::logLine(const char* what, std::uint32_t value) const {
    if (!log_) return;
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "connection %u: %s 0x%04X\n", connectionNumber_, what, value);
    *log_ << line.data() << std::flush;
}

std::vector<std::uint8_t> EosConnection::receive(const std::uint8_t* data, std::size_t size) {
    pending_.insert(pending_.end(), data, data + size);
    std::vector<std::uint8_t> out;
    std::size_t offset = 0;
    while (!broken_ && pending_.size() - offset >= packet::kHeaderSize) {
        const std::uint32_t length = readU32(pending_, offset);
        if (length < packet::kHeaderSize || length > packet::kMaxSize) {
            broken_ = true;
            break;
        }
        if (pending_.size() - offset < length) break;
        const std::uint32_t type = readU32(pending_, offset + 4);
        const std::vector<std::uint8_t> payload(pending_.begin() + static_cast<std::ptrdiff_t>(offset + packet::kHeaderSize),
                                                pending_.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
        const auto reply = handle(type, payload);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
    return out;
}

std::vector<std::uint8_t> EosConnection::handle(std::uint32_t type, const std::vector<std::uint8_t>& payload) {
    switch (type) {
    case packet::kInitCommandRequest: {
        logLine("init command request", type);
        PacketWriter ack;
        ack.u32(connectionNumber_);
        for (auto b : kGuid) ack.u8(b);
        ack.ucs2z(kResponderName);
        ack.u32(packet::kProtocolVersion);
        return makePacket(packet::kInitCommandAck, ack.bytes());
    }
    case packet::kInitEventRequest:
        logLine("init event request", type);
        eventChannel_ = true;
        return makePacket(packet::kInitEventAck, {});
    case packet::kProbeRequest:
        return makePacket(packet::kProbeResponse, {});
    case packet::kOperationRequest: {
        if (payload.size() < kRequestMinSize || dataOut_) {
            broken_ = true;
            return {};
        }
        const std::uint32_t phase = readU32(payload, 0);
        const std::uint16_t code = readU16(payload, kRequestCode);
        const std::uint32_t transaction = readU32(payload, kRequestTransaction);
        Params params{};
        for (std::size_t i = 0; i < params.size(); ++i) params[i] = readU32(payload, kRequestMinSize + 4 * i);
        if (phase == packet::kDataPhaseOut) {
            dataOut_ = DataOut{code, transaction, params};
            return {};
        }
        return runOperation(code, transaction, params);
    }
    case packet::kStartData:
    case packet::kData:
        return {};  // what the host sends is not kept: no operation here uses it
    case packet::kEndData: {
        if (!dataOut_) return {};
        const DataOut op = *dataOut_;
        dataOut_.reset();
        return runOperation(op.code, op.transaction, op.params);
    }
    case packet::kCancel:
        dataOut_.reset();
        return {};
    default:
        logLine("unknown packet type", type);
        broken_ = true;
        return {};
    }
}

std::vector<std::uint8_t> EosConnection::runOperation(std::uint16_t code, std::uint32_t transaction,
                                                      const Params& params) {
    logLine("operation", code);
    if (!camera_.eos) return runBodyOperation(code, transaction, params);
    const auto reply = [transaction](std::uint16_t responseCode, const std::vector<std::uint8_t>* data = nullptr) {
        return operationReply(transaction, responseCode, data);
    };
    if (code == operation::kGetDeviceInfo) {
        const auto data = deviceInfo();
        return reply(response::kOk, &data);
    }
    if (code == operation::kOpenSession) {
        if (camera_.refuseSession) return reply(response::kGeneralError);
        if (sessionOpen_) return reply(response::kSessionAlreadyOpen);
        sessionOpen_ = true;
        return reply(response::kOk);
    }
    bool supported = false;
    for (auto op : kSupportedOperations) supported = supported || op == code;
    if (!supported) return reply(response::kOperationNotSupported);
    if (!sessionOpen_) return reply(response::kSessionNotOpen);

    switch (code) {
    case operation::kCloseSession:
        sessionOpen_ = false;
        return reply(camera_.failCloseSession ? response::kGeneralError : response::kOk);
    case operation::kGetStorageIds:
    case operation::kEosGetStorageIds: {
        PacketWriter none;  // no card in the body
        none.u32(0);
        return reply(response::kOk, &none.bytes());
    }
    case operation::kGetStorageInfo:
    case operation::kEosGetStorageInfo:
        return reply(response::kInvalidStorageId);
    case operation::kEosGetEvent: {
        const auto records = eventRecords();
        return reply(response::kOk, &records);
    }
    default:  // remote mode, event mode, release: accepted, nothing to do
        return reply(response::kOk);
    }
}

std::vector<std::uint8_t> EosConnection::deviceInfo() const {
    PacketWriter w;
    w.u16(kStandardVersion);
    w.u32(kCanonVendorExtension);
    w.u16(kStandardVersion);
    w.ptpString(u"");  // vendor extension description
    w.u16(0);          // functional mode
    w.u16Array({kSupportedOperations.begin(), kSupportedOperations.end()});
    w.u16Array({});  // events
    w.u16Array({});  // device properties: an EOS reports its own through GetEvent
    w.u16Array({});  // capture formats
    w.u16Array({});  // image formats
    const auto manufacturer = ansiToUtf16(kCanonManufacturer);
    w.ptpString(manufacturer);
    w.ptpString(ansiToUtf16(camera_.model));
    w.ptpString(ansiToUtf16(camera_.deviceVersion));
    w.ptpString(ansiToUtf16(camera_.serialNumber));
    return w.take();
}

std::vector<std::uint8_t> EosConnection::eventRecords() {
    PacketWriter w;
    if (!valuesReported_) {
        valuesReported_ = true;
        for (const auto& [code, text] : camera_.texts) {
            w.u32(static_cast<std::uint32_t>(eos_event::kValueOffset + text.size() + 1));
            w.u32(eos_event::kPropValueChanged);
            w.u32(code);
            for (char c : text) w.u8(static_cast<std::uint8_t>(c));
            w.u8(0);
        }
        if (camera_.shutterCount) {
            w.u32(eos_event::kValueOffset + 4);
            w.u32(eos_event::kPropValueChanged);
            w.u32(eos_property::kShutterCounter);
            w.u32(*camera_.shutterCount);
        }
        w.u32(eos_event::kValueOffset + 4);
        w.u32(eos_event::kPropValueChanged);
        w.u32(eos_event::kCompletionMarker);
        w.u32(0);
    }
    w.u32(8);
    w.u32(eos_event::kEnd);
    return w.take();
}

}  // namespace frametick::ptpip
