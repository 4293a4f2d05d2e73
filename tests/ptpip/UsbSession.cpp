#include "UsbSession.h"

#include <algorithm>
#include <array>

#include "PtpIpPacket.h"

namespace frametick::ptpip {
namespace {

// The operations whose data the host sends: their command waits for the data container.
constexpr std::array<std::uint16_t, 4> kDataOutOperations{
    operation::kSetDevicePropValue,
    0x100C,  // SendObjectInfo
    0x100D,  // SendObject
    0x9110,  // Canon EOS SetDevicePropValueEx
};

constexpr std::uint32_t kDataPhaseNone = 1;
constexpr std::uint32_t kFirstSession = 1;

std::vector<std::uint8_t> containerHeader(std::uint32_t length, std::uint16_t type, std::uint16_t code,
                                          std::uint32_t transaction) {
    PacketWriter w;
    w.u32(length);
    w.u16(type);
    w.u16(code);
    w.u32(transaction);
    return w.take();
}

}  // namespace

UsbSession::UsbSession(const EmulatedCamera& camera, std::ostream* log)
    : camera_(camera), log_(log), connection_(std::make_unique<EosConnection>(camera, kFirstSession, log)) {}

std::vector<UsbReply> UsbSession::receive(const std::uint8_t* data, std::size_t size) {
    std::vector<UsbReply> out;
    if (silent_ || broken_) return out;
    pending_.insert(pending_.end(), data, data + size);
    std::size_t offset = 0;
    while (!broken_ && !silent_ && pending_.size() - offset >= usb_container::kHeaderSize) {
        const std::uint32_t length = readU32(pending_, offset);
        if (length < usb_container::kHeaderSize || length > usb_container::kMaxReceived) {
            broken_ = true;
            break;
        }
        if (pending_.size() - offset < length) break;
        const std::uint16_t type = readU16(pending_, offset + 4);
        const std::uint16_t code = readU16(pending_, offset + 6);
        const std::uint32_t transaction = readU32(pending_, offset + 8);
        const std::vector<std::uint8_t> payload(
            pending_.begin() + static_cast<std::ptrdiff_t>(offset + usb_container::kHeaderSize),
            pending_.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
        auto replies = run(type, code, transaction, payload);
        for (auto& r : replies) out.push_back(std::move(r));
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
    return out;
}

std::vector<UsbReply> UsbSession::run(std::uint16_t type, std::uint16_t code, std::uint32_t transaction,
                                      const std::vector<std::uint8_t>& payload) {
    if (type == usb_container::kCommand) {
        if (payload.size() > 4 * usb_container::kMaxParams || dataOutCode_) {
            broken_ = true;
            return {};
        }
        if (camera_.hostile.stallFrom && code == camera_.hostile.stallFrom) {
            silent_ = true;
            UsbReply stall;
            stall.stall = true;
            return {stall};
        }
        // Each session starts the body afresh, as each PTP/IP connection does: an EOS
        // reports its values again to a host that opens it again, unplugged or not.
        if (code == operation::kOpenSession && sessions_++ > 0)
            connection_ = std::make_unique<EosConnection>(camera_, sessions_, log_);
        const bool dataOut =
            std::find(kDataOutOperations.begin(), kDataOutOperations.end(), code) != kDataOutOperations.end();
        PacketWriter request;
        request.u32(dataOut ? packet::kDataPhaseOut : kDataPhaseNone);
        request.u16(code);
        request.u32(transaction);
        for (std::size_t i = 0; i < usb_container::kMaxParams; ++i) request.u32(readU32(payload, 4 * i));
        const auto reply = connection_->receive(makePacket(packet::kOperationRequest, request.bytes()).data(),
                                               packet::kHeaderSize + request.bytes().size());
        if (dataOut) {
            dataOutCode_ = code;
            return {};
        }
        return translate(reply, code);
    }
    if (type == usb_container::kData && dataOutCode_) {
        const std::uint16_t operationCode = *dataOutCode_;
        dataOutCode_.reset();
        PacketWriter end;
        end.u32(transaction);
        end.raw(payload);
        const auto reply = connection_->receive(makePacket(packet::kEndData, end.bytes()).data(),
                                               packet::kHeaderSize + end.bytes().size());
        return translate(reply, operationCode);
    }
    return {};  // a stray data container: a camera ignores it
}

// PTP/IP's StartData, Data, EndData and OperationResponse packets as USB containers.
std::vector<UsbReply> UsbSession::translate(const std::vector<std::uint8_t>& ptpip, std::uint16_t code) {
    std::size_t zerosAt = 0;
    const std::uint64_t zeros = connection_->takeStreamedZeros(zerosAt);
    std::vector<UsbReply> out;
    std::optional<UsbReply> data;
    std::uint64_t announced = 0;
    std::uint32_t dataTransaction = 0;
    std::size_t offset = 0;
    while (ptpip.size() - offset >= packet::kHeaderSize) {
        const std::uint32_t length = readU32(ptpip, offset);
        const std::uint32_t type = readU32(ptpip, offset + 4);
        // The padded DeviceInfo's EndData is cut where its zeros are streamed.
        const bool padded = zeros && zerosAt > offset && zerosAt < offset + length;
        const std::size_t end = std::min<std::size_t>(padded ? zerosAt : offset + length, ptpip.size());
        const std::vector<std::uint8_t> payload(ptpip.begin() + static_cast<std::ptrdiff_t>(offset + packet::kHeaderSize),
                                                ptpip.begin() + static_cast<std::ptrdiff_t>(end));
        offset = end;
        if (type == packet::kStartData) {
            dataTransaction = readU32(payload, 0);
            announced = static_cast<std::uint64_t>(readU32(payload, 4)) | (static_cast<std::uint64_t>(readU32(payload, 8)) << 32);
            data = UsbReply{containerHeader(static_cast<std::uint32_t>(usb_container::kHeaderSize + announced),
                                            usb_container::kData, code, dataTransaction)};
        } else if ((type == packet::kData || type == packet::kEndData) && data && payload.size() >= 4) {
            data->bytes.insert(data->bytes.end(), payload.begin() + 4, payload.end());
            if (padded) {
                data->zerosAt = data->bytes.size();
                data->zeros = zeros;
            }
            if (type == packet::kEndData) {
                out.push_back(std::move(*data));
                data.reset();
            }
        } else if (type == packet::kOperationResponse && payload.size() >= 6) {
            const std::uint16_t responseCode = readU16(payload, 0);
            const std::uint32_t transaction = readU32(payload, 2);
            UsbReply response{containerHeader(static_cast<std::uint32_t>(usb_container::kHeaderSize + payload.size() - 6),
                                              usb_container::kResponse, responseCode, transaction)};
            response.bytes.insert(response.bytes.end(), payload.begin() + 6, payload.end());
            out.push_back(std::move(response));
        }
    }
    // A data phase cut off: what went out of it, and then nothing more.
    if (data) out.push_back(std::move(*data));
    if (connection_->hangUp()) silent_ = true;
    if (connection_->broken()) broken_ = true;
    return out;
}

}  // namespace frametick::ptpip
