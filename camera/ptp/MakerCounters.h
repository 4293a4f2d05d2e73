#pragma once
// Where each maker's bodies keep their shutter count over USB, as data: which
// operation reads it, under which property code, and in which form the value holds
// the count. A property code means something else to each maker (0xD310 is a Nikon
// setting, 0xD059 a Canon one), so a counter is looked up by the maker the body
// names and never tried on a body of another.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "EosEvents.h"
#include "PropertyValue.h"
#include "PtpCodes.h"

namespace frametick::ptp {

// How a counter's value holds the count.
enum class CounterForm : std::uint8_t {
    Plain,  // the value is the count
    // Fujifilm's 0xD310: most bodies keep the count in the high 16 bits (X-T3 sends
    // 886767616 for 13531); the GFX100 II sends it as it is (1363). A value whose low
    // half is zero is taken as shifted.
    FujifilmHighHalf,
};

namespace counter_property {
inline constexpr std::uint16_t kCanonShutterCounter = 0xD1AC;
inline constexpr std::uint16_t kFujifilmTotalShotCount = 0xD310;
inline constexpr std::uint16_t kOlympusShutterCount = 0xD059;
}  // namespace counter_property

// An operation a body must be sent, with its one parameter, before it tells a counter.
struct OperationStep {
    std::uint16_t operation;
    std::uint32_t parameter;
};

// An EOS body reports its values as events only once it is in remote mode 1 and
// event mode 1.
inline constexpr std::array<OperationStep, 2> kEosEventSetup{{
    {operation::kEosSetRemoteMode, 1},
    {operation::kEosSetEventMode, 1},
}};

struct MakerCounter {
    std::string_view maker;                // as the count's source names it
    std::span<const OperationStep> setup;  // sent first, in order, once a session is open
    std::uint16_t operation;               // what reads it: GetDevicePropValue, or Canon's GetEvent
    std::uint16_t property;
    CounterForm form;
    std::string_view source;  // the JSON's count_source
};

inline constexpr MakerCounter kCanonCounter{"Canon",
                                            kEosEventSetup,
                                            operation::kEosGetEvent,
                                            counter_property::kCanonShutterCounter,
                                            CounterForm::Plain,
                                            "Canon 0xD1AC ShutterCounter"};
inline constexpr MakerCounter kFujifilmCounter{"Fujifilm",
                                               {},
                                               operation::kGetDevicePropValue,
                                               counter_property::kFujifilmTotalShotCount,
                                               CounterForm::FujifilmHighHalf,
                                               "Fujifilm 0xD310 TotalShotCount"};
// Sent as a range (libgphoto2 shows it as a float) by both the Olympus ("OLYMPUS",
// "E-M..." models) and the OM System ("OMSYSTEM") bodies.
inline constexpr MakerCounter kOlympusCounter{"Olympus",
                                              {},
                                              operation::kGetDevicePropValue,
                                              counter_property::kOlympusShutterCount,
                                              CounterForm::Plain,
                                              "Olympus 0xD059 ShutterCount"};
inline constexpr MakerCounter kOmSystemCounter{"OM System",
                                               {},
                                               operation::kGetDevicePropValue,
                                               counter_property::kOlympusShutterCount,
                                               CounterForm::Plain,
                                               "OM System 0xD059 ShutterCount"};

inline constexpr std::array<const MakerCounter*, 4> kCounters{&kCanonCounter, &kFujifilmCounter, &kOlympusCounter,
                                                             &kOmSystemCounter};

struct MakerName {
    std::string_view manufacturer;  // DeviceInfo Manufacturer, compared without case, as a prefix
    const MakerCounter* counter;    // nullptr: no count over USB; the card's newest photo tells it
    std::string_view maker;         // how the notes name it
    // The VendorExtensionID only this maker's bodies send; kNone where they send a
    // shared one (Olympus and OM System send Microsoft's) or none is known.
    std::uint32_t vendorExtension;
};

// Nikon, Sony, Panasonic, Pentax/Ricoh, Leica and Sigma bodies have no count property
// over USB: their photos carry it (Nikon's and Sony's maker notes).
inline constexpr std::array<MakerName, 12> kMakerNames{{
    {"Canon", &kCanonCounter, "Canon", vendor_extension::kCanon},
    {"FUJIFILM", &kFujifilmCounter, "Fujifilm", vendor_extension::kFujifilm},
    {"OLYMPUS", &kOlympusCounter, "Olympus", vendor_extension::kNone},
    {"OMSYSTEM", &kOmSystemCounter, "OM System", vendor_extension::kNone},
    {"OM Digital", &kOmSystemCounter, "OM System", vendor_extension::kNone},
    {"Nikon", nullptr, "Nikon", vendor_extension::kNikon},
    {"Sony", nullptr, "Sony", vendor_extension::kSony},
    {"Panasonic", nullptr, "Panasonic", vendor_extension::kPanasonic},
    {"PENTAX", nullptr, "Pentax", vendor_extension::kPentax},
    {"RICOH", nullptr, "Ricoh", vendor_extension::kNone},
    {"Leica", nullptr, "Leica", vendor_extension::kNone},
    {"Sigma", nullptr, "Sigma", vendor_extension::kNone},
}};

// The row of a DeviceInfo Manufacturer text; nullptr for a maker not listed.
const MakerName* makerOf(std::string_view manufacturer);
// The same, falling back on the VendorExtensionID where the body names no maker.
const MakerName* makerOf(std::string_view manufacturer, std::uint32_t vendorExtension);

// The count a counter's value holds; nullopt for a value that is no count.
std::optional<std::uint32_t> countFromCounter(std::uint64_t value, CounterForm form);

// The count a counter read by GetDevicePropValue holds; nullopt for a value that is
// no count (negative, an array, a string).
std::optional<std::uint32_t> countFromValue(const MakerCounter& counter, const PropertyValue& value);
// The count a counter reported as events holds; nullopt where none is reported.
std::optional<std::uint32_t> countFromEvents(const MakerCounter& counter, const std::vector<EosEvent>& events);

}  // namespace frametick::ptp
