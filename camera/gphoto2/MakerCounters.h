#pragma once
// The makers' counters (camera/ptp/MakerCounters.h) as libgphoto2 reads them: each
// through the setting libgphoto2 shows it as.

#include <array>
#include <cstddef>
#include <string_view>

#include "camera/ptp/MakerCounters.h"

namespace frametick::gphoto2 {

using ptp::CounterForm;
using ptp::countFromCounter;
namespace counter_property = ptp::counter_property;

struct MakerCounter {
    std::string_view maker;   // as the count's source names it
    std::string_view widget;  // libgphoto2's setting: a named one, or a property as "/main/other/xxxx"
    std::string_view source;  // the JSON's count_source
    CounterForm form;
};

constexpr MakerCounter throughWidget(const ptp::MakerCounter& counter, std::string_view widget) {
    return {counter.maker, widget, counter.source, counter.form};
}

// libgphoto2 follows Canon's event stream itself and shows the counter as a setting.
inline constexpr MakerCounter kCanonCounter = throughWidget(ptp::kCanonCounter, "shuttercounter");
// libgphoto2's "shuttercounter" for Fujifilm shows the shifted half only, 0 for the
// GFX100 II: the raw property is read instead.
inline constexpr MakerCounter kFujifilmCounter = throughWidget(ptp::kFujifilmCounter, "d310");
// Only as a generic property, on both the Olympus path and the generic one.
inline constexpr MakerCounter kOlympusCounter = throughWidget(ptp::kOlympusCounter, "d059");
inline constexpr MakerCounter kOmSystemCounter = throughWidget(ptp::kOmSystemCounter, "d059");

// Each shared counter's libgphoto2 form.
struct WidgetCounter {
    const ptp::MakerCounter* shared;
    const MakerCounter* counter;
};
inline constexpr std::array<WidgetCounter, 4> kWidgetCounters{{
    {&ptp::kCanonCounter, &kCanonCounter},
    {&ptp::kFujifilmCounter, &kFujifilmCounter},
    {&ptp::kOlympusCounter, &kOlympusCounter},
    {&ptp::kOmSystemCounter, &kOmSystemCounter},
}};

constexpr const MakerCounter* widgetCounterOf(const ptp::MakerCounter* shared) {
    for (const auto& row : kWidgetCounters)
        if (row.shared == shared) return row.counter;
    return nullptr;
}

constexpr bool everyCounterHasAWidget() {
    for (const auto* shared : ptp::kCounters)
        if (!widgetCounterOf(shared)) return false;
    return true;
}
static_assert(everyCounterHasAWidget(), "a maker's counter that libgphoto2 is never asked for");

struct MakerName {
    std::string_view manufacturer;  // DeviceInfo Manufacturer, compared without case, as a prefix
    const MakerCounter* counter;    // nullptr: the maker has no count over USB
    std::string_view maker;         // how the notes name it
};

// The shared table's rows, in its order, with libgphoto2's counters.
constexpr std::array<MakerName, ptp::kMakerNames.size()> makerNamesThroughWidgets() {
    std::array<MakerName, ptp::kMakerNames.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& row = ptp::kMakerNames[i];
        names[i] = {row.manufacturer, row.counter ? widgetCounterOf(row.counter) : nullptr, row.maker};
    }
    return names;
}
inline constexpr auto kMakerNames = makerNamesThroughWidgets();

// The row of a DeviceInfo Manufacturer text; nullptr for a maker not listed.
const MakerName* makerOf(std::string_view manufacturer);

}  // namespace frametick::gphoto2
