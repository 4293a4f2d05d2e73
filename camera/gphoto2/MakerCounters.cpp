#include "MakerCounters.h"

#include <algorithm>
#include <cctype>

namespace frametick::gphoto2 {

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

}  // namespace frametick::gphoto2
