#include "route/route.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "experience/experience.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::route {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

using plan::Bases;
using plan::Goal;

std::vector<double> kept_of(const Sheet& s, const std::vector<Goal>& keep) {
    std::vector<double> v;
    v.reserve(keep.size());
    for (const Goal& g : keep) v.push_back(plan::goal_value(s, g));
    return v;
}

std::string yes_no(std::int16_t state) { return state == 1 ? "ticked" : state == 2 ? "greyed" : "unticked"; }

// "Sword, Dagger and Axe".
std::string listed(const std::vector<int>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += i + 1 == rows.size() ? " and " : ", ";
        out += row_caption(rows[i]);
    }
    return out;
}

// One raise: the build after it, as the engine shows it.
struct Raise {
    int row;
    int to;
    double xp_after;
    std::vector<double> kept;
};

// The single raises from one build to another, in order, through the engine.
class Walker {
public:
    Walker(const Sheet& from, const std::vector<Goal>& keep) : keep_(keep), sheet_(from), bases_(bases_of(from)) {}

    const Bases& bases() const { return bases_; }
    const Sheet& sheet() const { return sheet_; }
    std::vector<Raise>& raises() { return raises_; }

    void raise(int row) {
        bases_[at(row)] += 1;
        sheet_.rows[at(row)].base = to_text(bases_[at(row)]);
        calculate_Click(sheet_);
        raises_.push_back({row, bases_[at(row)], sheet_.xp, kept_of(sheet_, keep_)});
    }

    // The raises up to `target`, the row whose next run gains the most of the
    // keep goals per experience first (the first goal first, later ones on a tie).
    void order_to(const Bases& target) {
        for (;;) {
            int best_row = -1, best_k = 0;
            std::vector<double> best_rate;
            double best_xp = 0;
            const std::vector<double> now = kept_of(sheet_, keep_);
            for (int i = 0; i < kRows; ++i) {
                const int left = target[at(i)] - bases_[at(i)];
                if (left <= 0) continue;
                Sheet s = sheet_;
                for (int k = 1; k <= left; ++k) {
                    s.rows[at(i)].base = to_text(bases_[at(i)] + k);
                    calculate_Click(s);
                    const double xp = s.xp - sheet_.xp;
                    std::vector<double> rate = kept_of(s, keep_);
                    for (std::size_t g = 0; g < rate.size(); ++g) rate[g] = (rate[g] - now[g]) / std::max(xp, 1e-9);
                    // No gain anywhere: the cheapest raise first.
                    const bool better = best_row < 0 || rate > best_rate ||
                                        (rate == best_rate && k == 1 && best_k == 1 && xp < best_xp);
                    if (better) {
                        best_row = i;
                        best_k = k;
                        best_rate = std::move(rate);
                        best_xp = xp;
                    }
                }
            }
            if (best_row < 0) return;
            for (int k = 0; k < best_k; ++k) raise(best_row);
        }
    }

private:
    const std::vector<Goal>& keep_;
    Sheet sheet_;
    Bases bases_;
    std::vector<Raise> raises_;
};

struct Point {
    double level;
    double xp;
};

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

bool at_least(const Bases& a, const Bases& b) {
    for (int i = 0; i < kRows; ++i)
        if (a[at(i)] < b[at(i)]) return false;
    return true;
}

}  // namespace

plan::Bases bases_of(const Sheet& s) {
    Bases b{};
    for (int i = 0; i < kRows; ++i)
        b[at(i)] = static_cast<int>(int_part(to_number(s.rows[at(i)].base).value_or(s.start[at(i)])));
    return b;
}

std::string pair_problem(const Sheet& from, const Sheet& goal) {
    std::vector<std::string> out;
    if (from.id() != goal.id())
        return "FROM is a " + std::string(from.rules().caption) + " and GOAL a " + std::string(goal.rules().caption);
    std::vector<int> gear;
    for (int i = 0; i < kRows; ++i)
        if (from.rows[at(i)].gear != goal.rows[at(i)].gear) gear.push_back(i);
    if (!gear.empty()) out.push_back("the gear of " + listed(gear) + " differs");
    if (from.hc != goal.hc)
        out.push_back("Hardcore is " + yes_no(from.hc) + " in FROM, " + yes_no(goal.hc) + " in GOAL");
    if (from.maxbless != goal.maxbless)
        out.push_back("Maxing Bless is " + yes_no(from.maxbless) + " in FROM, " + yes_no(goal.maxbless) + " in GOAL");
    if (from.athl != goal.athl)
        out.push_back("the athlete value is " + to_text(from.athl) + " in FROM, " + to_text(goal.athl) + " in GOAL");
    const Bases a = bases_of(from), b = bases_of(goal);
    std::vector<int> below;
    for (int i = 0; i < kRows; ++i)
        if (b[at(i)] < a[at(i)]) below.push_back(i);
    if (!below.empty()) out.push_back("GOAL's base of " + listed(below) + " is below FROM's");
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) text += (i > 0 ? "; " : "") + out[i];
    return text;
}

Route route(const Sheet& from, const Sheet& goal, const Options& options) {
    if (const std::string why = pair_problem(from, goal); !why.empty()) throw std::invalid_argument(why);
    Route r;
    r.keep = options.keep.empty() ? std::vector<Goal>{Goal{plan::Measure::weapon, -1}} : options.keep;
    Sheet start = from;
    calculate_Click(start);
    r.xp_from = start.xp;
    r.level_from = start.level;
    r.kept_from = kept_of(start, r.keep);
    const Bases lo = bases_of(from), hi = bases_of(goal);
    Sheet end = goal;
    calculate_Click(end);
    const std::vector<Point> points = milestone_points(start.xp, end.xp, std::max(1, options.every));

    const auto started = std::chrono::steady_clock::now();
    const auto left = [&] {
        return options.time_limit - std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    plan::Bounds whole{lo, hi};
    Walker walk(start, r.keep);
    std::vector<Milestone> ms;
    int done = 0;
    for (const Point& p : points) {
        if (options.cancelled && options.cancelled->load()) {
            r.complete = false;
            break;
        }
        plan::Question q;
        q.maximize = r.keep.front();
        q.budget = p.xp;
        q.time_limit = std::max(0.0, left());
        q.cancelled = options.cancelled;
        const plan::Answer env = plan::solve(start, whole, q);
        Milestone m;
        m.level = p.level;
        m.xp = p.xp;
        const bool found = env.outcome == plan::Outcome::optimal || env.outcome == plan::Outcome::not_proven;
        m.proven = env.outcome == plan::Outcome::optimal;
        m.envelope = found ? env.value : 0;
        m.bound = found ? env.value_bound : 0;
        ms.push_back(m);
        Bases next = walk.bases();
        if (found && at_least(env.bases, walk.bases())) {
            next = env.bases;
        } else {
            q.time_limit = std::max(0.0, left());
            const plan::Answer a = plan::solve(start, plan::Bounds{walk.bases(), hi}, q);
            if (a.outcome == plan::Outcome::optimal || a.outcome == plan::Outcome::not_proven) next = a.bases;
        }
        walk.order_to(next);
        if (options.progress) options.progress(++done, static_cast<int>(points.size()));
    }
    if (r.complete) walk.order_to(hi);

    // Steps: runs of one row, split where a milestone falls.
    std::vector<Raise>& raises = walk.raises();
    double before = start.xp;
    std::size_t next_m = 0;
    for (std::size_t j = 0; j < raises.size(); ++j) {
        const Raise& x = raises[j];
        bool split = r.steps.empty() || r.steps.back().row != x.row;
        while (next_m < ms.size() && ms[next_m].xp < x.xp_after) {
            if (ms[next_m].xp >= before) split = true;
            ++next_m;
        }
        if (split) r.steps.push_back(Step{x.row, x.to - 1, x.to, 0, before, {}, {}});
        Step& s = r.steps.back();
        s.to = x.to;
        s.xp_after = x.xp_after;
        s.kept = x.kept;
        before = x.xp_after;
    }
    double prev = start.xp;
    for (Step& s : r.steps) {
        s.xp = s.xp_after - prev;
        s.level_after = level_caption(s.xp_after);
        prev = s.xp_after;
    }
    for (Milestone& m : ms) {
        int idx = -1;
        while (idx + 1 < static_cast<int>(r.steps.size()) && r.steps[at(idx + 1)].xp_after <= m.xp) ++idx;
        m.step = idx;
        m.kept = idx < 0 ? r.kept_from.front() : r.steps[at(idx)].kept.front();
        m.gap = std::max(0.0, m.envelope - m.kept);
    }
    r.milestones = std::move(ms);
    return r;
}

Sheet build_after(const Sheet& from, const Route& r, std::size_t steps) {
    Bases b = bases_of(from);
    for (std::size_t i = 0; i < steps && i < r.steps.size(); ++i) b[at(r.steps[i].row)] = r.steps[i].to;
    return plan::typed_build(from, b);
}

}  // namespace quorvel::route
