#pragma once
// Which makers' bodies tell their count over USB, through which libgphoto2 setting,
// and in which form. A property code means something else to each maker (0xD310 is a
// Nikon setting, 0xD059 a Canon one), so the counter is looked up by the maker the
// body names, never tried on a body of another.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace frametick::gphoto2 {

// How a counter's value holds the count.
enum class CounterForm : std::uint8_t {
    Plain,  // the value is the count
    // Fujifilm's 0xD310: most bodies keep the count in the high 16 bits (X-T3 sends
    // 886767616 for 13531); the GFX100 II sends it as it is (1363). A value whose low
    // half is zero is taken as shifted.
    FujifilmHighHalf,
};

struct MakerCounter {
    std::string_view maker;   // as the count's source names it
    std::string_view widget;  // libgphoto2's setting: a named one, or a property as "/main/other/xxxx"
    std::string_view source;  // the JSON's count_source
    CounterForm form;
};

namespace counter_property {
inline constexpr std::uint16_t kCanonShutterCounter = 0xD1AC;
inline constexpr std::uint16_t kFujifilmTotalShotCount = 0xD310;
inline constexpr std::uint16_t kOlympusShutterCount = 0xD059;
}  // namespace counter_property

inline constexpr MakerCounter kCanonCounter{"Canon", "shuttercounter", "Canon 0xD1AC ShutterCounter", CounterForm::Plain};
// libgphoto2's "shuttercounter" for Fujifilm shows the shifted half only, 0 for the
// GFX100 II: the raw property is read instead.
inline constexpr MakerCounter kFujifilmCounter{"Fujifilm", "d310", "Fujifilm 0xD310 TotalShotCount",
                                               CounterForm::FujifilmHighHalf};
// Only as a generic property (a range, so a float value), on both the Olympus path
// ("OLYMPUS", "E-M..." models) and the generic one ("OMSYSTEM").
inline constexpr MakerCounter kOlympusCounter{"Olympus", "d059", "Olympus 0xD059 ShutterCount", CounterForm::Plain};
inline constexpr MakerCounter kOmSystemCounter{"OM System", "d059", "OM System 0xD059 ShutterCount",
                                               CounterForm::Plain};

struct MakerName {
    std::string_view manufacturer;  // DeviceInfo Manufacturer, compared without case, as a prefix
    const MakerCounter* counter;    // nullptr: the maker has no count over USB
    std::string_view maker;         // how the notes name it
};

// Nikon, Sony, Panasonic, Pentax/Ricoh and Leica bodies have no count property over USB.
inline constexpr std::array<MakerName, 12> kMakerNames{{
    {"Canon", &kCanonCounter, "Canon"},
    {"FUJIFILM", &kFujifilmCounter, "Fujifilm"},
    {"OLYMPUS", &kOlympusCounter, "Olympus"},
    {"OMSYSTEM", &kOmSystemCounter, "OM System"},
    {"OM Digital", &kOmSystemCounter, "OM System"},
    {"Nikon", nullptr, "Nikon"},
    {"Sony", nullptr, "Sony"},
    {"Panasonic", nullptr, "Panasonic"},
    {"PENTAX", nullptr, "Pentax"},
    {"RICOH", nullptr, "Ricoh"},
    {"Leica", nullptr, "Leica"},
    {"Sigma", nullptr, "Sigma"},
}};

// The row of a DeviceInfo Manufacturer text; nullptr for a maker not listed.
const MakerName* makerOf(std::string_view manufacturer);

// The count a counter's value holds; nullopt for a value that is no count.
std::optional<std::uint32_t> countFromCounter(std::uint64_t value, CounterForm form);

}  // namespace frametick::gphoto2
