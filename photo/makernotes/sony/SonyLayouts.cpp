// The older A-mount blocks of tag 0x0020 by model (ExifTool 13.64's FocusInfo and
// MoreInfo0201 tables).

#include <algorithm>
#include <optional>

#include "photo/makernotes/sony/SonyLayouts.h"

namespace frametick::photo::sony {

namespace {
// DSLR-A bodies whose focus-info block holds the count.
constexpr std::string_view kFocusInfoModels[] = {
    "DSLR-A230", "DSLR-A290", "DSLR-A330", "DSLR-A380", "DSLR-A390", "DSLR-A850", "DSLR-A900",
};
constexpr std::uint16_t kFocusInfoCountOffset = 0x0846;

// Inside block 0x0201 the count moved for three bodies.
constexpr std::string_view kMoreInfoLateModels[] = {"DSLR-A450", "DSLR-A500", "DSLR-A550"};
constexpr std::uint16_t kMoreInfoCountOffset = 0x0125;
constexpr std::uint16_t kMoreInfoLateCountOffset = 0x014a;

template <std::size_t N>
bool listed(const std::string_view (&models)[N], std::string_view model) {
    return std::find(std::begin(models), std::end(models), model) != std::end(models);
}
}  // namespace

std::optional<std::uint16_t> focusInfoCountOffset(std::string_view model) {
    if (listed(kFocusInfoModels, model)) return kFocusInfoCountOffset;
    return std::nullopt;
}

std::uint16_t moreInfoCountOffset(std::string_view model) {
    return listed(kMoreInfoLateModels, model) ? kMoreInfoLateCountOffset : kMoreInfoCountOffset;
}

}  // namespace frametick::photo::sony
