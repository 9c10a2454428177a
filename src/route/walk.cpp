// The walk: the single raises through the engine from one build to the next
// the route stands at, and the milestones it is weighed at.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "experience/experience.h"
#include "recalc/recalc.h"
#include "route/methods.h"
#include "sheet/convert.h"

namespace quorvel::route::detail {

std::vector<double> kept_of(const Sheet& s, const std::vector<Goal>& keep) {
    std::vector<double> v;
    v.reserve(keep.size());
    for (const Goal& g : keep) v.push_back(plan::goal_value(s, g));
    return v;
}

void Walker::raise(int row) {
    bases_[at(row)] += 1;
    sheet_.rows[at(row)].base = to_text(bases_[at(row)]);
    calculate_Click(sheet_);
    raises_.push_back({row, bases_[at(row)], sheet_.xp, sheet_.level, kept_of(sheet_, keep_)});
}

plan::Bounds Walker::reach(const Sheet& from) {
    plan::Bounds b{bases_of(from), {}};
    for (int i = 0; i < kRows; ++i) b.hi[at(i)] = std::max<int>(b.lo[at(i)], from.cap[at(i)]);
    return b;
}

// The raises up to `target`, the row whose next run gains the most of the
// ordered goals per experience first (the first goal first, later ones on a
// tie), looking along each row as far as the tens of a base; where nothing
// gains, the cheapest raise first, with the row's next raises that change
// nothing either. Below `settled`, a run whose last build there lowers the
// values is taken only when every run does: that build is what the milestone
// shows. A cancel is seen before every raise and every row weighed: a long
// walk must not outlast its window.
//
// The builds looked at are weighed without a Sheet while the weigher gives
// the engine's figures at the build the walk stands at; else each goes
// through the engine.
bool Walker::order_to(const Bases& target, double settled) {
    struct Choice {
        int row = -1, k = 0;
        std::vector<double> rate;
    };
    std::vector<double> rate;
    for (;;) {
        if (hurried_ || clock_.out_of_time()) return straight_to(target);
        Choice best, safe;
        int idle_row = -1, idle_k = 0;
        double idle_xp = 0;
        const std::vector<double> now = ordered(kept_of(sheet_, keep_));
        const bool before = sheet_.xp <= settled;
        const bool weighed =
            weighing_ == Weighing::fast && weigher_.within(target) && weigher_.agrees(sheet_, bases_, keep_, order_);
        Bases look = bases_;
        for (int i = 0; i < kRows; ++i) {
            if (clock_.cancelled()) return false;
            const int left = std::min(target[at(i)] - bases_[at(i)], kLookAlong);
            std::optional<Sheet> s;
            if (!weighed && left > 0) s = sheet_;
            int unchanged = 0;
            double first_xp = 0;
            bool lowers = false;
            for (int k = 1; k <= left; ++k) {
                double xp_after;
                if (weighed) {
                    look[at(i)] = bases_[at(i)] + k;
                    // The engine's experience is the rows' sum, in whole numbers.
                    xp_after = sheet_.xp + (weigher_.cost(i, look[at(i)]) - weigher_.cost(i, bases_[at(i)]));
                    rate.resize(order_);
                    for (std::size_t g = 0; g < order_; ++g) rate[g] = weigher_.value(look, keep_[g]);
                } else {
                    s->rows[at(i)].base = to_text(bases_[at(i)] + k);
                    calculate_Click(*s);
                    xp_after = s->xp;
                    rate = ordered(kept_of(*s, keep_));
                }
                const double xp = xp_after - sheet_.xp;
                if (before && xp_after <= settled) lowers = rate < now;
                if (rate == now && unchanged == k - 1) ++unchanged;
                if (k == 1) first_xp = xp;
                for (std::size_t g = 0; g < rate.size(); ++g) rate[g] = (rate[g] - now[g]) / std::max(xp, 1e-9);
                if (best.row < 0 || rate > best.rate) best = {i, k, rate};
                if (!lowers && (safe.row < 0 || rate > safe.rate)) safe = {i, k, rate};
            }
            look[at(i)] = bases_[at(i)];
            if (unchanged > 0 && (idle_row < 0 || first_xp < idle_xp)) {
                idle_row = i;
                idle_k = unchanged;
                idle_xp = first_xp;
            }
        }
        if (best.row < 0) return true;
        if (safe.row >= 0) best = std::move(safe);
        const bool gains = std::any_of(best.rate.begin(), best.rate.end(), [](double r) { return r > 0; });
        if (!gains && idle_row >= 0) best = {idle_row, idle_k, {}};
        for (int k = 0; k < best.k; ++k) {
            if (clock_.cancelled()) return false;
            raise(best.row);
        }
    }
}

// Out of time: each raise still goes through the engine, but none is weighed.
bool Walker::straight_to(const Bases& target) {
    hurried_ = true;
    for (int i = 0; i < kRows; ++i)
        while (bases_[at(i)] < target[at(i)]) {
            if (clock_.cancelled()) return false;
            raise(i);
        }
    return true;
}

Milestone milestone_at(const Point& p, const plan::Answer& envelope) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    Milestone m;
    m.level = p.level;
    m.xp = p.xp;
    const bool found = envelope.sheet.has_value();
    // The value is settled once nothing can exceed it, whether or not the
    // cheapest build of it was.
    m.proven = envelope.outcome == plan::Outcome::optimal || (found && envelope.value_bound <= envelope.value);
    m.envelope = found ? envelope.value : -kInf;
    m.bound = found ? envelope.value_bound : kInf;
    return m;
}

std::vector<Point> milestone_points(double xp_from, double xp_goal, int every) {
    std::vector<Point> out;
    const double from_level = to_number(level_caption(xp_from)).value_or(1);
    double level = std::ceil(from_level / every) * every;
    for (;; level += every) {
        const double xp = plan::budget_for_level(level);
        if (xp >= xp_goal) break;
        if (xp >= xp_from) out.push_back({level, xp});
    }
    return out;
}

}  // namespace quorvel::route::detail
