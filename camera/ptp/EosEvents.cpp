#include "EosEvents.h"

#include "DatasetReader.h"
#include "PtpCodes.h"

namespace frametick::ptp {

std::vector<EosEvent> decodeEosEvents(std::span<const std::uint8_t> bytes) {
    DatasetReader r(bytes, "EOS events");
    std::vector<EosEvent> events;
    for (;;) {
        if (r.remaining() == 0) r.fail("end record", "the answer ends without its end record");
        const std::uint32_t size = r.u32("record size");
        if (size < eos_event::kRecordHeaderSize)
            r.fail("record size", "a record of " + std::to_string(size) + " bytes cannot hold its own header");
        const std::uint32_t type = r.u32("record type");
        const std::size_t bodySize = size - eos_event::kRecordHeaderSize;
        if (bodySize > r.remaining())
            r.fail("record", "the record claims " + std::to_string(size) + " bytes, " +
                                 std::to_string(r.remaining() + eos_event::kRecordHeaderSize) + " are left");
        const auto body = r.bytes(bodySize, "record");
        if (type == eos_event::kEnd) return events;
        events.push_back({type, {body.begin(), body.end()}});
    }
}

std::optional<std::uint32_t> eosPropertyU32(const std::vector<EosEvent>& events, std::uint16_t property) {
    // A record's body starts where its header ends: the code, then the value.
    static_assert(eos_event::kPropertyCodeOffset == eos_event::kRecordHeaderSize &&
                  eos_event::kPropertyValueOffset == eos_event::kPropertyCodeOffset + sizeof(std::uint32_t));
    std::optional<std::uint32_t> value;
    for (const auto& event : events) {
        if (event.type != eos_event::kPropValueChanged) continue;
        DatasetReader r(event.body, "EOS property report");
        if (r.u32("property code") != property) continue;
        value = r.u32("value");
    }
    return value;
}

}  // namespace frametick::ptp
