// The walk: the single raises through the engine from one build to the next
// the route stands at, and the milestones it is weighed at.

#include <algorithm>
#include <cmath>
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

// The raises up to `target`, the row whose next run gains the most of the
// keep goals per experience first (the first goal first, later ones on a
// tie), looking along each row as far as the tens of a base; where nothing
// gains, the cheapest raise first, with the row's next raises that change
// nothing either. A cancel is seen before every raise and every row weighed:
// a long walk must not outlast its window.
bool Walker::order_to(const Bases& target) {
    for (;;) {
        int best_row = -1, best_k = 0;
        std::vector<double> best_rate;
        int idle_row = -1, idle_k = 0;
        double idle_xp = 0;
        const std::vector<double> now = kept_of(sheet_, keep_);
        for (int i = 0; i < kRows; ++i) {
            if (cancelled()) return false;
            const int left = std::min(target[at(i)] - bases_[at(i)], kLookAlong);
            Sheet s = sheet_;
            int unchanged = 0;
            double first_xp = 0;
            for (int k = 1; k <= left; ++k) {
                s.rows[at(i)].base = to_text(bases_[at(i)] + k);
                calculate_Click(s);
                const double xp = s.xp - sheet_.xp;
                std::vector<double> rate = kept_of(s, keep_);
                if (rate == now && unchanged == k - 1) ++unchanged;
                if (k == 1) first_xp = xp;
                for (std::size_t g = 0; g < rate.size(); ++g) rate[g] = (rate[g] - now[g]) / std::max(xp, 1e-9);
                if (best_row < 0 || rate > best_rate) {
                    best_row = i;
                    best_k = k;
                    best_rate = std::move(rate);
                }
            }
            if (unchanged > 0 && (idle_row < 0 || first_xp < idle_xp)) {
                idle_row = i;
                idle_k = unchanged;
                idle_xp = first_xp;
            }
        }
        if (best_row < 0) return true;
        const bool gains = std::any_of(best_rate.begin(), best_rate.end(), [](double r) { return r > 0; });
        if (!gains && idle_row >= 0) {
            best_row = idle_row;
            best_k = idle_k;
        }
        for (int k = 0; k < best_k; ++k) {
            if (cancelled()) return false;
            raise(best_row);
        }
    }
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
