// The fleet's order and the bodies due: what --sort and --due do to --history, and the
// order of the fleet's page.

#include <gtest/gtest.h>

#include "history/IsoTime.h"
#include "report/Fleet.h"

namespace frametick::app {
namespace {

struct Body {
    const char* serial;
    std::optional<std::uint64_t> wearTenths;
    bool reached;
    const char* end;       // the projected (or reached) date; nullptr for none
    const char* lastRead;  // the latest reading's date; "" for undated
};

BodyHistory made(const Body& b) {
    BodyHistory body;
    body.make = "Canon";
    body.model = "Canon EOS 7D";
    body.serial = b.serial;
    history::Reading r;
    r.serial = b.serial;
    r.recordedAt = b.lastRead;
    body.readings.push_back(r);
    body.readingsCount = 1;
    body.wear.tenthsOfPercent = b.wearTenths;
    body.projection.ratedLifeReached = b.reached;
    if (b.end) body.projection.ratedLifeAt = history::parseIsoTime(b.end);
    return body;
}

std::string serials(const std::vector<BodyHistory>& bodies) {
    std::string out;
    for (const auto& b : bodies) out += (out.empty() ? "" : " ") + b.serial;
    return out;
}

const std::vector<Body> kFleet{
    {"A", 480, false, "2032-03-06T00:00:00Z", "2026-06-01T00:00:00Z"},
    {"B", std::nullopt, false, nullptr, "2026-02-01T00:00:00Z"},  // no rating known
    {"C", 933, false, "2027-07-18T00:00:00Z", "2026-11-01T00:00:00Z"},
    {"D", 1012, true, "2026-03-01T00:00:00Z", "2026-05-01T00:00:00Z"},  // past its rating
    {"E", 480, false, "2031-01-01T00:00:00Z", ""},                      // undated: read longest ago
    {"F", 150, true, nullptr, "2026-01-01T00:00:00Z"},                  // reached, when not shown
};

struct OrderCase {
    const char* name;
    FleetOrder order;
    const char* expected;
};

class FleetOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FleetOrderTable, Orders) {
    std::vector<BodyHistory> bodies;
    for (const auto& b : kFleet) bodies.push_back(made(b));
    sortFleet(bodies, GetParam().order);
    EXPECT_EQ(serials(bodies), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fleet, FleetOrderTable,
    ::testing::Values(
        // Most worn first; equal wear by name; unknown wear last.
        OrderCase{"wear", FleetOrder::Wear, "D C A E F B"},
        // Reached first (the undated reach before the dated), then the soonest end; none last.
        OrderCase{"end", FleetOrder::End, "F D C E A B"},
        // The body read longest ago first; an undated reading counts as the oldest.
        OrderCase{"last_read", FleetOrder::LastRead, "E F B D A C"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Fleet, DueWithinDaysKeepsTheReachedAndTheSoonEnough) {
    std::vector<BodyHistory> bodies;
    for (const auto& b : kFleet) bodies.push_back(made(b));
    const std::int64_t now = *history::parseIsoTime("2027-01-01T00:00:00Z");
    EXPECT_EQ(serials(dueWithin(bodies, 0, now)), "D F");
    EXPECT_EQ(serials(dueWithin(bodies, 197, now)), "D F");   // 2027-07-17: a day short of C
    EXPECT_EQ(serials(dueWithin(bodies, 198, now)), "C D F");
    EXPECT_EQ(serials(dueWithin(bodies, 36'500, now)), "A C D E F");  // never the body without a rating
}

TEST(Fleet, OrderNames) {
    EXPECT_EQ(fleetOrderNamed("wear"), FleetOrder::Wear);
    EXPECT_EQ(fleetOrderNamed("end"), FleetOrder::End);
    EXPECT_EQ(fleetOrderNamed("last-read"), FleetOrder::LastRead);
    for (const char* bad : {"", "Wear", "last_read", "end "}) EXPECT_EQ(fleetOrderNamed(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace frametick::app
