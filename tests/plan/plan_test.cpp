#include <gtest/gtest.h>

#include "derived/build.h"
#include "plan.h"
#include "search.h"

namespace quorvel::plan {
namespace {

using test::Build;
using test::make;

struct Free {
    int row, lo, hi;
};

// The source with every row held at its base except the listed ones.
Bounds reduced(const Sheet& source, const std::vector<Free>& free) {
    Bounds b = free_bounds(source, false);
    b.hi = b.lo;
    for (const Free& f : free) {
        b.lo[static_cast<std::size_t>(f.row)] = f.lo;
        b.hi[static_cast<std::size_t>(f.row)] = f.hi;
    }
    return b;
}

Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

std::string bases_text(const Bases& b, const Bounds& bounds) {
    std::string out;
    for (int i = 0; i < kRows; ++i)
        if (bounds.lo[static_cast<std::size_t>(i)] != bounds.hi[static_cast<std::size_t>(i)])
            out += std::to_string(i) + ":" + std::to_string(b[static_cast<std::size_t>(i)]) + " ";
    return out;
}

struct Case {
    const char* name;
    Build source;
    std::vector<Free> free;
    std::vector<Target> reach;
    std::optional<Goal> maximize = std::nullopt;
    double budget = -1;
};

Build warrior_stats(std::vector<test::Typed> more = {}) {
    Build b{ClassId::warr, {{4, "30"}, {5, "40"}, {6, "40"}}};
    b.rows.insert(b.rows.end(), more.begin(), more.end());
    return b;
}

// Small spaces, every build of which the engine recalculates; the planner must
// find the same least experience and, of equal ones, the same build.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"warrior sword from two stats",
         Build{ClassId::warr, {}},
         {{5, 10, 22}, {6, 10, 22}, {9, 1, 30}},
         {reach("Sword", 40)}},
        {"warrior stat target and a skill on it",
         Build{ClassId::warr, {}},
         {{4, 10, 20}, {5, 10, 20}, {14, 1, 25}},
         {reach("Agility", 14), reach("Attack", 28)}},
        {"warrior weapon: dagger, sword or body control",
         warrior_stats(),
         {{7, 1, 30}, {9, 1, 30}, {19, 1, 25}},
         {reach("weapon", 50)}},
        {"warrior weapon with the sword's gear",
         warrior_stats({{9, "1", "12"}}),
         {{7, 1, 30}, {9, 1, 45}, {19, 1, 20}},
         {reach("weapon", 52)}},
        {"warrior armor: armor skill against body control",
         warrior_stats(),
         {{5, 40, 48}, {13, 1, 45}, {19, 1, 45}},
         {reach("armor", 40)}},
        {"warrior armor and weapon share body control",
         warrior_stats(),
         {{9, 1, 30}, {13, 1, 30}, {19, 1, 25}},
         {reach("armor", 30), reach("weapon", 45)}},
        {"warrior speed from agility, strength and speed skill",
         Build{ClassId::warr, {}, "0", 6},
         {{5, 10, 30}, {6, 10, 30}, {20, 1, 40}},
         {reach("speed", 45)}},
        {"warrior hand to hand past 120 is the weapon row",
         Build{ClassId::warr, {{5, "60"}, {6, "70"}, {8, "125"}, {19, "60"}}},
         {{8, 125, 140}, {9, 100, 140}, {19, 60, 75}},
         {reach("weapon", 110)}},
        {"warrior hand to hand below 120, body control above 180",
         Build{ClassId::warr, {{4, "60"}, {5, "90"}, {6, "90"}, {8, "60"}, {19, "140"}}},
         {{8, 60, 70}, {19, 140, 160}, {7, 1, 20}},
         {reach("weapon", 135)}},
        {"warrior hardcore surcharge above the class limit",
         Build{ClassId::warr, {{4, "100"}, {5, "100"}, {6, "100"}, {9, "110"}}},
         {{9, 110, 126}, {6, 100, 104}},
         {reach("Sword", 174)}},
        {"warrior pools and gear",
         Build{ClassId::warr, {{0, "10", "20"}}},
         {{0, 10, 60}, {1, 10, 40}},
         {reach("Hitpoints", 50), reach("Endurance", 25)}},
        {"mage armor from the spells, a tie between equal spells",
         Build{ClassId::mage, {{3, "30"}, {4, "30"}}},
         {{22, 1, 20}, {23, 1, 20}, {24, 1, 20}},
         {reach("armor", 8)}},
        {"mage armor with intuition",
         Build{ClassId::mage, {}},
         {{4, 10, 22}, {25, 1, 25}, {26, 1, 25}},
         {reach("armor", 7.7), reach("Lightning", 20)}},
        {"mage speed and bless",
         Build{ClassId::mage, {{5, "20"}, {6, "20"}}},
         {{5, 20, 35}, {6, 20, 35}, {21, 1, 30}},
         {reach("speed", 20)}},
        {"mage weapon: staff against hand to hand",
         Build{ClassId::mage, {{5, "30"}, {6, "30"}}},
         {{7, 1, 30}, {8, 1, 30}, {11, 1, 30}},
         {reach("weapon", 30)}},
        {"mage maxing bless",
         Build{ClassId::mage, {{4, "40"}}, "0", 0, true},
         {{4, 40, 60}, {21, 1, 30}, {22, 1, 30}},
         {reach("Heal", 50), reach("armor", 7)}},
        {"seyan bless feeds the stats",
         Build{ClassId::seyan, {{5, "30"}, {6, "30"}}},
         {{21, 1, 40}, {4, 10, 30}, {9, 1, 30}},
         {reach("Sword", 45)}},
        {"seyan speed, bless and agility",
         Build{ClassId::seyan, {{3, "20"}, {4, "20"}}},
         {{21, 1, 30}, {5, 10, 30}, {20, 1, 30}},
         {reach("speed", 30)}},
        {"seyan weapon and armor",
         Build{ClassId::seyan, {{4, "40"}, {5, "40"}, {6, "40"}}},
         {{10, 1, 30}, {13, 1, 25}, {19, 1, 25}},
         {reach("weapon", 50), reach("armor", 30)}},
        {"seyan maximize weapon within a budget",
         Build{ClassId::seyan, {{4, "40"}, {5, "40"}, {6, "40"}}},
         {{9, 1, 30}, {10, 1, 30}, {19, 1, 30}},
         {},
         Goal{Measure::weapon, -1},
         900000},
        {"warrior maximize armor with a target",
         warrior_stats(),
         {{13, 1, 30}, {19, 1, 30}, {20, 1, 25}},
         {reach("speed", 30)},
         Goal{Measure::armor, -1},
         300000},
        {"mage maximize sword-free armor",
         Build{ClassId::mage, {{3, "30"}, {4, "30"}}},
         {{22, 1, 25}, {23, 1, 25}, {4, 30, 40}},
         {},
         Goal{Measure::armor, -1},
         200000},
        {"warrior maximize a skill",
         Build{ClassId::warr, {}},
         {{5, 10, 30}, {6, 10, 30}, {10, 1, 30}},
         {},
         Goal{Measure::row, 10},
         150000},
        {"warrior maximize weapon, hand to hand past 120",
         Build{ClassId::warr, {{5, "60"}, {6, "70"}, {8, "118"}, {19, "60"}}},
         {{8, 118, 135}, {9, 90, 125}, {19, 60, 70}},
         {},
         Goal{Measure::weapon, -1},
         1e12},
    };
    return all;
}

TEST(Plan, AgreesWithEveryBuildThroughTheEngine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Sheet source = make(c.source);
        const Bounds bounds = reduced(source, c.free);
        Question q;
        q.reach = c.reach;
        q.maximize = c.maximize;
        q.budget = c.budget;
        const Exhaustive ref = exhaustive_search(source, bounds, q);
        ASSERT_TRUE(ref.found) << "the case has no answer";
        const Answer a = solve(source, bounds, q);
        ASSERT_EQ(a.outcome, Outcome::optimal);
        EXPECT_EQ(a.xp, ref.xp);
        EXPECT_EQ(a.sheet->xp, ref.xp);
        EXPECT_EQ(bases_text(a.bases, bounds), bases_text(ref.bases, bounds));
        if (c.maximize) {
            EXPECT_EQ(a.value, ref.value);
        }
    }
}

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

TEST(Plan, OutOfTimeGivesTheBestFoundAndABound) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    Question q;
    q.reach = {reach("Sword", 120), reach("weapon", 100), reach("armor", 60), reach("speed", 80)};
    q.time_limit = 0;
    const Answer a = solve(seyan, free_bounds(seyan, false), q);
    ASSERT_TRUE(a.outcome == Outcome::not_proven || a.outcome == Outcome::no_build);
    if (a.outcome == Outcome::not_proven) {
        EXPECT_LE(a.lower_bound, a.xp);
        for (const Target& t : q.reach) EXPECT_GE(goal_value(*a.sheet, t.goal), t.value);
    } else {
        EXPECT_FALSE(a.sheet);
    }
}

// Cancelled from another thread, the search stops as at its time limit: with
// the best build found so far and a bound below it. The progress report runs
// on the searching thread, so setting the flag there is as good as any thread.
TEST(Plan, CancelledGivesTheBestFoundAndABound) {
    const Sheet seyan = new_sheet(ClassId::seyan);
    Question q;
    q.reach = {reach("weapon", 300), reach("armor", 200), reach("speed", 150)};
    q.time_limit = 600;
    std::atomic<bool> cancelled{false};
    q.cancelled = &cancelled;
    q.progress = [&](const Progress& p) {
        if (p.best >= 0) cancelled = true;
    };
    const Answer a = solve(seyan, free_bounds(seyan, false), q);
    ASSERT_TRUE(cancelled);
    ASSERT_EQ(a.outcome, Outcome::not_proven);
    EXPECT_LT(a.lower_bound, a.xp);
    for (const Target& t : q.reach) EXPECT_GE(goal_value(*a.sheet, t.goal), t.value);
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
        const Exhaustive ref = exhaustive_search(source, bounds, q);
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
