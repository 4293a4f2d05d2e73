// The pace and the projected date, over a table of bodies' readings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "history/IsoTime.h"
#include "history/Projection.h"

namespace frametick::history {
namespace {

Point at(const char* date, std::uint64_t count) { return {*parseIsoTime(date), count}; }

struct Case {
    const char* name;
    std::vector<Point> points;
    std::optional<std::uint64_t> rated;
    std::optional<double> shotsPerMonth;  // to one shot
    std::optional<std::string> ratedLifeDate;
    bool reached;
    std::optional<std::string> wentDown;
    std::size_t inRun;
};

const Case kCases[] = {
    {"one_reading_gives_no_pace", {at("2026-01-01", 5000)}, 100000, std::nullopt, std::nullopt, false, std::nullopt, 1},
    {"readings_within_a_week_give_no_pace", {at("2026-01-01", 5000), at("2026-01-03", 9000)}, 100000, std::nullopt,
     std::nullopt, false, std::nullopt, 2},
    // 12,000 shots over exactly one average year: 1,000 a month; 76,000 left: 76 months.
    {"steady_pace_projects_the_date",
     {at("2025-01-01T00:00:00Z", 12000), at("2026-01-01T05:49:12Z", 24000)}, 100000, 1000.0, "2032-05-02", false,
     std::nullopt, 2},
    {"order_of_the_readings_does_not_matter",
     {at("2026-01-01T05:49:12Z", 24000), at("2025-01-01T00:00:00Z", 12000)}, 100000, 1000.0, "2032-05-02", false,
     std::nullopt, 2},
    {"no_rating_no_date", {at("2025-01-01", 12000), at("2026-01-01", 24000)}, std::nullopt, 1000.7, std::nullopt, false,
     std::nullopt, 2},
    {"no_shots_between_readings_no_date", {at("2025-01-01", 12000), at("2026-01-01", 12000)}, 100000, 0.0,
     std::nullopt, false, std::nullopt, 2},
    // A repaired shutter (or another body's photo): the pace counts from the drop.
    {"count_that_goes_down_restarts_the_pace",
     {at("2020-01-01", 90000), at("2021-01-01", 140000), at("2022-01-01", 1000), at("2023-01-01", 13000)}, 150000,
     1000.7, "2034-05-30", false, "2022-01-01", 2},
    {"a_drop_to_the_last_reading_leaves_one_reading",
     {at("2024-01-01", 50000), at("2025-01-01", 60000), at("2026-01-01", 10)}, 150000, std::nullopt, std::nullopt,
     false, "2026-01-01", 1},
    // Past the rating: the date it was crossed, at the pace between the readings around it.
    {"count_past_the_rating_gives_when_it_was_reached",
     {at("2025-01-01", 140000), at("2025-03-02", 160000)}, 150000, 10146.0, "2025-01-31", true, std::nullopt, 2},
    // Crossed once before a repair and again since: the date of the run since.
    {"rating_crossed_before_and_after_a_repair",
     {at("2020-01-01", 140000), at("2020-03-01", 160000), at("2021-01-01", 100), at("2024-01-01", 149000),
      at("2024-03-01", 151000)}, 150000, 3976.6, "2024-01-31", true, "2021-01-01", 3},
    // Readings of one instant (a photo's clock, another's offset) in any order: by count.
    {"readings_of_one_instant_count_by_count",
     {at("2023-01-01", 120000), at("2024-01-01", 149000), at("2024-01-01", 100), at("2024-01-01", 90000),
      at("2024-03-01", 151000), at("2024-03-01", 150500)}, 150000, 76548.7, "2024-02-10", true, "2024-01-01", 5},
    {"count_past_the_rating_from_the_start",
     {at("2025-01-01", 160000), at("2026-01-01", 172000)}, 150000, 1000.7, std::nullopt, true, std::nullopt, 2},
    {"a_pace_too_slow_for_any_calendar",
     {at("2000-01-01", 0), at("2026-01-01", 1)}, 4000000000u, 0.0, std::nullopt, false, std::nullopt, 2},
    {"no_readings", {}, 100000, std::nullopt, std::nullopt, false, std::nullopt, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProjectionTable : public ::testing::TestWithParam<Case> {};

TEST_P(ProjectionTable, PaceDateAndDrops) {
    const Case& c = GetParam();
    const Projection p = project(c.points, c.rated);
    ASSERT_EQ(p.shotsPerMonth.has_value(), c.shotsPerMonth.has_value());
    if (c.shotsPerMonth) {
        EXPECT_NEAR(*p.shotsPerMonth, *c.shotsPerMonth, 1.0);
    }
    ASSERT_EQ(p.ratedLifeAt.has_value(), c.ratedLifeDate.has_value());
    if (c.ratedLifeDate) {
        EXPECT_EQ(isoDate(*p.ratedLifeAt), *c.ratedLifeDate);
    }
    EXPECT_EQ(p.ratedLifeReached, c.reached);
    ASSERT_EQ(p.countWentDown.has_value(), c.wentDown.has_value());
    if (c.wentDown) {
        EXPECT_EQ(isoDate(p.countWentDown->at), *c.wentDown);
    }
    EXPECT_EQ(p.readingsInRun, c.inRun);

    // The fold over the same points in time order (the counts of one instant highest
    // first), with the rating among others, gives the same projection.
    auto points = c.points;
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.at != b.at ? a.at < b.at : a.count > b.count; });
    PaceFold fold({50000, c.rated.value_or(0), 200000, 4000000000u, 0});
    for (const auto& point : points) fold.add(point);
    const Projection folded = fold.result(c.rated);
    const auto same = [](const std::optional<Point>& a, const std::optional<Point>& b) {
        return a.has_value() == b.has_value() && (!a || (a->at == b->at && a->count == b->count));
    };
    EXPECT_TRUE(same(folded.first, p.first));
    EXPECT_TRUE(same(folded.last, p.last));
    EXPECT_TRUE(same(folded.countWentDown, p.countWentDown));
    EXPECT_EQ(folded.readingsInRun, p.readingsInRun);
    EXPECT_EQ(folded.shotsPerMonth, p.shotsPerMonth);
    EXPECT_EQ(folded.ratedLifeReached, p.ratedLifeReached);
    EXPECT_EQ(folded.ratedLifeAt, p.ratedLifeAt);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ProjectionTable, ::testing::ValuesIn(kCases), [](const auto& param) { return std::string(param.param.name); });

struct TimeCase {
    const char* text;
    std::optional<std::string> utc;
};

const TimeCase kTimes[] = {
    {"2015-07-16T15:38:54", "2015-07-16T15:38:54Z"},
    {"2026-12-15T14:30:00Z", "2026-12-15T14:30:00Z"},
    {"2018-09-02T19:40:44+02:00", "2018-09-02T17:40:44Z"},
    {"2018-09-02T01:40:44-03:30", "2018-09-02T05:10:44Z"},
    {"2018-09-02 19:40:44.123", "2018-09-02T19:40:44Z"},
    {"2018-09-02", "2018-09-02T00:00:00Z"},
    {"1969-12-31T23:59:59Z", "1969-12-31T23:59:59Z"},
    {"2019-02-29T00:00:00", std::nullopt},
    {"2019-13-01", std::nullopt},
    {"2019-01-01T24:00:00", std::nullopt},
    {"0000:00:00 00:00:00", std::nullopt},
    {"", std::nullopt},
    {"2019-01-01T10:00:00+5", std::nullopt},
};

TEST(IsoTime, ParsesThePhotosAndTheClocksForms) {
    for (const auto& c : kTimes) {
        const auto seconds = parseIsoTime(c.text);
        ASSERT_EQ(seconds.has_value(), c.utc.has_value()) << c.text;
        if (seconds) {
        EXPECT_EQ(isoTime(*seconds), *c.utc) << c.text;
    }
    }
}

}  // namespace
}  // namespace frametick::history
