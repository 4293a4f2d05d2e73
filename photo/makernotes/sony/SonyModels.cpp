// Sony bodies by exact model name: which layout of the enciphered tag 0x9050 each one
// writes. Facts from ExifTool 13.64's Sony module (the conditions on its Tag9050a,
// Tag9050b, Tag9050c and Tag9050d tables and on Tag9050d's ShutterCount). A model
// missing here gets no count: read with another body's layout, a block gives a number
// that is not the body's. To add a body, add its row with the layout ExifTool names.

#include <algorithm>

#include "photo/makernotes/sony/SonyLayouts.h"

namespace frametick::photo::sony {

namespace {
constexpr Tag9050Layout kLayoutA{'a', 0x0032, CountKind::Total, false};
constexpr Tag9050Layout kLayoutB{'b', 0x003a, CountKind::Total, false};
constexpr Tag9050Layout kLayoutC{'c', 0x003a, CountKind::Total, false};
constexpr Tag9050Layout kLayoutD{'d', 0x000a, CountKind::MechanicalOnly, false};
constexpr Tag9050Layout kLayoutDMechanicalFrames{'d', 0x000a, CountKind::MechanicalOnly, true};

constexpr char kA[] = "ExifTool 13.64 Tag9050a";
constexpr char kB[] = "ExifTool 13.64 Tag9050b";
constexpr char kC[] = "ExifTool 13.64 Tag9050c";
constexpr char kD[] = "ExifTool 13.64 Tag9050d";
constexpr char kDMechanical[] = "ExifTool 13.64 Tag9050d, frames of the mechanical shutter only";
constexpr char kDNoCount[] = "ExifTool 13.64 Tag9050d, no ShutterCount for this model";
constexpr char kNone[] = "ExifTool 13.64: no Tag9050 layout for this model";

constexpr SonyModel kModels[] = {
    // SLT, NEX, early ILCE and ILCA bodies, until mid-2015.
    {"SLT-A33", &kLayoutA, kA},    {"SLT-A35", &kLayoutA, kA},     {"SLT-A37", &kLayoutA, kA},
    {"SLT-A55", &kLayoutA, kA},    {"SLT-A55V", &kLayoutA, kA},    {"SLT-A57", &kLayoutA, kA},
    {"SLT-A58", &kLayoutA, kA},    {"SLT-A65", &kLayoutA, kA},     {"SLT-A65V", &kLayoutA, kA},
    {"SLT-A77", &kLayoutA, kA},    {"SLT-A77V", &kLayoutA, kA},    {"SLT-A99", &kLayoutA, kA},
    {"SLT-A99V", &kLayoutA, kA},   {"NEX-3", &kLayoutA, kA},       {"NEX-3N", &kLayoutA, kA},
    {"NEX-5", &kLayoutA, kA},      {"NEX-5N", &kLayoutA, kA},      {"NEX-5R", &kLayoutA, kA},
    {"NEX-5T", &kLayoutA, kA},     {"NEX-6", &kLayoutA, kA},       {"NEX-7", &kLayoutA, kA},
    {"NEX-C3", &kLayoutA, kA},     {"NEX-F3", &kLayoutA, kA},      {"NEX-VG10E", &kLayoutA, kA},
    {"NEX-VG20E", &kLayoutA, kA},  {"NEX-VG30E", &kLayoutA, kA},   {"NEX-VG900", &kLayoutA, kA},
    {"ILCE-3000", &kLayoutA, kA},  {"ILCE-3500", &kLayoutA, kA},   {"ILCE-5000", &kLayoutA, kA},
    {"ILCE-5100", &kLayoutA, kA},  {"ILCE-6000", &kLayoutA, kA},   {"ILCE-7", &kLayoutA, kA},
    {"ILCE-7R", &kLayoutA, kA},    {"ILCE-7S", &kLayoutA, kA},     {"ILCE-7M2", &kLayoutA, kA},
    {"ILCE-QX1", &kLayoutA, kA},   {"ILCA-68", &kLayoutA, kA},     {"ILCA-77M2", &kLayoutA, kA},
    {"ILX-LR1", &kLayoutA, kA},
    // From July 2015.
    {"ILCE-6100", &kLayoutB, kB},  {"ILCE-6100A", &kLayoutB, kB},  {"ILCE-6300", &kLayoutB, kB},
    {"ILCE-6400", &kLayoutB, kB},  {"ILCE-6400A", &kLayoutB, kB},  {"ILCE-6500", &kLayoutB, kB},
    {"ILCE-6600", &kLayoutB, kB},  {"ILCE-7C", &kLayoutB, kB},     {"ILCE-7M3", &kLayoutB, kB},
    {"ILCE-7RM2", &kLayoutB, kB},  {"ILCE-7RM3", &kLayoutB, kB},   {"ILCE-7RM3A", &kLayoutB, kB},
    {"ILCE-7RM4", &kLayoutB, kB},  {"ILCE-7RM4A", &kLayoutB, kB},  {"ILCE-7SM2", &kLayoutB, kB},
    {"ILCE-9", &kLayoutB, kB},     {"ILCE-9M2", &kLayoutB, kB},    {"ILCA-99M2", &kLayoutB, kB},
    {"ZV-E10", &kLayoutB, kB},
    // From July 2020.
    {"ILCE-1", &kLayoutC, kC},     {"ILCE-7M4", &kLayoutC, kC},    {"ILCE-7RM5", &kLayoutC, kC},
    {"ILCE-7SM3", &kLayoutC, kC},  {"ILME-FX3", &kLayoutC, kC},    {"ILME-FX30", &kLayoutC, kC},
    // From 2023: the mechanical shutter's count.
    {"ILCE-6700", &kLayoutD, kD},  {"ILCE-7CM2", &kLayoutD, kD},   {"ILCE-7CR", &kLayoutD, kD},
    {"ILME-FX2", &kLayoutD, kD},
    {"ILCE-1M2", &kLayoutDMechanicalFrames, kDMechanical},
    {"ILCE-7M5", &kLayoutDMechanicalFrames, kDMechanical},
    {"ILCE-7RM6", &kLayoutDMechanicalFrames, kDMechanical},
    // Bodies that keep no count in their photos.
    {"ZV-E1", nullptr, kDNoCount}, {"ZV-E10M2", nullptr, kDNoCount},
    {"ILCE-9M3", nullptr, kNone},  // a global shutter
    {"ZV-1", nullptr, kNone},      {"ZV-1A", nullptr, kNone},      {"ZV-1F", nullptr, kNone},
    {"ZV-1M2", nullptr, kNone},
};

constexpr std::string_view kCompactPrefixes[] = {"DSC-", "Stellar"};
}  // namespace

const SonyModel* sonyModel(std::string_view model) {
    const auto row = std::find_if(std::begin(kModels), std::end(kModels),
                                  [&](const SonyModel& m) { return m.model == model; });
    return row == std::end(kModels) ? nullptr : row;
}

std::span<const SonyModel> sonyModels() { return kModels; }

bool isCompact(std::string_view model) {
    return std::any_of(std::begin(kCompactPrefixes), std::end(kCompactPrefixes),
                       [&](std::string_view prefix) { return model.starts_with(prefix); });
}

}  // namespace frametick::photo::sony
