#include "answers/price_curve.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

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

struct Gap {
    double lo = 0, hi = 0;  // the values of the found points at its ends
    double half = 0;
    double excess = 0;   // its rise above what the slopes beside it would give
    std::size_t at = 0;  // its place among the gaps
};

// The gaps that can still be halved, the steepest first: the most above what
// the slopes beside them would give. Rises are weighed as the log scale shows
// them: in the ratio of the prices, so that a jump at the cheap end counts as
// much as one at the dear end.
std::vector<Gap> gaps_of(const std::vector<PricePoint>& known) {
    std::vector<const PricePoint*> f;
    for (const PricePoint& p : known)
        if (p.found) f.push_back(&p);
    const auto y = [&](std::size_t k) { return std::log10(std::max(f[k]->xp, 1.0)); };
    const auto slope = [&](std::size_t k) { return (y(k + 1) - y(k)) / (f[k + 1]->value - f[k]->value); };
    std::vector<Gap> gaps;
    for (std::size_t k = 0; k + 1 < f.size(); ++k) {
        const double width = f[k + 1]->value - f[k]->value;
        const double half = f[k]->value + std::floor(width / 2);
        if (width < 2 || std::any_of(known.begin(), known.end(), [&](const PricePoint& p) { return p.value == half; }))
            continue;
        double beside = std::numeric_limits<double>::infinity();
        if (k > 0) beside = slope(k - 1);
        if (k + 2 < f.size()) beside = std::min(beside, slope(k + 1));
        if (!std::isfinite(beside)) beside = 0;
        gaps.push_back({f[k]->value, f[k + 1]->value, half, y(k + 1) - y(k) - width * std::max(0.0, beside), k});
    }
    // Of gaps as steep, the one of the lowest values first.
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.excess > b.excess; });
    return gaps;
}

// The value halfway across the steepest gap; nothing once no gap rises more
// than the slopes beside it.
std::optional<double> steepest(const std::vector<Gap>& gaps) {
    if (gaps.empty() || !(gaps.front().excess > 0)) return std::nullopt;
    return gaps.front().half;
}

// The values the jump after the one halving `chosen` can take: halving the
// chosen gap changes only its own halves and the slopes beside its two
// neighbours, so the next is one of those or the steepest of the rest.
std::vector<double> next_jumps(const std::vector<Gap>& gaps, const Gap& chosen) {
    std::vector<double> next;
    const auto halve = [&](double lo, double hi) {
        if (hi - lo >= 2) next.push_back(lo + std::floor((hi - lo) / 2));
    };
    halve(chosen.half, chosen.hi);
    halve(chosen.lo, chosen.half);
    const auto rest = std::find_if(gaps.begin(), gaps.end(),
                                   [&](const Gap& g) { return g.at + 1 < chosen.at || g.at > chosen.at + 1; });
    if (rest != gaps.end()) next.push_back(rest->half);
    for (const Gap& g : gaps)
        if (g.at + 1 == chosen.at || g.at == chosen.at + 1) next.push_back(g.half);
    return next;
}

// The curve's plans, on threads of their own, each value planned once:
// asked for again, or planned ahead on a guess that comes true, a value is
// answered from what was worked out. No plan starts from another's build
// (Question::hint): a search the clock stops answers with that build, which
// would then hang on which plans happened to be done.
class Plans {
public:
    struct Answer {
        bool stopped = false;
        std::optional<PricePoint> point;
    };

    Plans(const CurveAsk& q, const std::atomic<bool>* cancelled, unsigned threads) : q_(q), cancelled_(cancelled) {
        for (unsigned k = 0; k < std::max(threads, 1u); ++k) threads_.emplace_back([this] { work(); });
    }
    ~Plans() {
        {
            const std::lock_guard lock(m_);
            ending_ = true;
        }
        stop_ = true;  // guesses that did not come true
        changed_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Plans(const Plans&) = delete;
    Plans& operator=(const Plans&) = delete;

    // The values to plan next, in this order, in place of those not begun. A
    // guess is planned only while a thread is free of what was asked.
    void ahead(const std::vector<double>& values, bool guesses) {
        const std::lock_guard lock(m_);
        queue_.clear();
        for (double v : values)
            if (!slots_.count(v) && std::find(queue_.begin(), queue_.end(), v) == queue_.end()) queue_.push_back(v);
        guesses_ = guesses;
        choosing_ = false;
        changed_.notify_all();
    }

    Answer get(double v) {
        std::unique_lock lock(m_);
        if (!slots_.count(v)) {
            queue_.erase(std::remove(queue_.begin(), queue_.end(), v), queue_.end());
            queue_.push_front(v);
        }
        awaited_ = v;
        choosing_ = false;
        changed_.notify_all();
        for (;;) {
            // The plans watch a flag of their own, set from here when the
            // caller's is, and when the curve ends with guesses still running.
            if (cancelled_ && *cancelled_) stop_ = true;
            if (stop_) return {true, {}};
            const auto at = slots_.find(v);
            if (at != slots_.end() && at->second.done) {
                if (at->second.failed) std::rethrow_exception(at->second.failed);
                return {at->second.cut, at->second.point};
            }
            changed_.wait_for(lock, std::chrono::milliseconds(5));
        }
    }

private:
    struct Slot {
        bool done = false;
        bool cut = false;                 // by the flag: not a point of its time limit
        std::optional<PricePoint> point;  // none for a value out of reach
        std::exception_ptr failed;        // thrown where the value is asked: a guess may never be
    };

    void work() {
        std::unique_lock lock(m_);
        for (;;) {
            changed_.wait(lock, [this] { return ending_ || (!choosing_ && !queue_.empty()); });
            if (ending_) return;
            const double v = queue_.front();
            queue_.pop_front();
            Slot& slot = slots_[v];
            lock.unlock();
            std::optional<PricePoint> point;
            std::exception_ptr failed;
            try {
                point = price_of(q_, v, &stop_);
            } catch (...) {
                failed = std::current_exception();
            }
            const bool cut = stop_;
            lock.lock();
            slot.point = std::move(point);
            slot.failed = failed;
            slot.cut = cut;
            slot.done = true;
            // Until the caller has chosen from it what comes next, no thread
            // takes up an old guess in its place.
            if (v == awaited_ && guesses_) choosing_ = true;
            changed_.notify_all();
        }
    }

    const CurveAsk& q_;
    const std::atomic<bool>* cancelled_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::condition_variable changed_;
    std::map<double, Slot> slots_;  // begun, by value
    std::deque<double> queue_;
    std::optional<double> awaited_;
    bool guesses_ = false;
    bool choosing_ = false;
    bool ending_ = false;
    std::vector<std::thread> threads_;  // last: they start on the rest
};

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

bool price_curve(const CurveAsk& q, const std::atomic<bool>* cancelled, const CurveCalls& calls, unsigned threads) {
    const double from = plan::goal_value(q.source, q.goal);
    const double most = most_of(q, from, cancelled);
    // Cut short, the most is only a floor: no range to draw on.
    if (cancelled && *cancelled) return false;
    const std::vector<double> values = curve_values(from, most, q.chosen, kEvenPoints);
    if (calls.range) calls.range(from, most);
    std::vector<double> order;
    for (std::size_t i : coarse_to_fine(values.size())) order.push_back(values[i]);
    if (q.chosen) {
        if (const auto at = std::find(order.begin(), order.end(), *q.chosen); at != order.end())
            std::rotate(order.begin(), at, at + 1);
    }
    Plans plans(q, cancelled, threads);
    plans.ahead(order, false);
    std::vector<PricePoint> known;
    // The points come in the order they were asked, whichever plan ends first.
    const auto price = [&](double v) {
        const Plans::Answer a = plans.get(v);
        if (a.stopped || (cancelled && *cancelled)) return false;
        if (a.point) {
            known.insert(std::upper_bound(known.begin(), known.end(), v,
                                          [](double x, const PricePoint& k) { return x < k.value; }),
                         *a.point);
            if (calls.point) calls.point(*a.point);
        }
        return true;
    };
    for (double v : order)
        if (!price(v)) return false;
    for (std::size_t k = 0; k < kJumpPoints; ++k) {
        const std::vector<Gap> gaps = gaps_of(known);
        const std::optional<double> v = steepest(gaps);
        if (!v) break;
        std::vector<double> next{*v};
        if (k + 1 < kJumpPoints) {
            const std::vector<double> guesses = next_jumps(gaps, gaps.front());
            next.insert(next.end(), guesses.begin(), guesses.end());
        }
        plans.ahead(next, true);
        if (!price(*v)) return false;
    }
    return true;
}

}  // namespace quorvel::answers
