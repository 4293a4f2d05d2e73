#include "Projection.h"

#include <algorithm>
#include <cmath>

namespace frametick::history {
namespace {

// Past this the date means nothing (and would not fit a calendar): 10,000 years.
constexpr double kFarthestSeconds = 10'000.0 * 12 * kSecondsPerMonth;

}  // namespace

Projection project(std::vector<Point> points, std::optional<std::uint64_t> rated) {
    Projection p;
    if (points.empty()) return p;
    std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.at != b.at ? a.at < b.at : a.count < b.count;
    });
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].count < points[i - 1].count) {
            start = i;
            p.countWentDown = points[i];
        }
    }
    const Point first = points[start], last = points.back();
    p.first = first;
    p.last = last;
    p.readingsInRun = points.size() - start;
    if (last.at - first.at >= kShortestPaceSpan)
        p.shotsPerMonth = static_cast<double>(last.count - first.count) / (static_cast<double>(last.at - first.at) / kSecondsPerMonth);

    if (!rated || *rated == 0) return p;
    if (last.count >= *rated) {
        p.ratedLifeReached = true;
        // Where the run crossed the rating between two readings, the date it did at
        // the pace between them.
        for (std::size_t i = start + 1; i < points.size(); ++i) {
            const Point a = points[i - 1], b = points[i];
            if (a.count < *rated && b.count >= *rated) {
                const double share = static_cast<double>(*rated - a.count) / static_cast<double>(b.count - a.count);
                p.ratedLifeAt = a.at + static_cast<std::int64_t>(std::llround(share * static_cast<double>(b.at - a.at)));
                break;
            }
        }
        return p;
    }
    if (p.shotsPerMonth && *p.shotsPerMonth > 0) {
        const double seconds = static_cast<double>(*rated - last.count) / *p.shotsPerMonth * kSecondsPerMonth;
        if (seconds < kFarthestSeconds) p.ratedLifeAt = last.at + static_cast<std::int64_t>(std::llround(seconds));
    }
    return p;
}

}  // namespace frametick::history
