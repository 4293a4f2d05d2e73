#include "Projection.h"

#include <algorithm>
#include <cmath>

namespace frametick::history {
namespace {

// Past this the date means nothing (and would not fit a calendar): 10,000 years.
constexpr double kFarthestSeconds = 10'000.0 * 12 * kSecondsPerMonth;

// The pace between the first and the last reading of the run, where they are far
// enough apart.
void setPace(Projection& p) {
    const Point first = *p.first, last = *p.last;
    if (last.at - first.at >= kShortestPaceSpan)
        p.shotsPerMonth = static_cast<double>(last.count - first.count) / (static_cast<double>(last.at - first.at) / kSecondsPerMonth);
}

// When the count reached `rated` between readings `a` and `b`, at the pace between them.
std::int64_t crossedAt(Point a, Point b, std::uint64_t rated) {
    const double share = static_cast<double>(rated - a.count) / static_cast<double>(b.count - a.count);
    return a.at + static_cast<std::int64_t>(std::llround(share * static_cast<double>(b.at - a.at)));
}

// When the rating below the latest count is reached at the pace, where a calendar
// holds it.
void setProjectedEnd(Projection& p, std::uint64_t rated) {
    if (p.shotsPerMonth && *p.shotsPerMonth > 0) {
        const double seconds = static_cast<double>(rated - p.last->count) / *p.shotsPerMonth * kSecondsPerMonth;
        if (seconds < kFarthestSeconds) p.ratedLifeAt = p.last->at + static_cast<std::int64_t>(std::llround(seconds));
    }
}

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
    setPace(p);

    if (!rated || *rated == 0) return p;
    if (last.count >= *rated) {
        p.ratedLifeReached = true;
        // Where the run crossed the rating between two readings, the date it did at
        // the pace between them.
        for (std::size_t i = start + 1; i < points.size(); ++i) {
            const Point a = points[i - 1], b = points[i];
            if (a.count < *rated && b.count >= *rated) {
                p.ratedLifeAt = crossedAt(a, b, *rated);
                break;
            }
        }
        return p;
    }
    setProjectedEnd(p, *rated);
    return p;
}

PaceFold::PaceFold(std::vector<std::uint64_t> ratings) : ratings_(std::move(ratings)) {
    std::erase(ratings_, 0);
    std::sort(ratings_.begin(), ratings_.end());
    ratings_.erase(std::unique(ratings_.begin(), ratings_.end()), ratings_.end());
    crossings_.resize(ratings_.size());
}

void PaceFold::add(Point point) {
    if (pending_ && pending_->at == point.at) {
        pending_->lowest = std::min(pending_->lowest, point.count);
        pending_->highest = std::max(pending_->highest, point.count);
        ++pending_->points;
        return;
    }
    if (pending_) take(*pending_);
    pending_ = Instant{point.at, point.count, point.count, 1};
}

void PaceFold::take(const Instant& instant) {
    const Point lowest{instant.at, instant.lowest}, highest{instant.at, instant.highest};
    if (!last_ || instant.lowest < last_->count) {
        // The first points, or another shutter: the run starts again, and what it
        // crossed is forgotten.
        if (last_) {
            ++run_;
            wentDown_ = lowest;
        }
        start_ = lowest;
        inRun_ = instant.points;
    } else {
        inRun_ += instant.points;
        cross(*last_, lowest);
    }
    cross(lowest, highest);
    last_ = highest;
}

void PaceFold::cross(Point before, Point after) {
    // The ratings this step went past: above the count before it, up to its own.
    const auto from = std::upper_bound(ratings_.begin(), ratings_.end(), before.count);
    const auto to = std::upper_bound(from, ratings_.end(), after.count);
    for (auto rating = from; rating != to; ++rating) {
        auto& crossing = crossings_[static_cast<std::size_t>(rating - ratings_.begin())];
        if (crossing.run != run_) crossing = {run_, before, after};
    }
}

Projection PaceFold::result(std::optional<std::uint64_t> rated) const {
    if (pending_) {
        PaceFold taken = *this;
        taken.take(*pending_);
        taken.pending_.reset();
        return taken.result(rated);
    }
    Projection p;
    if (!last_) return p;
    p.first = start_;
    p.last = last_;
    p.readingsInRun = inRun_;
    p.countWentDown = wentDown_;
    setPace(p);
    if (!rated || *rated == 0) return p;
    if (last_->count >= *rated) {
        p.ratedLifeReached = true;
        const auto found = std::lower_bound(ratings_.begin(), ratings_.end(), *rated);
        if (found != ratings_.end() && *found == *rated) {
            const auto& crossing = crossings_[static_cast<std::size_t>(found - ratings_.begin())];
            if (crossing.run == run_) p.ratedLifeAt = crossedAt(crossing.before, crossing.after, *rated);
        }
        return p;
    }
    setProjectedEnd(p, *rated);
    return p;
}

}  // namespace frametick::history
