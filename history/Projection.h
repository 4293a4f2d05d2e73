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

// The same projection made as the points come, one at a time in time order (by `at`;
// the points of one instant in any order of counts), holding a few points whatever
// their number: a body of ten million readings is summed up in the memory of one.
// The body's rating is known only once its readings are all in (its first reading
// names it), so the fold follows where the latest run crossed each of `ratings`
// (every rating a body may have: few, and fixed) and result() takes the body's.
class PaceFold {
public:
    // `ratings` in any order; 0 (no rating) is left out.
    explicit PaceFold(std::vector<std::uint64_t> ratings);
    // The next point: never before the last one given.
    void add(Point point);
    // As project() gives for the points given and `rated`, one of the ratings given
    // (a rating not among them gives no date of reaching it).
    Projection result(std::optional<std::uint64_t> rated) const;

private:
    struct Crossing {
        std::size_t run = 0;  // the run it was crossed in (1 on); 0: not yet
        Point before, after;
    };
    // The points of one instant: sorted by count, as project() sorts them, they are
    // its lowest and its highest with the rest between, and no drop among them.
    struct Instant {
        std::int64_t at = 0;
        std::uint64_t lowest = 0, highest = 0;
        std::size_t points = 0;
    };
    void take(const Instant& instant);
    // Where the run went from `before` to `after`, past the ratings between them.
    void cross(Point before, Point after);

    std::vector<std::uint64_t> ratings_;  // sorted, distinct
    std::vector<Crossing> crossings_;     // one per rating
    std::size_t run_ = 1;                 // counts the drops
    std::optional<Point> start_, last_, wentDown_;
    std::size_t inRun_ = 0;
    std::optional<Instant> pending_;      // the latest instant's, not yet taken
};

}  // namespace frametick::history
