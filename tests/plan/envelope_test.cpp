// The envelope answers many budgets from what it proved for others: each
// answer must be the one solve() gives that budget alone, whatever the order
// the budgets are asked in and whatever a time limit cut before.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plan/plan.h"
#include "recalc/recalc.h"

namespace quorvel::plan {
namespace {

struct Case {
    const char* name;
    Sheet source;
    Goal goal;
    std::vector<double> levels;
};

Sheet geared(ClassId id) {
    Sheet s = new_sheet(id);
    s.rows[3].gear = "6";   // Agility
    s.rows[4].gear = "4";   // Strength
    s.rows[10].gear = "9";  // a weapon skill
    s.hc = 1;
    s.rows[0].base = "20";
    calculate_Click(s);
    return s;
}

Answer alone(const Sheet& source, const Goal& goal, double budget) {
    Question q;
    q.maximize = goal;
    q.budget = budget;
    return solve(source, free_bounds(source, false), q);
}

void expect_same(const Answer& got, const Answer& want, double level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    EXPECT_EQ(got.outcome, want.outcome);
    EXPECT_EQ(got.bases, want.bases);
    EXPECT_EQ(got.xp, want.xp);
    EXPECT_EQ(got.value, want.value);
    EXPECT_EQ(got.value_bound, want.value_bound);
    EXPECT_EQ(got.sheet.has_value(), want.sheet.has_value());
}

std::vector<Case> cases() {
    const std::vector<double> early{1, 2, 3, 5, 8, 12, 13, 20, 30, 31, 45};
    return {
        {"warrior weapon", new_sheet(ClassId::warr), Goal{Measure::weapon, -1}, early},
        {"mage armor", new_sheet(ClassId::mage), Goal{Measure::armor, -1}, early},
        {"seyan speed", new_sheet(ClassId::seyan), Goal{Measure::speed, -1}, early},
        {"seyan weapon", new_sheet(ClassId::seyan), Goal{Measure::weapon, -1}, {2, 4, 6, 9, 14, 22, 35}},
        {"warrior sword from a geared hardcore build",
         geared(ClassId::warr),
         Goal{Measure::row, 10},
         {25, 26, 30, 40, 41, 60}},
        {"mage weapon from a geared hardcore build",
         geared(ClassId::mage),
         Goal{Measure::weapon, -1},
         {20, 25, 30, 38}},
    };
}

TEST(PlanEnvelope, EveryBudgetAnsweredAsAlone) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Bounds bounds = free_bounds(c.source, false);
        std::vector<double> budgets;
        for (const double level : c.levels) budgets.push_back(budget_for_level(level));
        const double most = *std::max_element(budgets.begin(), budgets.end());
        std::vector<Answer> want;
        for (const double b : budgets) want.push_back(alone(c.source, c.goal, b));

        Envelope rising(c.source, bounds, c.goal, most);
        for (std::size_t i = 0; i < budgets.size(); ++i) expect_same(rising.at(budgets[i], 30), want[i], c.levels[i]);

        // Falling and scattered, a budget twice, budgets above the most it
        // was told of: the cache holds no order, and a value proven beyond a
        // smaller budget is searched again.
        Envelope scattered(c.source, bounds, c.goal, budgets.front());
        std::vector<std::size_t> order(budgets.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = (i * 5 + 3) % order.size();
        order.push_back(order.front());
        for (const std::size_t i : order) expect_same(scattered.at(budgets[i], 30), want[i], c.levels[i]);
    }
}

// A space within the whole, told the whole space's most: the same answer as
// without, whether it reaches that most or falls short of it.
TEST(PlanEnvelope, SmallerSpaceToldTheMost) {
    const Sheet source = new_sheet(ClassId::warr);
    const Goal weapon{Measure::weapon, -1};
    const Bounds whole = free_bounds(source, false);
    for (const double level : {12.0, 30.0}) {
        const double budget = budget_for_level(level);
        const Answer most = alone(source, weapon, budget);
        ASSERT_EQ(most.outcome, Outcome::optimal);
        for (const int top : {8, 20, 60}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", bases up to " << top);
            Bounds part = whole;
            for (int i = 0; i < kRows; ++i)
                part.hi[static_cast<std::size_t>(i)] =
                    std::min(part.hi[static_cast<std::size_t>(i)], std::max(part.lo[static_cast<std::size_t>(i)], top));
            Question q;
            q.maximize = weapon;
            q.budget = budget;
            const Answer plain = solve(source, part, q);
            q.most = most.value;
            expect_same(solve(source, part, q), plain, level);
        }
    }
}

// A budget below the source's own experience is over it, as solve() says.
TEST(PlanEnvelope, BudgetBelowTheSource) {
    const Sheet source = geared(ClassId::warr);
    Envelope e(source, free_bounds(source, false), Goal{Measure::weapon, -1}, 1e9);
    const Answer a = e.at(source.xp - 1, 30);
    EXPECT_EQ(a.outcome, Outcome::over_budget);
    EXPECT_EQ(a.least_xp, source.xp);
    EXPECT_EQ(a.outcome, alone(source, Goal{Measure::weapon, -1}, source.xp - 1).outcome);
}

// No time: nothing claimed that is not proven, and what the cut searches
// left behind does not spoil the answers once time is given.
TEST(PlanEnvelope, CutSearchesLeaveNoWrongAnswer) {
    const Sheet source = new_sheet(ClassId::seyan);
    const Goal weapon{Measure::weapon, -1};
    const double budget = budget_for_level(30);
    Envelope e(source, free_bounds(source, false), weapon, budget);
    const Answer rushed = e.at(budget, 0);
    EXPECT_NE(rushed.outcome, Outcome::optimal);
    if (rushed.sheet) {
        EXPECT_LE(rushed.xp, budget);
        EXPECT_LE(rushed.value, rushed.value_bound);
    }
    const Answer want = alone(source, weapon, budget);
    ASSERT_EQ(want.outcome, Outcome::optimal);
    EXPECT_LE(rushed.value, want.value);
    expect_same(e.at(budget, 30), want, 30);
}

}  // namespace
}  // namespace quorvel::plan
