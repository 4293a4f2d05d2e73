// Nikon shot-info versions that hold a shutter count, in the order a reader must try
// them (some versions are told apart only by the block's length). Every other 02xx and
// 08xx version, and these versions at other lengths, is enciphered too but holds no
// count. Facts from ExifTool's Nikon module.

#include "photo/makernotes/nikon/NikonShotInfo.h"

namespace frametick::photo::nikon {

namespace {
constexpr std::array<std::uint16_t, 2> kAnyLength{0, 0};
constexpr std::uint8_t kU32 = 4;
constexpr std::uint8_t kU16 = 2;

constexpr ShotInfoLayout kLayouts[] = {
    // Bodies with a block of their own.
    {"0209", kAnyLength, false, {{{"", 582, kU32}}}},                // D40
    {"0208", kAnyLength, false, {{{"", 586, kU32}}}},                // D80
    {"0213", kAnyLength, true, {{{"", 0x2d5, kU32}}}},               // D90
    {"0210", {5399, 0}, false, {{{"", 0x276, kU32}}}},               // D3, firmware 1.00
    {"0210", {5408, 5412}, true, {{{"1.01", 0x27d, kU32}, {"2.0", 0x27f, kU32}}}},  // D3, 1.10-2.02
    {"0214", {5409, 0}, true, {{{"", 0x280, kU32}}}},                // D3X
    {"0218", {5356, 5388}, true, {{{"", 0x242, kU32}}}},             // D3S
    {"0210", {5291, 0}, false, {{{"", 633, kU32}}}},                 // D300, firmware 1.00
    {"0210", {5303, 0}, true, {{{"", 644, kU32}}}},                  // D300, firmware 1.10
    {"0216", {5311, 0}, true, {{{"", 646, kU32}}}},                  // D300S
    {"0212", {5312, 0}, true, {{{"", 0x287, kU32}}}},                // D700
    {"0222", kAnyLength, true, {{{"", 0x5fb, kU32}}}},               // D800
    {"0215", {6745, 0}, true, {{{"", 0x2d6, kU32}}}},                // D5000
    {"0221", {8902, 0}, true, {{{"", 0x321, kU32}}}},                // D5100
    {"0226", {11587, 0}, true, {{{"", 0xbd8, kU32}}}},               // D5200
    {"0220", kAnyLength, true, {{{"", 0x320, kU32}}}},               // D7000
    // The common block of older bodies; its firmware text is not always there.
    {"0204", kAnyLength, false, {{{"", 0x6a, kU32}}}},               // D2X, D2Xs
    {"0205", kAnyLength, false, {{{"", 0x157, kU16}}}},              // D50
    {"0211", kAnyLength, false, {{{"", 0x24d, kU32}}}},              // D60
};

}  // namespace

std::span<const ShotInfoLayout> shotInfoLayouts() { return kLayouts; }

const ShotInfoLayout* findShotInfoLayout(std::string_view version, std::size_t length) {
    for (const auto& layout : kLayouts) {
        if (layout.version != version) continue;
        const bool anyLength = layout.lengths[0] == 0;
        const bool listed = length == layout.lengths[0] || (layout.lengths[1] != 0 && length == layout.lengths[1]);
        if (anyLength || listed) return &layout;
    }
    return nullptr;
}

bool isKnownShotInfoVersion(std::string_view version) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return version.size() == 4 && version[0] == '0' && std::string_view("1248").find(version[1]) != std::string_view::npos &&
           digit(version[2]) && digit(version[3]);
}

}  // namespace frametick::photo::nikon
