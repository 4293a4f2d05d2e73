/*
 * Speaks the initiator's side of PTP/IP over two byte channels, one for commands and one for
 * events. connect() must succeed first; then exchange(), behind run() and runWithDataOut(),
 * carries one operation at a time: request, data phase if there is one, response. Sizes the camera
 * announces are checked against a limit before room is made for them. A failure is kept in
 * failure_ and error_, and one that leaves the place in the byte stream unknown also sets
 * outOfStep_, after which operations are turned away. Each send and receive is held to deadline_.
 */
#include "PtpIpInitiator.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace frametick::ptpip {
namespace {

namespace type {
constexpr std::uint32_t kInitCommandRequest = 1;
constexpr std::uint32_t kInitCommandAck = 2;
constexpr std::uint32_t kInitEventRequest = 3;
constexpr std::uint32_t kInitEventAck = 4;
constexpr std::uint32_t kInitFail = 5;
constexpr std::uint32_t kOperationRequest = 6;
constexpr std::uint32_t kOperationResponse = 7;
constexpr std::uint32_t kEvent = 8;
constexpr std::uint32_t kStartData = 9;
constexpr std::uint32_t kData = 10;
constexpr std::uint32_t kEndData = 12;
}  // namespace type

// The length field in a header counts these 8 bytes too: a packet without payload has length 8.
constexpr std::uint32_t kHeaderSize = 8;
constexpr std::uint32_t kProtocolVersion = 0x00010000;
// The operation request's data-phase field.
constexpr std::uint32_t kDataPhaseNoneOrIn = 1;
constexpr std::uint32_t kDataPhaseOut = 2;
constexpr std::uint16_t kOpenSession = 0x1002;

// Field sizes and offsets within the payloads.
constexpr std::size_t kGuidSize = 16;
constexpr std::size_t kResponseFixedSize = 6;      // code, transaction
constexpr std::size_t kStartDataSize = 12;         // transaction, total length
constexpr std::size_t kTransactionSize = 4;        // leads Data and EndData
constexpr std::size_t kAckFixedSize = 4 + kGuidSize;  // connection number, GUID

// The readers below do not check the size: the caller must know that the bytes are there. The low
// byte comes first, so 02 10 reads as 0x1002.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(le16(b, at)) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}
std::uint64_t le64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(le32(b, at)) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The low half goes first, so that le32 reads back the same value: 0x00010000 is sent as 00 00 01
// 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// UTF-16 units to UTF-8, an unpaired surrogate as U+FFFD.
std::string utf8(std::u16string_view units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80. The extra step of
        // i passes over the low half, which would otherwise come out as a second character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The longest text, "0xFFFFFFFF", takes 11 chars with its end, so 16 are enough.
std::string hex(std::uint32_t v) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "0x%X", v);
    return text.data();
}

}  // namespace

PtpIpInitiator::PtpIpInitiator(ByteChannel& command, ByteChannel& event) : command_(command), event_(event) {}

// Returns false so that a bool method can record and return a failure in one statement. Methods
// that return an optional call it and then return nullopt themselves.
bool PtpIpInitiator::fail(ptp::TransportFailure why, std::string what) {
    failure_ = why;
    error_ = std::move(what);
    return false;
}

// A send or receive that failed may have moved part of a packet, so the next bytes could be the
// middle of one. The channel is therefore out of step whatever the status was, a timeout included.
bool PtpIpInitiator::channelFailed(ChannelStatus status, const char* during) {
    outOfStep_ = true;
    switch (status) {
    case ChannelStatus::kTimedOut:
        return fail(ptp::TransportFailure::kTooSlow, std::string("no answer in time ") + during);
    case ChannelStatus::kClosed:
        return fail(ptp::TransportFailure::kLost, std::string("the connection was closed ") + during);
    case ChannelStatus::kOk:
    case ChannelStatus::kFailed:
        break;
    }
    return fail(ptp::TransportFailure::kLost, std::string("the connection failed ") + during);
}

bool PtpIpInitiator::sendPacket(ByteChannel& channel, std::uint32_t packetType, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> header;
    // An operation request without parameters has a payload of 4 + 2 + 4 = 10 bytes, so its length
    // field says 18.
    put32(header, static_cast<std::uint32_t>(kHeaderSize + payload.size()));
    put32(header, packetType);
    // One write where the packet is small: separate small writes stall on delayed ACKs.
    if (payload.size() <= initiator_limits::kMaxControlPacket) {
        header.insert(header.end(), payload.begin(), payload.end());
        const auto status = channel.send(header, deadline_);
        return status == ChannelStatus::kOk || channelFailed(status, "while sending");
    }
    // A large payload is sent from where it lies instead of being copied behind the header. It is
    // not sent if the header failed.
    auto status = channel.send(header, deadline_);
    if (status == ChannelStatus::kOk) status = channel.send(payload, deadline_);
    return status == ChannelStatus::kOk || channelFailed(status, "while sending");
}

// Fills the whole span or fails, since a channel may return fewer bytes than there is room for. An
// empty span succeeds without touching the channel, which is how a packet without payload is read.
bool PtpIpInitiator::receiveExactly(ByteChannel& channel, std::span<std::uint8_t> into) {
    std::size_t have = 0;
    while (have < into.size()) {
        std::size_t got = 0;
        const auto status = channel.receive(into.subspan(have), got, deadline_);
        if (status != ChannelStatus::kOk) return channelFailed(status, "while waiting for the answer");
        // No bytes with an OK status would keep this loop going without progress, and a count
        // beyond the room left would push the next subspan out of range.
        if (got == 0 || got > into.size() - have) {
            outOfStep_ = true;
            return fail(ptp::TransportFailure::kLost, "the connection returned no bytes");
        }
        have += got;
    }
    return true;
}

bool PtpIpInitiator::receiveHeader(ByteChannel& channel, std::uint32_t& length, std::uint32_t& packetType) {
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!receiveExactly(channel, header)) return false;
    length = le32(header, 0);
    packetType = le32(header, 4);
    // Callers subtract kHeaderSize from the length without a sign. A length of 4 would wrap to
    // 0xFFFFFFFC bytes of payload, so it must not get past here.
    if (length < kHeaderSize) {
        outOfStep_ = true;
        return fail(ptp::TransportFailure::kLost, "the camera sent a packet of impossible length " + hex(length));
    }
    return true;
}

// Reads one whole handshake packet of whatever type; the caller checks the type and the payload's
// size.
std::optional<PtpIpInitiator::Packet> PtpIpInitiator::receiveControl(ByteChannel& channel) {
    std::uint32_t length = 0;
    Packet packet;
    if (!receiveHeader(channel, length, packet.type)) return std::nullopt;
    // Checked before the resize, so that a header alone can't make the reader take memory for a
    // payload that may never come.
    if (length - kHeaderSize > initiator_limits::kMaxControlPacket) {
        outOfStep_ = true;
        fail(ptp::TransportFailure::kTooMuch,
             "the camera announced a packet of " + std::to_string(length) + " bytes (type " + hex(packet.type) + ")");
        return std::nullopt;
    }
    packet.payload.resize(length - kHeaderSize);
    if (!receiveExactly(channel, packet.payload)) return std::nullopt;
    return packet;
}

// The command channel goes first: its answer carries the connection number that the event channel
// must present. The request holds the GUID, the name in UTF-16 with a closing zero, and the
// protocol version.
bool PtpIpInitiator::connect(const InitiatorIdentity& identity) {
    failure_ = ptp::TransportFailure::kNone;
    error_.clear();
    std::vector<std::uint8_t> request(identity.guid.begin(), identity.guid.end());
    // The name is cut before its closing zero is added, so a long name still ends properly.
    const std::size_t units = std::min(identity.name.size(), initiator_limits::kMaxNameUnits);
    for (std::size_t i = 0; i < units; ++i) put16(request, static_cast<std::uint16_t>(identity.name[i]));
    put16(request, 0);
    put32(request, kProtocolVersion);
    if (!sendPacket(command_, type::kInitCommandRequest, request)) return false;

    auto ack = receiveControl(command_);
    if (!ack) return false;
    if (ack->type == type::kInitFail) {
        // A refusal too short to hold a reason is reported with reason 0.
        const std::uint32_t reason = ack->payload.size() >= 4 ? le32(ack->payload, 0) : 0;
        return fail(ptp::TransportFailure::kRefused, "the camera refused the connection (reason " + hex(reason) + ")");
    }
    // The smallest answer taken is 4 + 16 + 2 = 22 bytes: connection number, GUID and one unit of
    // the name. The fixed reads below rely on this check.
    if (ack->type != type::kInitCommandAck || ack->payload.size() < kAckFixedSize + 2) {
        outOfStep_ = true;
        return fail(ptp::TransportFailure::kLost,
                    "the camera answered the connection request with packet type " + hex(ack->type));
    }
    const std::span<const std::uint8_t> payload(ack->payload);
    connectionNumber_ = le32(payload, 0);
    std::copy_n(payload.begin() + 4, kGuidSize, responderGuid_.begin());
    std::u16string name;
    // The name ends at a zero unit, at the end of the payload or at kMaxNameUnits, whichever comes
    // first. An odd last byte is left out, since a unit needs two.
    for (std::size_t at = kAckFixedSize; at + 2 <= payload.size() && name.size() < initiator_limits::kMaxNameUnits;
         at += 2) {
        const auto unit = le16(payload, at);
        if (unit == 0) break;
        name.push_back(static_cast<char16_t>(unit));
    }
    responderName_ = utf8(name);

    std::vector<std::uint8_t> eventRequest;
    // This number tells the camera which command connection the event channel belongs to.
    put32(eventRequest, connectionNumber_);
    if (!sendPacket(event_, type::kInitEventRequest, eventRequest)) return false;
    auto eventAck = receiveControl(event_);
    if (!eventAck) return false;
    if (eventAck->type == type::kInitFail)
        return fail(ptp::TransportFailure::kRefused, "the camera refused the event connection");
    if (eventAck->type != type::kInitEventAck) {
        outOfStep_ = true;
        return fail(ptp::TransportFailure::kLost,
                    "the camera answered the event request with packet type " + hex(eventAck->type));
    }
    // Set only when both channels are accepted; until then exchange() sends nothing.
    connected_ = true;
    outOfStep_ = false;
    return true;
}

std::optional<ptp::OperationResult> PtpIpInitiator::run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                                        bool dataIn, std::size_t maxData) {
    // Without data to send, the request asks for a data phase of "none or in"; dataIn decides
    // whether data from the camera is then accepted.
    return exchange(operation, params, dataIn, maxData, std::nullopt);
}

std::optional<ptp::OperationResult> PtpIpInitiator::runWithDataOut(std::uint16_t operation,
                                                                   std::span<const std::uint32_t> params,
                                                                   std::span<const std::uint8_t> data) {
    // With dataIn false, a data phase started by the camera is an error here.
    return exchange(operation, params, false, 0, data);
}

std::optional<ptp::OperationResult> PtpIpInitiator::exchange(std::uint16_t operation,
                                                             std::span<const std::uint32_t> params, bool dataIn,
                                                             std::size_t maxData,
                                                             std::optional<std::span<const std::uint8_t>> dataOut) {
    // A failure of an earlier operation that left the channel in step is not this one's.
    if (!outOfStep_) {
        failure_ = ptp::TransportFailure::kNone;
        error_.clear();
    }
    // None of the checks from here to the deadline sends a byte or uses up a transaction number.
    // An operation turned away for its parameters or its time leaves the channel in step, so a
    // later one can still run.
    if (!connected_) {
        fail(ptp::TransportFailure::kLost, "not connected to the camera");
        return std::nullopt;
    }
    if (outOfStep_) {
        // error_ was not cleared above, so the new message can carry the earlier cause. The text
        // is put together before fail() overwrites error_.
        fail(ptp::TransportFailure::kLost, "the connection was given up after an earlier answer: " + error_);
        return std::nullopt;
    }
    if (params.size() > ptp::kMaxOperationParams) {
        fail(ptp::TransportFailure::kRefused, "more than five parameters to operation " + hex(operation));
        return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline_) {
        fail(ptp::TransportFailure::kTooSlow, "the reading's time was up");
        return std::nullopt;
    }

    // OpenSession goes out as transaction 0 and starts the count again, so the operation after it
    // is 1. Later numbers rise by one, and after 0xFFFFFFFE comes 1: neither 0 nor 0xFFFFFFFF is
    // given to an ordinary operation.
    std::uint32_t transaction = nextTransaction_;
    if (operation == kOpenSession) {
        transaction = 0;
        nextTransaction_ = 1;
    } else {
        nextTransaction_ = nextTransaction_ == 0xFFFFFFFEu ? 1 : nextTransaction_ + 1;
    }

    std::vector<std::uint8_t> request;
    // This field tells the camera whether to wait for data before it answers. Parameters follow
    // the transaction number with no count; the packet's length implies it.
    put32(request, dataOut ? kDataPhaseOut : kDataPhaseNoneOrIn);
    put16(request, operation);
    put32(request, transaction);
    for (auto p : params) put32(request, p);
    if (!sendPacket(command_, type::kOperationRequest, request)) return std::nullopt;

    if (dataOut) {
        std::vector<std::uint8_t> start;
        // The total length is a 64-bit field, sent as its low and high halves. All the data then
        // goes in one EndData packet, with no Data packets before it; empty data still sends both
        // packets.
        put32(start, transaction);
        put32(start, static_cast<std::uint32_t>(dataOut->size()));
        put32(start, static_cast<std::uint32_t>(static_cast<std::uint64_t>(dataOut->size()) >> 32));
        if (!sendPacket(command_, type::kStartData, start)) return std::nullopt;
        std::vector<std::uint8_t> end;
        put32(end, transaction);
        end.insert(end.end(), dataOut->begin(), dataOut->end());
        if (!sendPacket(command_, type::kEndData, end)) return std::nullopt;
    }

    // For a packet that breaks the order or is too short. What follows it can't be relied on, so
    // the connection is given up along with the operation.
    const auto outOfTurn = [&](const std::string& what) {
        outOfStep_ = true;
        fail(ptp::TransportFailure::kLost, what + " to operation " + hex(operation));
        return std::nullopt;
    };
    // The caller must have made sure of at least 4 bytes. A different number means that the packet
    // answers some other operation, and its data must not be taken for this one's.
    const auto checkTransaction = [&](std::span<const std::uint8_t> payload, const char* packet) {
        const std::uint32_t said = le32(payload, 0);
        if (said == transaction) return true;
        outOfStep_ = true;
        fail(ptp::TransportFailure::kLost, std::string("the camera's ") + packet + " carried transaction " + hex(said) +
                                               ", not " + hex(transaction) + ", to operation " + hex(operation));
        return false;
    };

    ptp::OperationResult result;
    // Empty until a StartData is accepted. With dataEnded it gives the three states of a data
    // phase: not started, running and over. A total of 0 still counts as started and needs its
    // EndData.
    std::optional<std::uint64_t> announced;  // StartData's total length
    bool dataEnded = false;
    for (;;) {
        std::uint32_t length = 0;
        std::uint32_t packetType = 0;
        if (!receiveHeader(command_, length, packetType)) return std::nullopt;
        // Can't wrap, because receiveHeader refuses lengths below 8.
        const std::uint32_t payloadSize = length - kHeaderSize;

        // Handled before the control packet bound further down, because data packets may be far
        // larger. Their bound is the announced total, which was itself held to maxData.
        if (packetType == type::kData || packetType == type::kEndData) {
            if (!announced || dataEnded) return outOfTurn("the camera sent data out of turn");
            if (!dataIn) return outOfTurn("the camera sent data no one asked for");
            if (payloadSize < kTransactionSize) return outOfTurn("the camera sent a data packet too short to hold");
            // Only the transaction number is read at first, so data from another transaction is
            // turned away before it is added to the result.
            std::array<std::uint8_t, kTransactionSize> id{};
            if (!receiveExactly(command_, id)) return std::nullopt;
            if (!checkTransaction(id, "data")) return std::nullopt;
            const std::size_t bytes = payloadSize - kTransactionSize;
            // The subtraction can't wrap, as the data held never exceeds the total. With 100 bytes
            // announced and 60 held, a packet of 41 is refused before its bytes are read.
            if (bytes > *announced - result.data.size()) {
                outOfStep_ = true;
                fail(ptp::TransportFailure::kTooMuch, "the camera sent more data than it announced to operation " +
                                                          hex(operation));
                return std::nullopt;
            }
            // Read in chunks, so the room grows only with bytes that came.
            std::size_t left = bytes;
            while (left > 0) {
                const std::size_t chunk = std::min(left, initiator_limits::kReadChunk);
                const std::size_t at = result.data.size();
                result.data.resize(at + chunk);
                // On failure the part already gathered goes with result: the caller gets the whole
                // data or none.
                if (!receiveExactly(command_, std::span<std::uint8_t>(result.data).subspan(at, chunk)))
                    return std::nullopt;
                left -= chunk;
            }
            if (packetType == type::kEndData) {
                dataEnded = true;
                // EndData may carry the last bytes itself, so the sum is checked after reading
                // them. Only too few can be found here, such as 96 of 100; too many were refused
                // above.
                if (result.data.size() != *announced) {
                    outOfStep_ = true;
                    fail(ptp::TransportFailure::kLost, "the camera announced " + std::to_string(*announced) +
                                                           " bytes and sent " + std::to_string(result.data.size()) +
                                                           " to operation " + hex(operation));
                    return std::nullopt;
                }
            }
            continue;
        }
        if (packetType == type::kEvent) {
            // Events belong on the event channel; a responder that sends one here is
            // skipped past, within the control bound.
            if (payloadSize > initiator_limits::kMaxControlPacket) return outOfTurn("the camera sent an event too large");
            std::vector<std::uint8_t> skipped(payloadSize);
            // The bytes must still be taken off the channel, or the next header would be read from
            // the middle of the event.
            if (!receiveExactly(command_, skipped)) return std::nullopt;
            continue;
        }
        // What remains is a start of data, a response or an unknown type, and it is held to the
        // bound before room is made for it.
        if (payloadSize > initiator_limits::kMaxControlPacket) {
            outOfStep_ = true;
            fail(ptp::TransportFailure::kTooMuch, "the camera announced a packet of " + std::to_string(length) +
                                                      " bytes (type " + hex(packetType) + ")");
            return std::nullopt;
        }
        std::vector<std::uint8_t> payload(payloadSize);
        if (!receiveExactly(command_, payload)) return std::nullopt;

        if (packetType == type::kStartData) {
            // A second start would replace the total that the data so far was checked against.
            if (announced) return outOfTurn("the camera started a second data phase");
            if (!dataIn) return outOfTurn("the camera sent data no one asked for");
            if (payload.size() < kStartDataSize) return outOfTurn("the camera sent a start of data too short to hold");
            if (!checkTransaction(payload, "start of data")) return std::nullopt;
            const std::uint64_t total = le64(payload, 4);
            // Refused on the announcement alone, before any of the data is read. A total equal to
            // maxData is still taken.
            if (total > maxData) {
                outOfStep_ = true;
                fail(ptp::TransportFailure::kTooMuch, "the camera announced " + std::to_string(total) +
                                                          " bytes to operation " + hex(operation) + ", more than the " +
                                                          std::to_string(maxData) + " taken");
                return std::nullopt;
            }
            announced = total;
            continue;
        }
        if (packetType == type::kOperationResponse) {
            if (payload.size() < kResponseFixedSize) return outOfTurn("the camera sent a response too short to hold");
            // The code is passed on whatever it says: a camera's refusal still returns a result,
            // and the caller must look at responseCode.
            result.responseCode = le16(payload, 0);
            const std::uint32_t said = le32(payload, 2);
            if (said != transaction) {
                outOfStep_ = true;
                fail(ptp::TransportFailure::kLost, "the camera's response carried transaction " + hex(said) + ", not " +
                                                       hex(transaction) + ", to operation " + hex(operation));
                return std::nullopt;
            }
            // A response with no data phase at all is accepted even when dataIn is set, and leaves
            // the data empty. Once a phase has started, though, its EndData must come first.
            if (announced && !dataEnded) return outOfTurn("the camera ended a data phase before its data");
            // The count comes from the size: 14 bytes hold (14 - 6) / 4 = 2 parameters. Bytes that
            // don't fill a parameter, and parameters beyond kMaxOperationParams, are left out.
            const std::size_t count = std::min((payload.size() - kResponseFixedSize) / 4, ptp::kMaxOperationParams);
            for (std::size_t i = 0; i < count; ++i) result.responseParams.push_back(le32(payload, kResponseFixedSize + 4 * i));
            return result;
        }
        // An unknown type is not skipped as an event is: it ends the operation and the
        // connection's use.
        return outOfTurn("the camera sent packet type " + hex(packetType));
    }
}

}  // namespace frametick::ptpip
