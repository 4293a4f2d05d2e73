// Sony bodies by model family: which layout of tag 0x9050 they write and where the
// count sits in the older A-mount blocks. Facts from ExifTool's Sony module (its
// Tag9050a/b/c, FocusInfo and MoreInfo0201 tables).

#include <algorithm>
#include <optional>

#include "photo/makernotes/sony/SonyLayouts.h"

namespace frametick::photo::sony {

namespace {
constexpr Tag9050Layout kLayoutA{'a', 0x0032};
constexpr Tag9050Layout kLayoutB{'b', 0x003a};
constexpr Tag9050Layout kLayoutC{'c', 0x003a};

// Model prefixes, tried in this order; a model matching none writes layout a.
struct Family {
    std::string_view prefix;
    const Tag9050Layout* layout;
};
constexpr Family kFamilies[] = {
    // July 2015 to 2020 bodies.
    {"ILCE-6100", &kLayoutB}, {"ILCE-6300", &kLayoutB}, {"ILCE-6400", &kLayoutB},
    {"ILCE-6500", &kLayoutB}, {"ILCE-6600", &kLayoutB}, {"ILCE-7C", &kLayoutB},
    {"ILCE-7M3", &kLayoutB},  {"ILCE-7RM2", &kLayoutB}, {"ILCE-7RM3", &kLayoutB},
    {"ILCE-7RM4", &kLayoutB}, {"ILCE-7SM2", &kLayoutB}, {"ILCE-9", &kLayoutB},
    {"ILCA-99M2", &kLayoutB}, {"ZV-E10", &kLayoutB},
    // From July 2020.
    {"ILCE-1", &kLayoutC}, {"ILCE-7M4", &kLayoutC}, {"ILCE-7RM5", &kLayoutC},
    {"ILCE-7SM3", &kLayoutC}, {"ILME-FX3", &kLayoutC},
    // Compacts and vlogging cameras: the block holds no count.
    {"DSC-", nullptr}, {"Stellar", nullptr}, {"ZV-", nullptr},
};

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

const Tag9050Layout* tag9050Layout(std::string_view model) {
    for (const auto& family : kFamilies)
        if (model.starts_with(family.prefix)) return family.layout;
    return &kLayoutA;
}

std::optional<std::uint16_t> focusInfoCountOffset(std::string_view model) {
    if (listed(kFocusInfoModels, model)) return kFocusInfoCountOffset;
    return std::nullopt;
}

std::uint16_t moreInfoCountOffset(std::string_view model) {
    return listed(kMoreInfoLateModels, model) ? kMoreInfoLateCountOffset : kMoreInfoCountOffset;
}

}  // namespace frametick::photo::sony
