#pragma once
// One TCP connection to the emulated EOS body, as a state machine over bytes: what
// arrived goes in, what to send back comes out, so the protocol is independent of
// sockets. A connection becomes the command or the event channel by its first packet.

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "EmulatedCamera.h"

namespace frametick::ptpip {

class EosConnection {
public:
    // `log`, when set, gets one line per packet handled.
    EosConnection(const EmulatedCamera& camera, std::uint32_t connectionNumber, std::ostream* log = nullptr);

    // Each reply is complete (a data phase with its response in one piece), so that
    // it can go out in one write: separate small writes stall on delayed ACKs.
    std::vector<std::uint8_t> receive(const std::uint8_t* data, std::size_t size);

    // The peer broke the protocol; the connection should be closed.
    bool broken() const { return broken_; }
    // The body hangs up once the last reply has gone out.
    bool hangUp() const { return hangUp_; }
    // Zero bytes to send at `at` within the last reply, as it goes out (a hostile
    // body's padding); 0: none. Taking them clears them.
    std::uint64_t takeStreamedZeros(std::size_t& at) {
        at = streamedZerosAt_;
        return std::exchange(streamedZeros_, 0);
    }
    // Milliseconds between the bytes of the last reply; 0: it goes out whole.
    std::uint32_t dripMs() const { return dripping_ ? camera_.hostile.dripMs : 0; }
    // This connection is a body's event connection (it asked for one).
    bool eventChannel() const { return eventChannel_; }
    // An Event packet the body sends on its event connection after the last reply
    // (a property set that it announces); empty: none. Taking it clears it.
    std::vector<std::uint8_t> takeEvent() { return std::exchange(event_, {}); }
    // Object bytes sent in data phases (GetObject, GetPartialObject) so far.
    std::uint64_t objectBytesSent() const { return objectBytesSent_; }

private:
    std::vector<std::uint8_t> handle(std::uint32_t type, const std::vector<std::uint8_t>& payload);
    using Params = std::array<std::uint32_t, 5>;
    std::vector<std::uint8_t> runOperation(std::uint16_t code, std::uint32_t transaction, const Params& params);
    // A body other than an EOS (BodyOperations.cpp).
    std::vector<std::uint8_t> runBodyOperation(std::uint16_t code, std::uint32_t transaction, const Params& params);
    std::vector<std::uint8_t> bodyDeviceInfo() const;
    std::vector<std::uint8_t> objectInfo(const CardObject& object) const;
    std::vector<std::uint8_t> objectBytes(const CardObject& object, std::uint64_t offset, std::uint64_t count) const;
    const CardObject* cardObject(std::uint32_t handle) const;
    std::vector<std::uint8_t> deviceInfo() const;
    std::vector<std::uint8_t> eventRecords();
    void logLine(const char* what, std::uint32_t value) const;

    const EmulatedCamera& camera_;
    std::uint32_t connectionNumber_;
    std::ostream* log_;
    std::vector<std::uint8_t> pending_;
    bool broken_ = false;
    bool hangUp_ = false;
    bool eventChannel_ = false;
    std::vector<std::uint8_t> event_;
    std::uint64_t objectBytesSent_ = 0;
    bool sessionOpen_ = false;
    bool dropped_ = false;   // the hostile drop has happened
    bool dripping_ = false;
    std::uint64_t streamedZeros_ = 0;
    std::size_t streamedZerosAt_ = 0;
    bool valuesReported_ = false;
    struct DataOut {
        std::uint16_t code;
        std::uint32_t transaction;
        Params params;
    };
    std::optional<DataOut> dataOut_;  // an operation waiting for the host's data
};

// The complete reply to an operation: the data phase (if any) and the response.
std::vector<std::uint8_t> operationReply(std::uint32_t transaction, std::uint16_t responseCode,
                                         const std::vector<std::uint8_t>* data);

}  // namespace frametick::ptpip
