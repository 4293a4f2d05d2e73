#pragma once
// A body's pace and when it reaches its rated life at that pace.
//
// The pace is measured over the latest run of readings in which the count never went
// down: a count lower than the one before is another shutter (a repair) or another
// body's photo, and the readings before it say nothing of the shutter now fitted.

#include <cstdint>
#include <optional>
#include <vector>

namespace frametick::history {

// 365.2425 days / 12, in seconds.
inline constexpr double kSecondsPerMonth = 2'629'746.0;
// Readings closer together than this give no pace: a day's burst of shooting says
// nothing of how a body is used month by month.
inline constexpr std::int64_t kShortestPaceSpan = 7 * 86'400;

struct Point {
    std::int64_t at = 0;  // seconds since 1970 UTC
    std::uint64_t count = 0;
};

struct Projection {
    std::optional<Point> first;  // of the run the pace is measured over
    std::optional<Point> last;
    std::size_t readingsInRun = 0;
    std::optional<Point> countWentDown;   // the latest reading lower than the one before it
    std::optional<double> shotsPerMonth;  // two readings kShortestPaceSpan apart at least
    // The rated life: reached already (ratedLifeReached), or the date at this pace.
    bool ratedLifeReached = false;
    std::optional<std::int64_t> ratedLifeAt;  // when reached: when, where the run shows it
};

// `points` in any order; `rated`: the body's rated life, if known.
Projection project(std::vector<Point> points, std::optional<std::uint64_t> rated);

}  // namespace frametick::history
