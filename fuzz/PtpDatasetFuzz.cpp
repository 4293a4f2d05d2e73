// The PTP layer's decoders over any bytes (DeviceInfo, ObjectInfo, ObjectHandles,
// DevicePropDesc, Canon's events, a property value, a date): each decodes or throws
// DecodeError, never reads past the answer, and what it decodes is no larger than
// the bytes could hold, its texts valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FuzzCheck.h"
#include "camera/AnsiText.h"
#include "camera/ptp/DatasetReader.h"
#include "camera/ptp/Datasets.h"
#include "camera/ptp/EosEvents.h"
#include "camera/ptp/PropertyValue.h"
#include "camera/ptp/PtpDate.h"

namespace {

using namespace frametick;

bool validUtf8(std::string_view text) {
    while (!text.empty())
        if (!takeUtf8(text)) return false;
    return true;
}

template <typename Decode>
void decodeOrRefuse(Decode decode) {
    try {
        decode();
    } catch (const ptp::DecodeError&) {
    }
}

}  // namespace

// The first two bytes are the property's data type; the rest is the answer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);

    decodeOrRefuse([&] {
        const auto info = ptp::decodeDeviceInfo(bytes);
        FRAMETICK_FUZZ_CHECK(2 * (info.operationsSupported.size() + info.eventsSupported.size() +
                                  info.devicePropertiesSupported.size() + info.captureFormats.size() +
                                  info.imageFormats.size()) <= size);
        for (const auto* text : {&info.vendorExtensionDesc, &info.manufacturer, &info.model, &info.deviceVersion,
                                 &info.serialNumber})
            FRAMETICK_FUZZ_CHECK(validUtf8(*text));
    });
    decodeOrRefuse([&] {
        const auto info = ptp::decodeObjectInfo(bytes);
        for (const auto* text : {&info.filename, &info.captureDate, &info.modificationDate, &info.keywords})
            FRAMETICK_FUZZ_CHECK(validUtf8(*text));
    });
    decodeOrRefuse([&] { FRAMETICK_FUZZ_CHECK(4 * ptp::decodeObjectHandles(bytes).size() <= size); });
    decodeOrRefuse([&] {
        const auto desc = ptp::decodeDevicePropDesc(bytes);
        FRAMETICK_FUZZ_CHECK(desc.form.size() <= size);
        FRAMETICK_FUZZ_CHECK(desc.current.dataType == desc.dataType && validUtf8(desc.current.text));
    });
    decodeOrRefuse([&] {
        std::size_t held = 0;
        for (const auto& event : ptp::decodeEosEvents(bytes)) held += 8 + event.body.size();
        FRAMETICK_FUZZ_CHECK(held <= size);
    });
    if (const auto date = ptp::parsePtpDate(std::string_view(reinterpret_cast<const char*>(data), size))) {
        FRAMETICK_FUZZ_CHECK(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31);
        FRAMETICK_FUZZ_CHECK(date->hour < 24 && date->minute < 60 && date->second <= 60);
    }
    if (size >= 2) {
        const auto type = static_cast<std::uint16_t>(data[0] | data[1] << 8);
        decodeOrRefuse([&] {
            const auto value = ptp::decodePropertyValue(bytes.subspan(2), type);
            FRAMETICK_FUZZ_CHECK(value.integers.size() <= size);
            FRAMETICK_FUZZ_CHECK(validUtf8(value.text));
        });
    }
    return 0;
}
