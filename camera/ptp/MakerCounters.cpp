#include "MakerCounters.h"

#include <algorithm>
#include <cctype>

namespace frametick::ptp {
namespace {

bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

const MakerName* makerOf(std::string_view manufacturer) {
    const auto first = manufacturer.find_first_not_of(' ');
    if (first == std::string_view::npos) return nullptr;
    manufacturer.remove_prefix(first);
    for (const auto& row : kMakerNames) {
        const auto prefix = row.manufacturer;
        if (manufacturer.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), manufacturer.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &row;
    }
    return nullptr;
}

const MakerName* makerOf(std::string_view manufacturer, std::uint32_t vendorExtension) {
    // A named maker decides, even against the extension: a body may speak another
    // maker's extension, never keep its counter.
    if (!isBlank(manufacturer)) return makerOf(manufacturer);
    if (vendorExtension == vendor_extension::kNone) return nullptr;
    for (const auto& row : kMakerNames)
        if (row.vendorExtension == vendorExtension) return &row;
    return nullptr;
}

std::optional<std::uint32_t> countFromCounter(std::uint64_t value, CounterForm form) {
    if (value > UINT32_MAX) return std::nullopt;
    const auto v = static_cast<std::uint32_t>(value);
    switch (form) {
    case CounterForm::Plain:
        return v;
    case CounterForm::FujifilmHighHalf:
        return (v & 0xFFFFu) == 0 ? v >> 16 : v;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> countFromValue(const MakerCounter& counter, const PropertyValue& value) {
    const auto v = value.unsignedScalar();
    return v ? countFromCounter(*v, counter.form) : std::nullopt;
}

std::optional<std::uint32_t> countFromEvents(const MakerCounter& counter, const std::vector<EosEvent>& events) {
    const auto v = eosPropertyU32(events, counter.property);
    return v ? countFromCounter(*v, counter.form) : std::nullopt;
}

}  // namespace frametick::ptp
