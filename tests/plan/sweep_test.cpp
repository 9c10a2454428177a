// Every value a goal shows over a space of two or three rows, each planned as a
// target and as the most within a budget of exactly its cheapest build's cost,
// against the brute force. Where the tens of a base step up and where two rows
// of one cost trade points, builds of equal experience meet: that is where a
// shortcut of the search (a candidate left out, a cut at equal cost, a tie
// broken the wrong way) gives another build.

#include <gtest/gtest.h>

#include "derived/build.h"
#include "oracle.h"
#include "plan/plan.h"

namespace quorvel::plan {
namespace {

using test::Build;
using test::make;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

struct Free {
    int row, hi;  // from the source's base up to hi
};

struct Sweep {
    const char* name;
    Build source;
    std::vector<Free> free;
    Goal goal;
};

const Goal kWeapon{Measure::weapon, -1}, kArmor{Measure::armor, -1};

const std::vector<Sweep>& sweeps() {
    static const std::vector<Sweep> all = {
        // Two-Handed beats Dagger from base 2; its first tens step, 10, is
        // the cheapest way to most weapon values below 40.
        {"warrior weapon over Two-Handed's tens", Build{ClassId::warr, {}}, {{10, 44}, {19, 36}}, kWeapon},
        // Armor Skill and Body Control cost the same per level and give a
        // quarter point each within a tens step: many equal builds.
        {"warrior armor, Armor Skill against Body Control", Build{ClassId::warr, {}}, {{13, 44}, {19, 44}}, kArmor},
        {"seyan weapon, Sword and Body Control with stats",
         Build{ClassId::seyan, {{5, "30"}, {6, "30"}}},
         {{9, 34}, {19, 30}, {5, 33}},
         kWeapon},
        {"seyan armor with Agility", Build{ClassId::seyan, {{5, "20"}}}, {{13, 26}, {19, 26}, {5, 24}}, kArmor},
        // Wisdom's gear makes up for Intuition's double share of the bless:
        // one point of either gives the same bless bonus for the same cost.
        {"mage agility from the bless, Wisdom against Intuition",
         Build{ClassId::mage,
               {{3, "11", "15"}, {4, "12", "4"}, {5, "47"}, {6, "12", "4"}, {21, "9", "15"}, {22, "114"}},
               "0",
               6},
         {{3, 16}, {4, 16}, {5, 58}},
         Goal{Measure::row, 5}},
        {"seyan sword from the bless and three stats",
         Build{ClassId::seyan, {}},
         {{21, 5}, {4, 14}, {5, 14}, {6, 14}, {9, 25}},
         Goal{Measure::row, 9}},
    };
    return all;
}

struct Swept {
    Sheet source;
    Bounds bounds;
    std::vector<oracle::Step> steps;
};

Swept swept(const Sweep& w) {
    Swept out{make(w.source), {}, {}};
    out.bounds = free_bounds(out.source, false);
    out.bounds.hi = out.bounds.lo;
    for (const Free& f : w.free) out.bounds.hi[at(f.row)] = f.hi;
    out.steps = oracle::sweep(out.source, out.bounds, w.goal);
    return out;
}

TEST(PlanSweep, EveryValueOfTheSpaceAsATarget) {
    for (const Sweep& w : sweeps()) {
        SCOPED_TRACE(w.name);
        const auto [source, bounds, steps] = swept(w);
        ASSERT_GT(steps.size(), 10u) << "a weak sweep";
        for (const oracle::Step& st : steps) {
            SCOPED_TRACE("at least " + std::to_string(st.value));
            Question q;
            q.reach = {{w.goal, st.value}};
            const Answer a = solve(source, bounds, q);
            ASSERT_EQ(a.outcome, Outcome::optimal);
            EXPECT_EQ(a.xp, st.xp);
            EXPECT_EQ(oracle::describe(a.bases, bounds), oracle::describe(st.bases, bounds));
        }
    }
}

// The most within exactly what a build costs: that build, or one of more value
// for the same experience, spends all of the budget.
TEST(PlanSweep, EveryBuildsCostAsABudget) {
    for (const Sweep& w : sweeps()) {
        SCOPED_TRACE(w.name);
        const auto [source, bounds, steps] = swept(w);
        for (const oracle::Step& st : steps) {
            // The steps' costs rise with their values: the best within this
            // budget is the last step that costs no more.
            const oracle::Step* best = &st;
            for (const oracle::Step& other : steps)
                if (other.xp <= st.xp) best = &other;
            SCOPED_TRACE("a budget of " + std::to_string(st.xp));
            Question q;
            q.maximize = w.goal;
            q.budget = st.xp;
            const Answer a = solve(source, bounds, q);
            ASSERT_EQ(a.outcome, Outcome::optimal);
            EXPECT_EQ(a.value, best->value);
            EXPECT_EQ(a.xp, best->xp);
            EXPECT_EQ(oracle::describe(a.bases, bounds), oracle::describe(best->bases, bounds));
        }
    }
}

}  // namespace
}  // namespace quorvel::plan
