#pragma once
// Canon EOS bodies report their properties, the shutter counter among them, as
// records in the answer to GetEvent (0x9116) rather than through GetDevicePropValue.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace frametick::ptp {

struct EosEvent {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> body;  // what follows the record's size and type
};

// The records before the end record. Throws DecodeError for a record whose size is
// smaller than its header or larger than what is left, or an answer without its end
// record.
std::vector<EosEvent> decodeEosEvents(std::span<const std::uint8_t> bytes);

// The last 32-bit value reported for `property`; nullopt where none is. Throws
// DecodeError for a report too short to hold one.
std::optional<std::uint32_t> eosPropertyU32(const std::vector<EosEvent>& events, std::uint16_t property);

}  // namespace frametick::ptp
