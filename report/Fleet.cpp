#include "Fleet.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "history/IsoTime.h"

namespace frametick::app {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// When the body reaches its rated life: reached ones at the date the readings show
// (else at the dawn of time), the rest at their projected date, none never.
std::int64_t endOf(const BodyHistory& body) {
    const auto& p = body.projection;
    if (p.ratedLifeReached) return p.ratedLifeAt.value_or(std::numeric_limits<std::int64_t>::min());
    return p.ratedLifeAt.value_or(kNever);
}

// The latest reading's date, in seconds; undated readings count as read longest ago.
std::int64_t lastReadOf(const BodyHistory& body) {
    const auto at = history::parseIsoTime(body.latest().recordedAt);
    return at ? *at : std::numeric_limits<std::int64_t>::min();
}

auto nameOf(const BodyHistory& b) { return std::tie(b.make, b.model, b.serial); }

}  // namespace

std::optional<FleetOrder> fleetOrderNamed(std::string_view name) {
    if (name == "wear") return FleetOrder::Wear;
    if (name == "end") return FleetOrder::End;
    if (name == "last-read") return FleetOrder::LastRead;
    return std::nullopt;
}

void sortFleet(std::vector<BodyHistory>& bodies, FleetOrder order) {
    std::stable_sort(bodies.begin(), bodies.end(), [order](const BodyHistory& a, const BodyHistory& b) {
        switch (order) {
        case FleetOrder::Wear: {
            // Unknown wear sorts after every known one.
            const bool knownA = a.wear.tenthsOfPercent.has_value(), knownB = b.wear.tenthsOfPercent.has_value();
            if (knownA != knownB) return knownA;
            const auto wa = a.wear.tenthsOfPercent.value_or(0), wb = b.wear.tenthsOfPercent.value_or(0);
            if (wa != wb) return wa > wb;
            break;
        }
        case FleetOrder::End:
            if (endOf(a) != endOf(b)) return endOf(a) < endOf(b);
            break;
        case FleetOrder::LastRead:
            if (lastReadOf(a) != lastReadOf(b)) return lastReadOf(a) < lastReadOf(b);
            break;
        }
        return nameOf(a) < nameOf(b);
    });
}

std::vector<BodyHistory> dueWithin(std::vector<BodyHistory> bodies, std::int64_t days, std::int64_t now) {
    const std::int64_t until = now + days * kSecondsPerDay;
    std::erase_if(bodies, [&](const BodyHistory& body) {
        const std::int64_t end = endOf(body);
        return end == kNever || end > until;
    });
    return bodies;
}

}  // namespace frametick::app
