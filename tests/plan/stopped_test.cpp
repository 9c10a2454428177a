// What a search stopped before its proof still promises: the bound of a
// maximize is the most the space can give, to the grid step; the bound of
// the least experience is whole and rises with the time given; and the build
// a search out of time answers with is a local optimum of its enumerated rows.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "oracle.h"
#include "plan/plan.h"
#include "recalc/recalc.h"

namespace quorvel::plan {
namespace {

Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

const std::vector<Target>& seyan_four() {
    static const std::vector<Target> t = {reach("Sword", 120), reach("weapon", 100), reach("armor", 60),
                                          reach("speed", 80)};
    return t;
}

// Cancelled before it starts, the maximize stops in its first search, for the
// other targets: it knows nothing of the goal but the most the space gives,
// every row at its top (a budget that buys them all). That is also the
// optimum, which the same question proves when it is given its time.
TEST(PlanStopped, AMaximizeStoppedAtOnceBoundsItsValueByTheSpacesMost) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    const Bounds bounds = free_bounds(seyan, false);
    for (const Goal goal : {*goal_from_name("Dagger"), Goal{Measure::armor, -1}, Goal{Measure::speed, -1}}) {
        SCOPED_TRACE(goal_name(goal));
        const double most = oracle::value_of(oracle::show(seyan, bounds.hi), goal);
        Question q;
        q.reach = seyan_four();
        q.maximize = goal;
        q.budget = 1e12;
        const Answer optimum = solve(seyan, bounds, q);
        ASSERT_EQ(optimum.outcome, Outcome::optimal);
        ASSERT_EQ(optimum.value, most);

        const std::atomic<bool> cancelled{true};
        q.cancelled = &cancelled;
        const Answer a = solve(seyan, bounds, q);
        ASSERT_EQ(a.outcome, Outcome::not_proven);
        EXPECT_EQ(a.value_bound, most);
        EXPECT_LE(a.value, most);
        for (const Target& t : q.reach) EXPECT_GE(goal_value(*a.sheet, t.goal), t.value);
    }
}

// Experience is whole, so is the bound that a stopped search reports, though
// the spells' hulls it comes from give fractions. Each question stops at once
// with a build, the top brought down: a Mage's spell tables for it are made
// even past the limit.
TEST(PlanStopped, TheBoundOfAStoppedSearchIsWholeExperience) {
    const Sheet mage = new_sheet(ClassId::mage);
    for (const std::vector<Target>& reach_all : std::vector<std::vector<Target>>{
             {reach("armor", 300)}, {reach("armor", 200), reach("Heal", 150)}, {reach("armor", 549)}}) {
        SCOPED_TRACE(goal_name(reach_all.back().goal) + "=" + std::to_string(reach_all.back().value));
        Question q;
        q.reach = reach_all;
        q.time_limit = 0;
        const Answer a = solve(mage, free_bounds(mage, false), q);
        ASSERT_EQ(a.outcome, Outcome::not_proven);
        EXPECT_EQ(a.lower_bound, std::ceil(a.lower_bound));
        EXPECT_GT(a.lower_bound, 0);
        EXPECT_LT(a.lower_bound, a.xp);
    }
}

// A question the search needs seconds to settle (weapon, armor, speed and
// skills of Wisdom and Intuition on a Seyan'Du, whose own Bless feeds every stat): the bound it reports when
// stopped rises as it is given more, and never passes a build it found. It is
// stopped by its count of boxes rather than by the clock, so that a loaded
// machine gives the same verdict (the time limit stops it at the same check).
TEST(PlanStopped, TheBoundOfAStoppedSearchRisesWithItsWork) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    const Bounds bounds = free_bounds(seyan, false);
    Question q;
    q.reach = {reach("weapon", 250), reach("armor", 280), reach("speed", 550), reach("Meditate", 555),
               reach("Perception", 600)};
    double before = 0;
    double first = 0, first_gap = 0, gap = 0;
    for (const long long boxes : {1LL << 14, 1LL << 17, 1LL << 19}) {
        SCOPED_TRACE(boxes);
        q.box_limit = boxes;
        const Answer a = solve(seyan, bounds, q);
        ASSERT_EQ(a.outcome, Outcome::not_proven);
        EXPECT_GE(a.lower_bound, before);
        EXPECT_LE(a.lower_bound, a.xp);
        if (first == 0) {
            first = a.lower_bound;
            first_gap = a.xp - a.lower_bound;
        }
        before = a.lower_bound;
        gap = a.xp - a.lower_bound;
    }
    // Past the first boxes, searched in the order of their bounds: the gap
    // to the build at least halves.
    EXPECT_GT(before, first);
    EXPECT_LT(gap, first_gap / 2);
}

// Stopped at once, the answer is the first build polished: no move of
// one enumerated row (Bless, the stats) by a step the polish takes, nor of
// two against each other by one or two, gives a cheaper build. Each
// neighbour's cost is its own plan with those rows held, the others free.
TEST(PlanStopped, AStoppedSearchAnswersWithALocalOptimum) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    const Bounds bounds = free_bounds(seyan, false);
    Question q;
    q.reach = seyan_four();
    // Stopped by its count of boxes, the polish has no clock to run out of.
    q.box_limit = 0;
    const Answer a = solve(seyan, bounds, q);
    ASSERT_EQ(a.outcome, Outcome::not_proven);
    const std::vector<int> rows = {kBlessRow, 3, 4, 5, 6};
    const auto cost_with = [&](const Bases& held) {
        Bounds b = bounds;
        for (int r : rows) {
            const std::size_t i = static_cast<std::size_t>(r);
            if (held[i] < bounds.lo[i] || held[i] > bounds.hi[i]) return -1.0;
            b.lo[i] = b.hi[i] = held[i];
        }
        Question at;
        at.reach = q.reach;
        const Answer n = solve(seyan, b, at);
        return n.outcome == Outcome::optimal ? n.xp : -1.0;
    };
    EXPECT_EQ(cost_with(a.bases), a.xp);
    const auto not_cheaper = [&](const Bases& b, const std::string& move) {
        const double c = cost_with(b);
        EXPECT_TRUE(c < 0 || c >= a.xp) << move << " costs " << c << ", the answer " << a.xp;
    };
    for (int r : rows)
        for (int step : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64})
            for (int sign : {-1, 1}) {
                Bases b = a.bases;
                b[static_cast<std::size_t>(r)] += sign * step;
                not_cheaper(b, "row " + std::to_string(r) + " by " + std::to_string(sign * step));
            }
    for (int up : rows)
        for (int down : rows)
            for (int k : {1, 2})
                for (int m : {1, 2}) {
                    if (up == down) continue;
                    Bases b = a.bases;
                    b[static_cast<std::size_t>(up)] += k;
                    b[static_cast<std::size_t>(down)] -= m;
                    not_cheaper(b, "row " + std::to_string(up) + " +" + std::to_string(k) + ", row " +
                                       std::to_string(down) + " -" + std::to_string(m));
                }
}

}  // namespace
}  // namespace quorvel::plan
