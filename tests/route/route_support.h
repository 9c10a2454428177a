#pragma once
// What the route's tests share: builds typed through the engine alone, a
// route checked raise by raise against it, and random pairs.

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "recalc/recalc.h"
#include "route/route.h"
#include "sheet/convert.h"
#include "sheet/rules.h"

namespace quorvel::route::testing {

using plan::Bases;
using plan::Goal;
using plan::Measure;

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

inline int row_named(const char* name) { return plan::goal_from_name(name)->row; }

// The build typed into a copy of `from` and recalculated: the engine alone,
// none of the planner's or the route's code.
inline Sheet typed(const Sheet& from, const Bases& bases) {
    Sheet s = from;
    for (int i = 0; i < kRows; ++i)
        if (bases[at(i)] != static_cast<int>(int_part(to_number(s.rows[at(i)].base).value_or(0))))
            s.rows[at(i)].base = std::to_string(bases[at(i)]);
    calculate_Click(s);
    return s;
}

inline Bases bases_in(const Sheet& s) {
    Bases b{};
    for (int i = 0; i < kRows; ++i) b[at(i)] = static_cast<int>(int_part(*to_number(s.rows[at(i)].base)));
    return b;
}

inline double value(const Sheet& s, const Goal& g) {
    switch (g.measure) {
        case Measure::row: return *to_number(s.rows[at(g.row)].mods);
        case Measure::weapon: return *to_number(s.wv.substr(s.wv.find(':') + 1));
        case Measure::armor: return *to_number(s.arm.substr(s.arm.find(':') + 1));
        case Measure::speed: return *to_number(s.spd.substr(s.spd.find(':') + 1));
    }
    return 0;
}

// What the engine shows of each build of the space, worked out once.
class Shown {
public:
    Shown(const Sheet& from, Goal goal) : from_(from), goal_(goal) {}
    struct Figures {
        double xp;
        double kept;
    };
    const Figures& of(const Bases& b) {
        auto it = seen_.find(b);
        if (it == seen_.end()) {
            const Sheet s = typed(from_, b);
            it = seen_.emplace(b, Figures{s.xp, value(s, goal_)}).first;
        }
        return it->second;
    }

private:
    const Sheet& from_;
    Goal goal_;
    std::map<Bases, Figures> seen_;
};

// The most any build between lo and hi shows within `xp`: every build tried.
inline double exhaustive_envelope(Shown& shown, const Bases& lo, const Bases& hi, double xp) {
    double best = -1e300;
    Bases b = lo;
    for (;;) {
        const Shown::Figures& f = shown.of(b);
        if (f.xp <= xp) best = std::max(best, f.kept);
        int i = 0;
        while (i < kRows && b[at(i)] == hi[at(i)]) b[at(i)] = lo[at(i)], ++i;
        if (i == kRows) return best;
        ++b[at(i)];
    }
}

// Whether some order of single raises from lo to hi stands, at each
// milestone's experience, at a build showing the envelope there: every order
// tried, those already below it at a milestone passed given up.
inline bool one_order_reaches_all(Shown& shown, const Bases& at_now, const Bases& hi, const std::vector<double>& xp,
                                  const std::vector<double>& envelope, std::size_t next) {
    const Shown::Figures& here = shown.of(at_now);
    bool last = true;
    for (int i = 0; i < kRows; ++i) {
        if (at_now[at(i)] == hi[at(i)]) continue;
        last = false;
        Bases up = at_now;
        ++up[at(i)];
        const double next_xp = shown.of(up).xp;
        std::size_t k = next;
        bool ok = true;
        // The milestones this raise passes are settled at `here`.
        while (k < xp.size() && xp[k] < next_xp) ok = ok && (xp[k] < here.xp || here.kept == envelope[k]), ++k;
        if (ok && one_order_reaches_all(shown, up, hi, xp, envelope, k)) return true;
    }
    return last;
}

// The route raise by raise through the engine: the build it stands at within
// each milestone's experience, checked against what the route reports.
inline void check_against_engine(const Sheet& from, const Sheet& goal, const Route& r) {
    Bases b = bases_in(from);
    Sheet now = typed(from, b);
    EXPECT_EQ(r.xp_from, now.xp);
    for (std::size_t g = 0; g < r.keep.size(); ++g) EXPECT_EQ(r.kept_from[g], value(now, r.keep[g]));
    std::vector<double> kept_at(r.milestones.size(), value(now, r.keep.front()));
    for (std::size_t k = 0; k < r.steps.size(); ++k) {
        const Step& s = r.steps[k];
        SCOPED_TRACE("step " + std::to_string(k + 1));
        ASSERT_EQ(s.from, b[at(s.row)]);
        ASSERT_GT(s.to, s.from);
        for (int level = s.from + 1; level <= s.to; ++level) {
            b[at(s.row)] = level;
            const Sheet next = typed(from, b);
            for (std::size_t m = 0; m < r.milestones.size(); ++m) {
                if (next.xp <= r.milestones[m].xp) kept_at[m] = value(next, r.keep.front());
                // A step never straddles a milestone: the build a milestone
                // stands at ends a step (or is FROM).
                if (level > s.from + 1 && now.xp <= r.milestones[m].xp && r.milestones[m].xp < next.xp)
                    ADD_FAILURE() << "step " << k + 1 << " straddles level " << r.milestones[m].level;
            }
            ASSERT_GE(next.xp, now.xp);
            now = next;
        }
        EXPECT_EQ(s.xp_after, now.xp);
        EXPECT_EQ(s.level_after, now.level);
        ASSERT_EQ(s.kept.size(), r.keep.size());
        for (std::size_t g = 0; g < r.keep.size(); ++g) EXPECT_EQ(s.kept[g], value(now, r.keep[g]));
        EXPECT_EQ(s.xp, s.xp_after - (k == 0 ? r.xp_from : r.steps[k - 1].xp_after));
    }
    EXPECT_EQ(b, bases_in(goal));
    for (std::size_t m = 0; m < r.milestones.size(); ++m) {
        EXPECT_EQ(r.milestones[m].kept, kept_at[m]) << "milestone " << r.milestones[m].level;
        // "After step": the last step that ends within the milestone.
        int last = -1;
        while (last + 1 < static_cast<int>(r.steps.size()) && r.steps[at(last + 1)].xp_after <= r.milestones[m].xp)
            ++last;
        EXPECT_EQ(r.milestones[m].step, last) << "milestone " << r.milestones[m].level;
        EXPECT_EQ(r.milestones[m].gap, std::max(0.0, r.milestones[m].envelope - r.milestones[m].kept));
    }
}

struct Case {
    const char* name;
    ClassId id;
    std::vector<std::pair<const char*, int>> from;   // bases typed into a fresh sheet
    std::vector<std::pair<const char*, int>> raise;  // levels GOAL lies above FROM
    std::vector<const char*> keep;
    int every = 1;
};

struct Pair {
    Sheet from;
    Sheet goal;
};

inline Pair pair_of(const Case& c) {
    Sheet fresh = new_sheet(c.id);
    Bases b = bases_in(fresh);
    for (const auto& [row, base] : c.from) b[at(row_named(row))] = base;
    Pair p{typed(fresh, b), fresh};
    for (const auto& [row, up] : c.raise) b[at(row_named(row))] += up;
    p.goal = typed(fresh, b);
    return p;
}

inline Options options_of(const Case& c) {
    Options o;
    for (const char* k : c.keep) o.keep.push_back(*plan::goal_from_name(k));
    o.every = c.every;
    return o;
}

// A random build of any class and ticks, and a GOAL a few levels above it in a
// few rows (or many, past the size where every build is weighed).
inline Pair random_pair() {
    const auto id = *rc::gen::element(ClassId::warr, ClassId::mage, ClassId::seyan);
    Sheet s = new_sheet(id);
    s.hc = *rc::gen::inRange<std::int16_t>(0, 2);
    for (int i = 0; i <= 2; ++i) s.cap[at(i)] = row_cap(id, i, s.hc);
    s.athl = *rc::gen::element(0.0, 6.0, 9.0);
    for (int i = 0; i < kRows; ++i)
        if (*rc::gen::inRange(0, 4) == 0) s.rows[at(i)].gear = std::to_string(*rc::gen::inRange(0, 20));
    calculate_Click(s);
    Bases b = bases_in(s);
    for (int i = 0; i < kRows; ++i)
        if (!is_hidden_row(id, i) && s.cap[at(i)] > b[at(i)] + 40 && *rc::gen::inRange(0, 3) == 0)
            b[at(i)] += *rc::gen::inRange(0, 30);
    Pair p{typed(s, b), s};
    const int rows = *rc::gen::inRange(1, 7);
    for (int k = 0; k < rows; ++k) {
        const int i = *rc::gen::inRange(0, kRows - 1);
        if (is_hidden_row(id, i)) continue;
        b[at(i)] = std::min<int>(s.cap[at(i)], b[at(i)] + *rc::gen::inRange(0, 12));
    }
    p.goal = typed(s, b);
    return p;
}

const std::vector<Goal> kKeep = {{Measure::weapon, -1}, {Measure::armor, -1}, {Measure::speed, -1},
                                 {Measure::row, 9},     {Measure::row, 26},   {Measure::row, 5}};

}  // namespace quorvel::route::testing
