#include <gtest/gtest.h>

#include "derived/build.h"
#include "oracle.h"
#include "plan/plan.h"
#include "plan/search.h"
#include "recalc/recalc.h"

namespace quorvel::plan {
namespace {

using test::Build;
using test::make;

using oracle::Free;
Bounds reduced(const Sheet& source, const std::vector<Free>& free) { return oracle::held_except(source, free); }

Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

TEST(Plan, HandWorkedAnswers) {
    const Sheet warr = new_sheet(ClassId::warr);
    Question dagger;
    dagger.reach = {reach("dagger", 8)};  // 1 + Int(30 / 5) = 7 at base 1, 8 at base 2
    Answer a = solve(warr, free_bounds(warr, false), dagger);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.xp, 21);
    EXPECT_EQ(a.sheet->rows[7].base, "2");
    EXPECT_EQ(a.sheet->rows[7].mods, "8");

    Question hitpoints;
    hitpoints.reach = {reach("HITPOINTS", 20)};  // levels 11..20 at factor 3: 64 + 102 + ... + 1012
    a = solve(warr, free_bounds(warr, false), hitpoints);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.xp, 4248);
    EXPECT_EQ(a.sheet->rows[0].base, "20");

    Question met;
    met.reach = {reach("weapon", 12), reach("armor", 16)};  // a fresh Warrior shows both
    a = solve(warr, free_bounds(warr, false), met);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.xp, 0);
}

// Weapon 150 needs Two-Handed at its last tens step, a base of 110 (110 + 17
// + a quarter of Body Control 92); a search that stops the tens at 100 still
// finds a build, dearer, through much more Body Control.
TEST(Plan, WeaponAtTheLastTensStep) {
    const Sheet warr = new_sheet(ClassId::warr);
    Question q;
    q.reach = {reach("weapon", 150)};
    const Answer a = solve(warr, free_bounds(warr, false), q);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.xp, 5222742);
    EXPECT_EQ(a.sheet->rows[10].base, "110");
    EXPECT_EQ(a.sheet->wv, "Weapon: 150");
}

// An own Bless value that comes out at exactly Maxing Bless's, the box
// unticked, still rises with the rows that feed it: a plan that held it at
// the maxed value paid for a dearer Bless build and called it optimal.
TEST(Plan, AnOwnBlessAtTheMaxedValueStillRises) {
    Sheet seyan = new_sheet(ClassId::seyan);
    seyan.rows[3].base = seyan.rows[4].base = "480";  // Wisdom, Intuition
    seyan.rows[21].base = "462";
    seyan.rows[21].gear = "250";
    calculate_Click(seyan);
    ASSERT_EQ(seyan.bless, 1000);
    ASSERT_EQ(seyan.maxbless, 0);
    const Bounds bounds = reduced(seyan, {{3, 480, 490}, {4, 480, 490}, {21, 462, 470}});
    for (const double bless : {1152.0, 1156.0, 1160.0}) {
        SCOPED_TRACE(bless);
        Question q;
        q.reach = {reach("Bless", bless)};
        const Answer a = solve(seyan, bounds, q);
        const oracle::Oracle o = oracle::brute_force(seyan, bounds, q.reach);
        ASSERT_TRUE(o.found);
        ASSERT_EQ(a.outcome, Outcome::optimal);
        EXPECT_EQ(a.xp, o.xp);
        EXPECT_EQ(a.bases, o.bases);
    }
}

TEST(Plan, UnreachableTargetsSayHowFarTheyGo) {
    const Sheet warr = new_sheet(ClassId::warr);
    Question q;
    q.reach = {reach("Sword", 900), reach("Dagger", 20)};
    const Answer a = solve(warr, free_bounds(warr, false), q);
    ASSERT_EQ(a.outcome, Outcome::unreachable);
    ASSERT_EQ(a.unreachable.size(), 1u);
    EXPECT_EQ(a.unreachable[0].most, 800);  // 500 + Int(1500 / 5)
    EXPECT_FALSE(a.sheet);

    // A Mage's Hand to Hand held at 200 shows 206 and is the weapon row; a
    // Staff beats it from base 201 (same stats), worth 110 + 12.
    const Sheet mage = make(Build{ClassId::mage, {{8, "200"}}});
    Question q2;
    q2.reach = {reach("weapon", 123)};
    const Answer none = solve(mage, free_bounds(mage, false), q2);
    ASSERT_EQ(none.outcome, Outcome::unreachable);
    EXPECT_EQ(none.unreachable[0].most, 122);
    q2.reach = {reach("weapon", 122)};
    const Answer staff = solve(mage, free_bounds(mage, false), q2);
    ASSERT_EQ(staff.outcome, Outcome::optimal);
    EXPECT_EQ(staff.sheet->rows[11].base, "201");
}

TEST(Plan, TargetsThatExcludeEachOther) {
    // Sword 50 shows 56 and gives 50 + 14 + Int(7 / 4) = 65; a Dagger of 57 or
    // more (base 51) takes the weapon row from it and gives at most 50 + 12.
    const Sheet s = make(Build{ClassId::warr, {{9, "50"}}});
    Question q;
    q.reach = {reach("Dagger", 57), reach("weapon", 65)};
    const Answer a = solve(s, reduced(s, {{7, 1, 59}}), q);
    EXPECT_EQ(a.outcome, Outcome::together);
    EXPECT_FALSE(a.sheet);
    q.reach = {reach("Dagger", 57), reach("weapon", 62)};
    const Answer b = solve(s, reduced(s, {{7, 1, 59}}), q);
    ASSERT_EQ(b.outcome, Outcome::optimal);
    EXPECT_EQ(b.sheet->rows[7].base, "51");
    EXPECT_EQ(b.sheet->wv, "Weapon: 62");
}

TEST(Plan, BudgetBelowTheSource) {
    const Sheet s = make(Build{ClassId::warr, {{0, "50"}, {7, "50"}}});  // 541,760 experience
    Question q;
    q.maximize = Goal{Measure::weapon, -1};
    q.budget = 541759;
    const Answer a = solve(s, free_bounds(s, false), q);
    EXPECT_EQ(a.outcome, Outcome::over_budget);
    EXPECT_EQ(a.least_xp, 541760);
    q.budget = 541760;
    const Answer same = solve(s, free_bounds(s, false), q);
    ASSERT_EQ(same.outcome, Outcome::optimal);
    EXPECT_EQ(same.xp, 541760);
}

TEST(Plan, FromStartLowersBases) {
    const Sheet s = make(Build{ClassId::warr, {{0, "50"}, {7, "50"}}});
    Question q;
    q.reach = {reach("Dagger", 8)};
    const Answer kept = solve(s, free_bounds(s, false), q);
    EXPECT_EQ(kept.xp, 541760);
    const Answer fresh = solve(s, free_bounds(s, true), q);
    EXPECT_EQ(fresh.xp, 21);
    EXPECT_EQ(fresh.sheet->rows[0].base, "10");
}

// Stopped at once, the build is the best found so far and the bound lies at
// or below the least experience that the same question, given its time, proves.
TEST(Plan, OutOfTimeGivesTheBestFoundAndABound) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    const Bounds bounds = free_bounds(seyan, false);
    Question q;
    q.reach = {reach("Sword", 120), reach("weapon", 100), reach("armor", 60), reach("speed", 80)};
    const Answer optimum = solve(seyan, bounds, q);
    ASSERT_EQ(optimum.outcome, Outcome::optimal);
    q.time_limit = 0;
    const Answer a = solve(seyan, bounds, q);
    ASSERT_EQ(a.outcome, Outcome::not_proven);
    EXPECT_LE(a.lower_bound, optimum.xp);
    EXPECT_GE(a.xp, optimum.xp);
    EXPECT_GT(a.lower_bound, 0);
    for (const Target& t : q.reach) EXPECT_GE(goal_value(*a.sheet, t.goal), t.value);
    // The search runs the same way each time: stopped later, its bound is no
    // lower and its build no dearer.
    q.time_limit = 0.1;
    const Answer later = solve(seyan, bounds, q);
    ASSERT_TRUE(later.outcome == Outcome::not_proven || later.outcome == Outcome::optimal);
    EXPECT_GE(later.lower_bound, a.lower_bound);
    EXPECT_LE(later.lower_bound, optimum.xp);
    EXPECT_LE(later.xp, a.xp);
}

// Cancelled from another thread, the search stops as at its time limit: with
// the best build found so far and a bound below it. The progress report runs
// on the searching thread, so setting the flag there is as good as any thread.
TEST(Plan, CancelledGivesTheBestFoundAndABound) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    Question q;
    // Among the slowest questions known: weapon, armor, speed and skills of
    // Wisdom and Intuition, each far up.
    q.reach = {reach("weapon", 250), reach("armor", 280), reach("speed", 550), reach("Meditate", 555),
               reach("Perception", 600)};
    q.time_limit = 600;
    std::atomic<bool> cancelled{false};
    q.cancelled = &cancelled;
    // A few reports first: the bound they give never falls, nor passes the
    // best build found then.
    std::vector<Progress> seen;
    q.progress = [&](const Progress& p) {
        seen.push_back(p);
        if (p.best >= 0 && seen.size() >= 4) cancelled = true;
    };
    const Answer a = solve(seyan, free_bounds(seyan, false), q);
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(a.outcome, Outcome::not_proven);
    EXPECT_LT(a.lower_bound, a.xp);
    for (const Target& t : q.reach) EXPECT_GE(goal_value(*a.sheet, t.goal), t.value);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].best >= 0) {
            EXPECT_LE(seen[i].bound, seen[i].best);
        }
        EXPECT_LE(seen[i].bound, a.xp);
        if (i > 0) {
            EXPECT_GE(seen[i].bound, seen[i - 1].bound);
        }
    }
    EXPECT_GE(a.lower_bound, seen.back().bound);
}

// Out of time at once, the bound still counts what the stats must cost: in
// these spaces the rows a target reads are held where the bound of the whole
// space is exact (Speed Skill at 1, whose final value stops at 16; Two-Handed
// at 110, the best weapon row there is), so the bound is the least experience,
// here the engine's over every build.
TEST(Plan, OutOfTimeTheBoundCountsTheStats) {
    struct Row {
        const char* name;
        std::vector<Free> free;
        Build source;
        std::vector<Target> reach;
    };
    const std::vector<Row> rows = {
        {"speed from Agility and Strength",
         {{5, 10, 115}, {6, 10, 115}},
         Build{ClassId::warr, {}},
         {reach("speed", 70)}},
        {"weapon from Body Control and the stats",
         {{5, 30, 115}, {6, 30, 115}, {19, 50, 60}},
         Build{ClassId::warr, {{10, "110"}}},
         {reach("weapon", 150)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Sheet source = make(r.source);
        const Bounds bounds = reduced(source, r.free);
        Question q;
        q.reach = r.reach;
        const oracle::Oracle ref = oracle::brute_force(source, bounds, q.reach);
        ASSERT_TRUE(ref.found);
        q.time_limit = 0;
        const Answer a = solve(source, bounds, q);
        ASSERT_TRUE(a.outcome == Outcome::optimal || a.outcome == Outcome::not_proven);
        EXPECT_EQ(a.lower_bound, ref.xp);
        EXPECT_GE(a.xp, ref.xp);
    }
}

TEST(Plan, LevelBudgets) {
    // Captions: 999 shows 5.622, 1,000 shows 5.6234; 21 shows 2.1407.
    EXPECT_EQ(budget_for_level(5.622), 999);
    EXPECT_EQ(budget_for_level(2.1407), 21);
    EXPECT_EQ(budget_for_level(1), 1);  // 1 shows "1", 2 shows "1.1892"
    EXPECT_EQ(budget_for_level(0.5), -1);
}

TEST(Plan, TargetsAndNames) {
    struct Named {
        const char* text;
        std::optional<Goal> goal;
        double value;
    };
    const Named good[] = {
        {"Sword=120", Goal{Measure::row, 9}, 120},      {"two-handed>=50", Goal{Measure::row, 10}, 50},
        {"Hand to Hand=40", Goal{Measure::row, 8}, 40}, {"hand to hand = 40", Goal{Measure::row, 8}, 40},
        {"WEAPON=100", Goal{Measure::weapon, -1}, 100}, {"armor=60.25", Goal{Measure::armor, -1}, 60.25},
        {"speed=1e2", Goal{Measure::speed, -1}, 100},   {"Hitpoints=-3", Goal{Measure::row, 0}, -3},
    };
    for (const Named& n : good) {
        SCOPED_TRACE(n.text);
        const ParsedTarget p = parse_target(n.text);
        ASSERT_TRUE(p.target) << p.error;
        EXPECT_EQ(p.target->goal, *n.goal);
        EXPECT_EQ(p.target->value, n.value);
    }
    const std::pair<const char*, const char*> bad[] = {
        {"Sword", "'Sword' is not NAME=VALUE"},
        {"Profession=10", "'Profession' is not a row with a final value, nor weapon, armor or speed"},
        {"athlete=9", "'athlete' is not a row with a final value, nor weapon, armor or speed"},
        {"HandtoHand=10", "'HandtoHand' is not a row with a final value, nor weapon, armor or speed"},
        {"Sword=", "'' is not a value for Sword"},
        {"Sword=12a", "'12a' is not a value for Sword"},
        {"Sword=1e400", "'1e400' is not a value for Sword"},
    };
    for (const auto& [text, error] : bad) {
        SCOPED_TRACE(text);
        const ParsedTarget p = parse_target(text);
        EXPECT_FALSE(p.target);
        EXPECT_EQ(p.error, error);
    }
}

}  // namespace
}  // namespace quorvel::plan
