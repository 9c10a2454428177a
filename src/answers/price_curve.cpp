#include "answers/price_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::answers {
namespace {

// Far beyond what any goal reaches: the plan of it says how far the goal goes.
constexpr double kBeyondAll = 1e9;

std::optional<PricePoint> price_of(const CurveAsk& q, double value, const std::atomic<bool>* cancelled) {
    plan::Question pq;
    pq.reach = {{q.goal, value}};
    pq.time_limit = q.time_limit;
    pq.cancelled = cancelled;
    const plan::Answer a = plan::solve(q.source, q.bounds, pq);
    if (a.outcome == plan::Outcome::unreachable || a.outcome == plan::Outcome::together) return std::nullopt;
    PricePoint p;
    p.value = value;
    p.found = a.sheet.has_value();
    p.proven = a.outcome == plan::Outcome::optimal;
    p.xp = a.xp;
    p.lower_bound = a.lower_bound;
    if (a.sheet) p.level = a.sheet->level;
    return p;
}

// The most the goal reaches (for the weapon value only what the search could
// settle in the time: a floor of it).
double most_of(const CurveAsk& q, double from, const std::atomic<bool>* cancelled) {
    plan::Question pq;
    pq.reach = {{q.goal, kBeyondAll}};
    pq.time_limit = q.time_limit;
    pq.cancelled = cancelled;
    const plan::Answer a = plan::solve(q.source, q.bounds, pq);
    return a.unreachable.empty() ? from : std::max(from, a.unreachable.front().most);
}

// The last value, then values ever closer together: the shape shows early.
std::vector<std::size_t> coarse_to_fine(std::size_t n) {
    std::vector<std::size_t> order;
    std::vector<bool> taken(n);
    const auto take = [&](std::size_t i) {
        if (i < n && !taken[i]) {
            taken[i] = true;
            order.push_back(i);
        }
    };
    if (n > 0) take(n - 1);
    std::size_t stride = 1;
    while (stride * 2 < n) stride *= 2;
    for (;; stride /= 2) {
        for (std::size_t i = 0; i < n; i += stride) take(i);
        if (stride == 1) break;
    }
    return order;
}

// The value halfway across the gap whose rise is the most above what the
// slopes beside it would give; nothing once no gap can be halved. Rises are
// weighed as the log scale shows them: in the ratio of the prices, so that a
// jump at the cheap end counts as much as one at the dear end.
std::optional<double> steepest_gap(const std::vector<PricePoint>& known) {
    std::vector<const PricePoint*> f;
    for (const PricePoint& p : known)
        if (p.found) f.push_back(&p);
    const auto y = [&](std::size_t k) { return std::log10(std::max(f[k]->xp, 1.0)); };
    const auto slope = [&](std::size_t k) { return (y(k + 1) - y(k)) / (f[k + 1]->value - f[k]->value); };
    std::optional<double> best;
    double most = 0;
    for (std::size_t k = 0; k + 1 < f.size(); ++k) {
        const double width = f[k + 1]->value - f[k]->value;
        const double half = f[k]->value + std::floor(width / 2);
        if (width < 2 || std::any_of(known.begin(), known.end(), [&](const PricePoint& p) { return p.value == half; }))
            continue;
        double beside = std::numeric_limits<double>::infinity();
        if (k > 0) beside = slope(k - 1);
        if (k + 2 < f.size()) beside = std::min(beside, slope(k + 1));
        if (!std::isfinite(beside)) beside = 0;
        const double excess = y(k + 1) - y(k) - width * std::max(0.0, beside);
        if (excess > most) {
            most = excess;
            best = half;
        }
    }
    return best;
}

}  // namespace

std::vector<double> curve_values(double from, double most, std::optional<double> chosen, std::size_t at_most) {
    std::vector<double> values{from};
    if (most <= from) return values;
    const double mark = chosen.value_or(from);
    const bool between = mark > from && mark < most;
    const std::size_t ends = between ? 3 : 2;
    const double first = std::floor(from) + 1, last = std::ceil(most) - 1;
    if (at_most > ends && last >= first) {
        const std::size_t inner = at_most - ends;
        const double count = last - first + 1;
        if (count <= static_cast<double>(inner)) {
            for (double v = first; v <= last; ++v) values.push_back(v);
        } else {
            const double gap = inner > 1 ? (count - 1) / static_cast<double>(inner - 1) : 0;
            for (std::size_t k = 0; k < inner; ++k)
                values.push_back(first + std::round(static_cast<double>(k) * gap + (inner > 1 ? 0 : (count - 1) / 2)));
        }
    }
    if (between) values.push_back(mark);
    values.push_back(most);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::size_t planned_points(double from, double most, std::optional<double> chosen) {
    return curve_values(from, most, chosen, kEvenPoints).size() + (most > from + 2 ? kJumpPoints : 0);
}

bool price_curve(const CurveAsk& q, const std::atomic<bool>* cancelled, const CurveCalls& calls) {
    const auto stopped = [cancelled] { return cancelled && cancelled->load(); };
    const double from = plan::goal_value(q.source, q.goal);
    const double most = most_of(q, from, cancelled);
    // Cut short, the most is only a floor: no range to draw on.
    if (stopped()) return false;
    const std::vector<double> values = curve_values(from, most, q.chosen, kEvenPoints);
    if (calls.range) calls.range(from, most);
    std::vector<PricePoint> known;
    const auto price = [&](double v) {
        if (stopped()) return false;
        const std::optional<PricePoint> p = price_of(q, v, cancelled);
        if (stopped()) return false;  // stopped half way: not a point of its time limit
        if (p) {
            known.insert(std::upper_bound(known.begin(), known.end(), v,
                                          [](double x, const PricePoint& k) { return x < k.value; }),
                         *p);
            if (calls.point) calls.point(*p);
        }
        return true;
    };
    std::vector<std::size_t> order = coarse_to_fine(values.size());
    if (q.chosen) {
        const auto at = std::find(values.begin(), values.end(), *q.chosen);
        if (at != values.end()) {
            const auto i = static_cast<std::size_t>(at - values.begin());
            order.erase(std::find(order.begin(), order.end(), i));
            order.insert(order.begin(), i);
        }
    }
    bool going = true;
    for (std::size_t i : order)
        if (!(going = price(values[i]))) break;
    for (std::size_t k = 0; going && k < kJumpPoints; ++k) {
        const std::optional<double> v = steepest_gap(known);
        if (!v) break;
        going = price(*v);
    }
    return going;
}

}  // namespace quorvel::answers
