#pragma once
// Every body of a history at once, as a dealer or a rental house looks at its stock:
// ordered by what needs attention first, or only those due for a new shutter soon.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "BodyHistory.h"

namespace frametick::app {

enum class FleetOrder {
    Wear,      // the most worn first; bodies without a known rating last
    End,       // the soonest projected end of rated life first (reached first); none last
    LastRead,  // the one read longest ago first
};

// "wear", "end", "last-read"; nullopt for anything else.
std::optional<FleetOrder> fleetOrderNamed(std::string_view name);

// Sorts `bodies` in `order`; ties by make, model and serial, so the order is stable.
void sortFleet(std::vector<BodyHistory>& bodies, FleetOrder order);

// The bodies whose projected end of rated life falls on or before `now` plus `days`
// days (a rated life reached already among them).
std::vector<BodyHistory> dueWithin(std::vector<BodyHistory> bodies, std::int64_t days, std::int64_t now);

}  // namespace frametick::app
