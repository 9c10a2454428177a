// solve() against a brute force that shares none of the planner's code: every
// build of a small space is typed into a sheet, recalculated by the engine and
// read back from the sheet's captions, and the cheapest (or, for a budget, the
// best) is picked by the tie rule. For full spaces, where no brute force can
// go, the planned build's neighbours (one base lower, or one row traded against
// another) must not beat it.
//
// The suite runs the properties with a fixed seed (fixed_seed.cpp), so its
// verdict does not depend on chance; RC_PARAMS="seed=N" draws other cases.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "commands/commands.h"
#include "files/file_commands.h"
#include "oracle.h"
#include "plan/plan.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::plan {
namespace {

using oracle::brute_force;
using oracle::describe;
using oracle::earlier;
using oracle::meets;
using oracle::Oracle;
using oracle::show;
using oracle::Shown;
using oracle::value_of;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

long space_size(const Bounds& b) {
    long n = 1;
    for (int i = 0; i < kRows; ++i) n *= b.hi[at(i)] - b.lo[at(i)] + 1;
    return n;
}

std::string describe(const std::vector<Target>& reach) {
    std::ostringstream out;
    for (const Target& t : reach) out << goal_name(t.goal) << ">=" << t.value << " ";
    return out.str();
}

struct Source {
    ClassId id = ClassId::warr;
    std::int16_t hc = 0;
    std::int16_t maxbless = 0;
    double athl = 0;
    std::vector<std::array<int, 3>> rows;  // row, base, gear
    int gear35 = 0;
};

Sheet make_source(const Source& src) {
    Sheet s = new_sheet(src.id);
    set_hc_state(s, src.hc);
    for (const auto& [row, base, gear] : src.rows) {
        s.rows[at(row)].base = std::to_string(base);
        s.rows[at(row)].gear = std::to_string(gear);
    }
    s.rows[kProfession].gear = std::to_string(src.gear35);
    s.athl = src.athl;
    calculate_Click(s);
    set_maxbless_state(s, src.maxbless);
    return s;
}

Bases bases_of(const Sheet& s) {
    Bases b{};
    for (int i = 0; i < kRows; ++i) b[at(i)] = static_cast<int>(int_part(to_number(s.rows[at(i)].base).value()));
    return b;
}

Bounds held(const Sheet& s) {
    Bounds b;
    b.lo = b.hi = bases_of(s);
    return b;
}

// The rows of each class that feed a summary value or a spell, by theme.
struct Theme {
    const char* name;
    std::vector<int> rows;    // free rows are drawn from these
    std::vector<Goal> goals;  // targets are drawn from these
};

const Goal kWeapon{Measure::weapon, -1}, kArmor{Measure::armor, -1}, kSpeed{Measure::speed, -1};
Goal row_goal(int r) { return {Measure::row, r}; }

std::vector<Theme> themes(ClassId id) {
    if (id == ClassId::mage)
        return {{"spells", {4, 3, 21, 22, 23, 24, 25, 26, 27}, {kArmor, row_goal(22), row_goal(25), row_goal(4)}},
                {"bless", {21, 3, 4, 5, 6, 22}, {kSpeed, row_goal(22), row_goal(5), kArmor}},
                {"weapon", {5, 6, 7, 8, 11, 21}, {kWeapon, kSpeed, row_goal(8), row_goal(11)}},
                {"pools", {0, 2, 33, 3}, {row_goal(0), row_goal(2), row_goal(33)}}};
    std::vector<Theme> t = {{"weapon", {4, 5, 6, 7, 9, 10, 19}, {kWeapon, row_goal(9), row_goal(10), row_goal(7)}},
                            {"hand to hand", {5, 6, 8, 19, 10}, {kWeapon, row_goal(8), kArmor}},
                            {"armor", {5, 6, 13, 19, 4}, {kArmor, kWeapon, row_goal(13)}},
                            {"speed", {5, 6, 20, 4}, {kSpeed, row_goal(20), kWeapon}}};
    if (id == ClassId::seyan) t.push_back({"bless", {21, 3, 4, 5, 9, 19}, {kWeapon, kSpeed, row_goal(21), kArmor}});
    return t;
}

// Bases around which a theme's rows sit: low, middling, or where Hand to Hand
// passes 120 and Body Control 180, or a skill passes the class limit.
int around(int row, const char* theme, ClassId id) {
    const std::string t = theme;
    if (row >= 3 && row <= 6) return *rc::gen::element(10, 12, 24, 47, 80);
    if (t == "hand to hand" && row == 8) return *rc::gen::element(40, 117, 121, 128);
    if (t == "hand to hand" && row == 19) return *rc::gen::element(20, 110, 130, 178);
    if (row == 21) return *rc::gen::element(1, 6, 9, 30);
    const int limit = id == ClassId::seyan ? 100 : 115;
    return *rc::gen::element(1, 5, 8, 33, 58, 106, limit - 1, limit + 6, limit + 12);
}

constexpr long kMostBuilds = 1200;

struct Case {
    Sheet source;
    Bounds bounds;
    std::string theme;
};

Case random_case() {
    const ClassId id = *rc::gen::element(ClassId::warr, ClassId::mage, ClassId::seyan);
    const std::vector<Theme> all = themes(id);
    const Theme& theme = all[at(*rc::gen::inRange(0, static_cast<int>(all.size())))];
    Source src;
    src.id = id;
    src.hc = *rc::gen::inRange<std::int16_t>(0, 3);
    src.maxbless = *rc::gen::inRange<std::int16_t>(0, 3);
    src.athl = *rc::gen::element(0.0, 6.0, 9.0, 12.0, 30.0, 7.5, 0.1, 2.2, 3.3, 4.1);
    src.gear35 = *rc::gen::element(0, 0, 3, 12, -4, 60);
    const int free_count = *rc::gen::inRange(3, 6);
    std::vector<int> free;
    for (int k = 0; k < free_count; ++k) {
        const int r = theme.rows[at(*rc::gen::inRange(0, static_cast<int>(theme.rows.size())))];
        if (std::find(free.begin(), free.end(), r) == free.end()) free.push_back(r);
    }
    // Raise the theme's other rows too, so that they are worth something.
    for (int r : theme.rows) {
        const int base = around(r, theme.name, id);
        const int gear = *rc::gen::element(0, 0, 4, 15, 40, -3);
        src.rows.push_back({r, base, r == kArmorSkill ? 0 : gear});
    }
    // A file can raise a row the class hides; it is held, but still counts
    // for the weapon row.
    if (*rc::gen::element(false, false, true)) {
        for (int r : {9, 10, 11})
            if (is_hidden_row(id, r)) src.rows.push_back({r, *rc::gen::element(20, 60, 111), 0});
    }
    Case c{make_source(src), {}, theme.name};
    c.bounds = held(c.source);
    for (int r : free) {
        const int base = c.bounds.lo[at(r)];
        const int lo = std::max<int>(c.source.start[at(r)], base - *rc::gen::inRange(0, 3));
        const int width = (r >= 3 && r <= 6) ? *rc::gen::inRange(4, 8) : *rc::gen::inRange(2, 7);
        const int hi = std::min<int>(c.source.cap[at(r)], lo + width);
        c.bounds.lo[at(r)] = lo;
        c.bounds.hi[at(r)] = hi;
    }
    // Keep the brute force to a thousand builds or so.
    while (space_size(c.bounds) > kMostBuilds) {
        int widest = 0;
        for (int i = 0; i < kRows; ++i)
            if (c.bounds.hi[at(i)] - c.bounds.lo[at(i)] > c.bounds.hi[at(widest)] - c.bounds.lo[at(widest)]) widest = i;
        --c.bounds.hi[at(widest)];
    }
    return c;
}

// Mostly in the upper half of each range, so that the targets need something.
Bases random_point(const Bounds& b) {
    Bases p = b.lo;
    for (int i = 0; i < kRows; ++i)
        if (b.lo[at(i)] < b.hi[at(i)])
            p[at(i)] =
                *rc::gen::inRange(*rc::gen::element(b.lo[at(i)], (b.lo[at(i)] + b.hi[at(i)]) / 2), b.hi[at(i)] + 1);
    return p;
}

std::vector<Target> random_targets(const Case& c, const Shown& there, int most) {
    std::vector<Goal> goals;
    for (const Theme& t : themes(c.source.id()))
        if (t.name == c.theme) goals = t.goals;
    for (int i = 0; i < kRows; ++i)
        if (c.bounds.lo[at(i)] < c.bounds.hi[at(i)] && i < kBonusRows) goals.push_back(row_goal(i));
    std::vector<Target> reach;
    const int n = *rc::gen::inRange(1, most + 1);
    for (int k = 0; k < n; ++k) {
        const Goal g = goals[at(*rc::gen::inRange(0, static_cast<int>(goals.size())))];
        reach.push_back({g, value_of(there, g)});
    }
    return reach;
}

// Everything needed to type the case in again.
std::string describe(const Case& c) {
    std::ostringstream out;
    const Sheet& s = c.source;
    out << c.theme << ": " << s.rules().tag << " hc " << s.hc << " maxbless " << s.maxbless << " athl " << s.athl
        << " gear35 " << s.rows[kProfession].gear << " rows";
    for (int i = 0; i < kBonusRows; ++i)
        if (s.rows[at(i)].base != default_base_text(i) || s.rows[at(i)].gear != "0")
            out << " " << i << ":" << s.rows[at(i)].base << "/" << s.rows[at(i)].gear;
    out << " | space " << describe(c.bounds.lo, c.bounds) << "to " << describe(c.bounds.hi, c.bounds);
    return out.str();
}

void check_reach(const Case& c, const std::vector<Target>& reach) {
    RC_LOG() << describe(c) << " | " << describe(reach) << "\n";
    const Oracle o = brute_force(c.source, c.bounds, reach);
    Question q;
    q.reach = reach;
    const Answer a = solve(c.source, c.bounds, q);
    RC_LOG() << "brute " << describe(o.bases, c.bounds) << o.xp << " | solve " << describe(a.bases, c.bounds) << a.xp
             << "\n";
    if (!o.found) {
        // Out of reach: exactly the targets that no build reaches alone are
        // named, each with the most of the space; with none, the targets only
        // exclude each other.
        std::size_t alone = 0;
        for (std::size_t k = 0; k < reach.size(); ++k) {
            if (o.most[k] >= reach[k].value) continue;
            ++alone;
            const auto named = std::find_if(a.unreachable.begin(), a.unreachable.end(), [&](const Unreachable& u) {
                return u.target.goal == reach[k].goal && u.target.value == reach[k].value;
            });
            RC_ASSERT(named != a.unreachable.end());
            RC_ASSERT(named->most == o.most[k]);
        }
        RC_CLASSIFY(alone == 0, "targets that exclude each other");
        RC_ASSERT(a.outcome == (alone == 0 ? Outcome::together : Outcome::unreachable));
        RC_ASSERT(a.unreachable.size() <= alone);
        RC_ASSERT(!a.sheet.has_value());
        return;
    }
    RC_CLASSIFY(o.bases != c.bounds.lo, "an answer above the space's cheapest build");
    RC_TAG(c.theme, space_size(c.bounds) > 300 ? "large" : "small");
    RC_ASSERT(a.outcome == Outcome::optimal);
    RC_ASSERT(a.xp == o.xp);
    RC_ASSERT(a.lower_bound == o.xp);
    RC_ASSERT(a.bases == o.bases);
    RC_ASSERT(meets(show(c.source, a.bases), reach));
    RC_ASSERT(a.sheet.has_value());
    RC_ASSERT(a.sheet->xp == o.xp);
}

// Targets that some build of the space reaches: solve finds the brute force's
// build, to the last base.
RC_GTEST_PROP(CrossCheck, LeastExperienceIsTheBruteForcesBuild, ()) {
    const Case c = random_case();
    const Shown there = show(c.source, random_point(c.bounds));
    check_reach(c, random_targets(c, there, 3));
}

// Targets a little beyond a build: often out of reach, and then the most that
// solve says a target reaches is the most of the space.
RC_GTEST_PROP(CrossCheck, TargetsNearTheEdge, ()) {
    const Case c = random_case();
    const Shown there = show(c.source, random_point(c.bounds));
    std::vector<Target> reach = random_targets(c, there, 2);
    for (Target& t : reach) t.value += *rc::gen::element(0.0, 0.25, 1.0, 3.0);
    check_reach(c, reach);
}

// The most of a goal within the experience of a build of the space, with
// perhaps a target beside it.
RC_GTEST_PROP(CrossCheck, MaximizeIsTheBruteForcesBuild, ()) {
    const Case c = random_case();
    const Shown there = show(c.source, random_point(c.bounds));
    std::vector<Target> all = random_targets(c, there, 2);
    const Goal goal = all.back().goal;
    all.pop_back();
    // The other target from the budget's build, or a budget a little short of it.
    const double budget = int_part(there.xp * *rc::gen::element(1.0, 1.0, 1.0, 1.0, 0.99, 0.8));
    RC_LOG() << describe(c) << " | max " << goal_name(goal) << " budget " << budget << " " << describe(all) << "\n";
    const Oracle o = brute_force(c.source, c.bounds, all, goal, budget);
    Question q;
    q.reach = all;
    q.maximize = goal;
    q.budget = budget;
    const Answer a = solve(c.source, c.bounds, q);
    RC_LOG() << "brute " << describe(o.bases, c.bounds) << o.value << " " << o.xp << " | solve "
             << describe(a.bases, c.bounds) << a.value << " " << a.xp << "\n";
    RC_CLASSIFY(!o.found, "over the budget");
    if (!o.found) {
        // Over the budget: the space's cheapest build, or else the cheapest
        // that meets the other target.
        RC_ASSERT(a.outcome == Outcome::over_budget);
        const double cheapest = show(c.source, c.bounds.lo).xp;
        if (cheapest > budget) {
            RC_ASSERT(a.least_xp == cheapest);
        } else {
            RC_ASSERT(a.others_need_more);
            RC_ASSERT(a.least_xp == brute_force(c.source, c.bounds, all).xp);
        }
        return;
    }
    RC_ASSERT(a.outcome == Outcome::optimal);
    RC_ASSERT(a.value == o.value);
    RC_ASSERT(a.value_bound == o.value);
    RC_ASSERT(a.xp == o.xp);
    RC_ASSERT(a.bases == o.bases);
    RC_ASSERT(value_of(show(c.source, a.bases), goal) == o.value);
}

struct Fixed {
    const char* name;
    Source source;
    std::vector<std::array<int, 3>> free;  // row, lo, hi
    std::vector<Target> reach;
    std::optional<Goal> maximize = std::nullopt;
    double budget = -1;
    // When given, the budget is exactly what the source costs with these
    // bases (row, base): the best build then spends all of it.
    std::vector<std::array<int, 2>> priced = {};
};

Target at_least(Goal g, double v) { return {g, v}; }
Target reach(const char* name, double v) { return {*goal_from_name(name), v}; }

const std::vector<Fixed>& fixed_cases() {
    static const std::vector<Fixed> all = {
        {"warrior sword from two stats",
         {ClassId::warr, 0, 0, 0, {}, 0},
         {{5, 10, 22}, {6, 10, 22}, {9, 1, 30}},
         {reach("Sword", 30)}},
        {"warrior stat target and a skill on it",
         {ClassId::warr, 0, 0, 0, {}, 0},
         {{4, 10, 20}, {5, 10, 20}, {14, 1, 25}},
         {reach("Agility", 14), reach("Attack", 28)}},
        {"warrior weapon: dagger, sword or body control",
         {ClassId::warr, 0, 0, 0, {{4, 30, 0}, {5, 40, 0}, {6, 40, 0}}},
         {{7, 1, 30}, {9, 1, 30}, {19, 1, 25}},
         {reach("weapon", 50)}},
        {"warrior weapon with the sword's gear",
         {ClassId::warr, 0, 0, 0, {{4, 30, 0}, {5, 40, 0}, {6, 40, 0}, {9, 1, 12}}},
         {{7, 1, 30}, {9, 1, 45}, {19, 1, 20}},
         {reach("weapon", 52)}},
        {"warrior armor: armor skill against body control",
         {ClassId::warr, 0, 0, 0, {{4, 30, 0}, {5, 40, 0}, {6, 40, 0}}},
         {{5, 40, 48}, {13, 1, 45}, {19, 1, 45}},
         {reach("armor", 40)}},
        {"warrior armor and weapon share body control",
         {ClassId::warr, 0, 0, 0, {{4, 30, 0}, {5, 40, 0}, {6, 40, 0}}},
         {{9, 1, 30}, {13, 1, 30}, {19, 1, 25}},
         {reach("armor", 30), reach("weapon", 45)}},
        {"warrior speed from agility, strength and speed skill",
         {ClassId::warr, 0, 0, 6, {}, 0},
         {{5, 10, 30}, {6, 10, 30}, {20, 1, 40}},
         {reach("speed", 45)}},
        {"warrior hand to hand past 120 is the weapon row",
         {ClassId::warr, 0, 0, 0, {{5, 60, 0}, {6, 70, 0}, {8, 125, 0}, {19, 60, 0}}, 0},
         {{8, 125, 140}, {9, 100, 140}, {19, 60, 75}},
         {reach("weapon", 110)}},
        {"warrior hand to hand below 120, body control above 180",
         {ClassId::warr, 0, 0, 0, {{4, 60, 0}, {5, 90, 0}, {6, 90, 0}, {8, 60, 0}, {19, 140, 0}}, 0},
         {{8, 60, 70}, {19, 140, 160}, {7, 1, 20}},
         {reach("weapon", 140)}},
        {"warrior hardcore surcharge above the class limit",
         {ClassId::warr, 0, 0, 0, {{4, 100, 0}, {5, 100, 0}, {6, 100, 0}, {9, 110, 0}}, 0},
         {{9, 110, 126}, {6, 100, 104}},
         {reach("Sword", 174)}},
        {"warrior pools and gear",
         {ClassId::warr, 0, 0, 0, {{0, 10, 20}}, 0},
         {{0, 10, 60}, {1, 10, 40}},
         {reach("Hitpoints", 50), reach("Endurance", 25)}},
        {"mage armor from the spells, a tie between equal spells",
         {ClassId::mage, 0, 0, 0, {{3, 30, 0}, {4, 30, 0}}, 0},
         {{22, 1, 20}, {23, 1, 20}, {24, 1, 20}},
         {reach("armor", 12.3)}},
        {"mage armor with intuition",
         {ClassId::mage, 0, 0, 0, {}, 0},
         {{4, 10, 22}, {25, 1, 25}, {26, 1, 25}},
         {reach("armor", 7.7), reach("Lightning", 20)}},
        {"mage speed and bless",
         {ClassId::mage, 0, 0, 0, {{5, 20, 0}, {6, 20, 0}}, 0},
         {{5, 20, 35}, {6, 20, 35}, {21, 1, 30}},
         {reach("speed", 20)}},
        {"mage weapon: staff against hand to hand",
         {ClassId::mage, 0, 0, 0, {{5, 30, 0}, {6, 30, 0}}, 0},
         {{7, 1, 30}, {8, 1, 30}, {11, 1, 30}},
         {reach("weapon", 30)}},
        {"mage maxing bless",
         {ClassId::mage, 0, 1, 0, {{4, 40, 0}}, 0},
         {{4, 40, 60}, {21, 1, 30}, {22, 1, 30}},
         {reach("Heal", 50), reach("armor", 7)}},
        {"seyan bless feeds the stats",
         {ClassId::seyan, 0, 0, 0, {{5, 30, 0}, {6, 30, 0}}, 0},
         {{21, 1, 40}, {4, 10, 30}, {9, 1, 30}},
         {reach("Sword", 45)}},
        {"seyan speed, bless and agility",
         {ClassId::seyan, 0, 0, 0, {{3, 20, 0}, {4, 20, 0}}, 0},
         {{21, 1, 30}, {5, 10, 30}, {20, 1, 30}},
         {reach("speed", 30)}},
        {"seyan weapon and armor",
         {ClassId::seyan, 0, 0, 0, {{4, 40, 0}, {5, 40, 0}, {6, 40, 0}}, 0},
         {{10, 1, 30}, {13, 1, 25}, {19, 1, 25}},
         {reach("weapon", 50), reach("armor", 30)}},
        {"seyan maximize weapon within a budget",
         {ClassId::seyan, 0, 0, 0, {{4, 40, 0}, {5, 40, 0}, {6, 40, 0}}, 0},
         {{9, 1, 30}, {10, 1, 30}, {19, 1, 30}},
         {},
         Goal{Measure::weapon, -1},
         900000},
        {"warrior maximize armor with a target",
         {ClassId::warr, 0, 0, 0, {{4, 30, 0}, {5, 40, 0}, {6, 40, 0}}},
         {{13, 1, 30}, {19, 1, 30}, {20, 1, 25}},
         {reach("speed", 30)},
         Goal{Measure::armor, -1},
         300000},
        {"mage maximize sword-free armor",
         {ClassId::mage, 0, 0, 0, {{3, 30, 0}, {4, 30, 0}}, 0},
         {{22, 1, 25}, {23, 1, 25}, {4, 30, 40}},
         {},
         Goal{Measure::armor, -1},
         200000},
        {"warrior maximize a skill",
         {ClassId::warr, 0, 0, 0, {}, 0},
         {{5, 10, 30}, {6, 10, 30}, {10, 1, 30}},
         {},
         Goal{Measure::row, 10},
         150000},
        {"warrior maximize weapon, hand to hand past 120",
         {ClassId::warr, 0, 0, 0, {{5, 60, 0}, {6, 70, 0}, {8, 118, 0}, {19, 60, 0}}, 0},
         {{8, 118, 135}, {9, 90, 125}, {19, 60, 70}},
         {},
         Goal{Measure::weapon, -1},
         1e12},
        {"warrior hand to hand past 120, body control past 180",
         {ClassId::warr, 0, 0, 0, {{5, 90, 0}, {6, 95, 0}, {8, 114, 0}, {19, 136, 0}, {9, 100, 0}}},
         {{6, 95, 104}, {8, 114, 123}, {19, 136, 144}, {9, 100, 103}},
         {at_least(row_goal(8), 176), at_least(kWeapon, 135)}},
        {"seyan hand to hand past 120 against sword, hardcore",
         {ClassId::seyan, 1, 0, 12, {{5, 80, 0}, {6, 80, 0}, {8, 117, 5}, {19, 120, 0}, {9, 104, 0}}},
         {{8, 117, 123}, {9, 104, 111}, {19, 120, 130}},
         {at_least(kWeapon, 118), at_least(row_goal(8), 172)}},
        {"warrior stat against skill across a stat sum of five",
         {ClassId::warr, 0, 0, 0, {{4, 23, 0}, {5, 24, 0}, {6, 24, 0}, {9, 40, 0}}},
         {{4, 23, 29}, {5, 24, 30}, {9, 40, 46}},
         {at_least(row_goal(9), 58)}},
        {"mage spells and intuition, maxing bless",
         {ClassId::mage, 0, 1, 0, {{3, 30, 4}, {4, 30, 20}, {22, 20, 0}, {23, 20, 0}}, 5},
         {{4, 30, 35}, {21, 1, 4}, {22, 20, 23}, {23, 20, 23}},
         {at_least(kArmor, 22.5)}},
        {"mage bless feeds the stats",
         {ClassId::mage, 2, 0, 6, {{3, 40, 0}, {4, 40, 10}, {5, 30, 0}, {21, 20, 8}}},
         {{21, 20, 25}, {3, 40, 44}, {5, 30, 34}},
         {at_least(kSpeed, 39), at_least(kArmor, 17.9)}},
        {"seyan bless and speed skill",
         {ClassId::seyan, 0, 0, 9, {{3, 30, 0}, {4, 30, 0}, {5, 40, 10}, {20, 40, 0}, {21, 20, 0}}},
         {{21, 20, 24}, {4, 30, 34}, {20, 40, 44}},
         {at_least(kSpeed, 87)}},
        {"warrior armor past a tens step, greyed hardcore",
         {ClassId::warr, 2, 2, 0, {{5, 50, 0}, {6, 50, 0}, {13, 107, 0}, {19, 60, 0}}},
         {{13, 107, 113}, {19, 60, 66}, {5, 50, 53}},
         {at_least(kArmor, 137)}},
        {"warrior skill past the hardcore limit",
         {ClassId::warr, 1, 0, 0, {{4, 60, 0}, {5, 60, 0}, {6, 60, 0}, {9, 120, 20}}},
         {{9, 120, 125}, {6, 60, 65}},
         {at_least(row_goal(9), 180)}},
        {"seyan maximize weapon, hand to hand or two-handed",
         {ClassId::seyan, 0, 0, 0, {{5, 70, 0}, {6, 70, 0}, {8, 116, 0}, {10, 100, 0}, {19, 170, 0}}},
         {{8, 116, 123}, {10, 100, 108}, {19, 170, 176}},
         {},
         kWeapon,
         1e12},
        {"warrior maximize speed for a budget",
         {ClassId::warr, 0, 0, 7.5, {{5, 40, 0}, {6, 40, 0}, {20, 40, 0}}},
         {{5, 40, 45}, {6, 40, 45}, {20, 40, 46}},
         {},
         kSpeed,
         340000},
        {"mage maximize armor with a heal target",
         {ClassId::mage, 0, 0, 0, {{3, 30, 0}, {4, 40, 0}, {22, 30, 0}, {23, 30, 0}, {24, 30, 0}}, 4},
         {{4, 40, 44}, {22, 30, 33}, {23, 30, 33}, {24, 30, 33}},
         {at_least(row_goal(22), 58)},
         kArmor,
         250000},
        // Two-Handed must reach a base of 110 (11 tens) for 150; at 100 the
        // Body Control it would need is out of the space.
        {"warrior weapon that needs Two-Handed at 110",
         {ClassId::warr, 0, 0, 0, {{4, 38, 0}, {5, 38, 0}, {6, 39, 0}, {10, 95, 0}, {19, 60, 0}}},
         {{10, 95, 112}, {19, 60, 75}},
         {at_least(kWeapon, 150)}},
        {"seyan maximize sword for exactly the experience of a build",
         {ClassId::seyan,
          0,
          0,
          9,
          {{4, 12, 0}, {5, 80, 15}, {6, 12, -3}, {7, 33, 0}, {9, 106, 0}, {10, 106, 40}, {19, 33, 4}},
          -4},
         {{4, 12, 17}, {5, 80, 84}},
         {},
         row_goal(9),
         -1,
         {{4, 15}}},
        // Bless, Wisdom and Intuition ahead of the stats the target reads, its
        // own base held: only the stats and the bless move it, so each head
        // is weighed by the bound of the stats after it. Strength held too
        // (one row after the head), then free (two).
        {"seyan stealth from the bless and the stats alone, strength held",
         {ClassId::seyan, 0, 0, 0, {{31, 40, 0}}, 0},
         {{21, 1, 6}, {3, 10, 13}, {4, 10, 14}, {5, 10, 15}},
         {reach("Stealth", 49)}},
        {"mage pulse and hand to hand from the bless and four stats",
         {ClassId::mage, 0, 0, 0, {{27, 20, 0}, {8, 30, 0}}, 0},
         {{21, 1, 6}, {3, 10, 14}, {4, 10, 14}, {5, 10, 12}, {6, 10, 22}},
         {reach("Pulse", 28), reach("Hand to Hand", 42)}},
        // Wisdom's own target makes the head raise it: a Bless node's bound
        // must take the head's rows after it at the high corner of each box.
        {"seyan stealth and a wisdom total from the bless and the stats",
         {ClassId::seyan, 0, 0, 0, {{31, 40, 0}}, 0},
         {{21, 1, 6}, {3, 10, 16}, {4, 10, 14}, {5, 10, 15}},
         {reach("Stealth", 49), reach("Wisdom", 15)}},
        // The Bless target reads only the head; the later rows see whether it
        // is met, not by how much. A final value of 20 or 21 gives the same
        // bless bonus.
        {"mage bless target and speed from the bless and four stats",
         {ClassId::mage, 0, 0, 0, {}, 0},
         {{21, 1, 12}, {3, 10, 14}, {4, 10, 14}, {5, 10, 13}, {6, 10, 13}},
         {reach("Bless", 21), reach("speed", 10)}},
        // Wisdom held: Bless and Intuition make the head, and the weapon row's
        // rivals read the stats after it.
        {"seyan weapon from the bless, intuition, stats and body control",
         {ClassId::seyan, 0, 0, 0, {{10, 40, 0}, {9, 38, 0}}, 0},
         {{21, 1, 5}, {4, 10, 14}, {5, 10, 13}, {6, 10, 13}, {19, 1, 6}},
         {reach("weapon", 60)}},
        // Wisdom 13 with Intuition 14, or 14 with 13: the same cost and bless
        // bonus; the tie rule takes the lower Wisdom. Two spaces, since the
        // first build found can hide the fault in one of them.
        {"mage wisdom against intuition for the same bless, a tie",
         {ClassId::mage, 0, 0, 6, {{3, 12, 15}, {4, 12, 4}, {5, 47, 0}, {6, 12, 4}, {21, 9, 15}, {22, 114, 0}}},
         {{3, 11, 15}, {4, 12, 16}, {5, 47, 51}},
         {at_least(row_goal(5), 54)}},
        {"mage speed from agility and strength with maxing bless, wisdom for meditate alone",
         {ClassId::mage, 0, 1, 0, {{5, 10, 0}, {6, 10, 0}}, 0},
         {{3, 10, 20}, {5, 10, 22}, {6, 10, 22}, {33, 1, 16}},
         {reach("speed", 16), reach("Meditate", 30)}},
        {"warrior strength for regenerate alone, agility with it for a skill",
         {ClassId::warr, 0, 0, 0, {}, 0},
         {{5, 10, 20}, {6, 10, 20}, {32, 1, 20}, {8, 1, 20}},
         {reach("Regenerate", 26), reach("Hand to Hand", 26)}},
        {"warrior sword from intuition, agility and strength",
         {ClassId::warr, 0, 0, 0, {}, 0},
         {{4, 10, 18}, {5, 10, 18}, {6, 10, 16}, {9, 1, 24}},
         {reach("Sword", 33)}},
        {"mage sword from intuition, agility and strength, maxing bless",
         {ClassId::mage, 0, 1, 0, {}, 0},
         {{4, 10, 18}, {5, 10, 18}, {6, 10, 16}, {9, 1, 24}},
         {reach("Sword", 30)}},
        {"warrior strength for regenerate alone",
         {ClassId::warr, 0, 0, 0, {}, 0},
         {{6, 10, 24}, {32, 1, 20}, {5, 10, 16}, {31, 1, 14}},
         {reach("Regenerate", 28), reach("Stealth", 14)}},
        {"mage wisdom against intuition for the same bless, a tie, Wisdom from its base",
         {ClassId::mage, 0, 0, 6, {{3, 12, 15}, {4, 12, 4}, {5, 47, 0}, {6, 12, 4}, {21, 9, 15}, {22, 114, 0}}},
         {{3, 12, 16}, {4, 12, 16}, {5, 47, 51}},
         {at_least(row_goal(5), 54)}},
    };
    return all;
}

TEST(CrossCheck, FixedSpacesAgreeWithTheBruteForce) {
    for (const Fixed& f : fixed_cases()) {
        SCOPED_TRACE(f.name);
        const Sheet source = make_source(f.source);
        Bounds bounds = held(source);
        for (const auto& [row, lo, hi] : f.free) {
            bounds.lo[at(row)] = lo;
            bounds.hi[at(row)] = hi;
        }
        double budget = f.budget;
        if (!f.priced.empty()) {
            Bases priced = bounds.lo;
            for (const auto& [row, base] : f.priced) priced[at(row)] = base;
            budget = show(source, priced).xp;
        }
        const Oracle o = brute_force(source, bounds, f.reach, f.maximize, budget);
        if (!o.found) {
            ADD_FAILURE() << "the case has no answer";
            continue;
        }
        Question q;
        q.reach = f.reach;
        q.maximize = f.maximize;
        q.budget = budget;
        const Answer a = solve(source, bounds, q);
        ASSERT_EQ(a.outcome, Outcome::optimal);
        EXPECT_EQ(a.xp, o.xp);
        EXPECT_EQ(describe(a.bases, bounds), describe(o.bases, bounds));
        if (f.maximize) {
            EXPECT_EQ(a.value, o.value);
        }
        // Every base of the brute force's space moves in at least one case.
        EXPECT_NE(o.bases, bounds.lo) << "the answer is the space's cheapest build: a weak case";
    }
}

class Accept : public Prompter {
public:
    bool ask_ok_cancel(std::string_view, std::string_view) override { return true; }
    void tell(std::string_view, std::string_view text) override { ADD_FAILURE() << text; }
};

class Disk : public FileAccess {
public:
    std::optional<std::string> read(const std::string& name) override {
        std::ifstream in(name, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    bool write(const std::string&, std::string_view) override { return false; }
};

Sheet fixture(ClassId id, const std::string& file) {
    Sheet s = new_sheet(id);
    s.model = std::string(QUORVEL_FIXTURES) + "/" + file;
    Accept prompter;
    Disk disk;
    load_Click(s, prompter, disk);
    return s;
}

struct Realistic {
    const char* name;
    Sheet source;
    std::vector<Target> reach;
    bool from_start = false;
    std::optional<Goal> maximize = std::nullopt;
    double level = 0;  // the budget, for maximize
};

// Every build one base lower in one row, or one row lowered by k and another
// raised by m, that the bounds allow: none meets every target for less (nor
// for the same experience and earlier in row order); for a budget, none
// within it has more of the goal, or as much for less.
void no_neighbour_beats(const Sheet& source, const Bounds& bounds, const Question& q, const Answer& a,
                        const std::vector<int>& rows) {
    const auto beats = [&](const Bases& b) {
        for (int i = 0; i < kRows; ++i)
            if (b[at(i)] < bounds.lo[at(i)] || b[at(i)] > bounds.hi[at(i)]) return false;
        const Shown s = show(source, b);
        if (!meets(s, q.reach)) return false;
        const bool cheaper = s.xp < a.xp || (s.xp == a.xp && earlier(b, a.bases));
        if (!q.maximize) return cheaper;
        const double v = value_of(s, *q.maximize);
        return s.xp <= q.budget && (v > a.value || (v == a.value && cheaper));
    };
    for (int i = 0; i < kRows; ++i) {
        Bases b = a.bases;
        --b[at(i)];
        EXPECT_FALSE(beats(b)) << "row " << i << " one lower";
    }
    for (int down : rows)
        for (int up : rows)
            for (int k : {0, 1, 2, 5})
                for (int m : {0, 1, 2, 5}) {
                    if (down == up || (k == 0 && !q.maximize)) continue;
                    Bases b = a.bases;
                    b[at(down)] -= k;
                    b[at(up)] += m;
                    EXPECT_FALSE(beats(b)) << "row " << down << " -" << k << ", row " << up << " +" << m;
                }
}

TEST(CrossCheck, NoNeighbourOfAFullPlanIsBetter) {
    const std::vector<Realistic> cases = {
        {"warrior, the README's four targets",
         new_sheet(ClassId::warr),
         {at_least(row_goal(9), 120), at_least(kWeapon, 100), at_least(kArmor, 60), at_least(kSpeed, 80)}},
        {"mage: spells, armor, speed",
         new_sheet(ClassId::mage),
         {at_least(row_goal(25), 80), at_least(kArmor, 20), at_least(kSpeed, 30)}},
        {"seyan: sword, weapon, armor, speed",
         new_sheet(ClassId::seyan),
         {at_least(row_goal(9), 80), at_least(kWeapon, 75), at_least(kArmor, 40), at_least(kSpeed, 45)}},
        {"warrior file: hand to hand and armor",
         fixture(ClassId::warr, "warrior.txt"),
         {at_least(row_goal(8), 100), at_least(kArmor, 70)}},
        {"seyan file: speed", fixture(ClassId::seyan, "seyan.txt"), {at_least(kSpeed, 150)}},
        {"mage file: heal and armor",
         fixture(ClassId::mage, "mage.txt"),
         {at_least(row_goal(22), 150), at_least(kArmor, 40)}},
        {"warrior file from the start: sword and speed",
         fixture(ClassId::warr, "warrior.txt"),
         {at_least(row_goal(9), 100), at_least(kSpeed, 70)},
         true},
        {"warrior: the most weapon for level 40", new_sheet(ClassId::warr), {}, false, kWeapon, 40},
        {"seyan from the start: the most armor for level 35, with speed",
         fixture(ClassId::seyan, "seyan.txt"),
         {at_least(kSpeed, 60)},
         true,
         kArmor,
         35},
        {"mage: the most lightning for level 35", new_sheet(ClassId::mage), {}, false, row_goal(25), 35},
    };
    const std::vector<int> rows = {3, 4, 5, 6, 7, 8, 9, 10, 13, 19, 20, 21, 22, 25};
    for (const Realistic& c : cases) {
        SCOPED_TRACE(c.name);
        const Bounds bounds = free_bounds(c.source, c.from_start);
        Question q;
        q.reach = c.reach;
        q.maximize = c.maximize;
        if (c.maximize) q.budget = budget_for_level(c.level);
        const Answer a = solve(c.source, bounds, q);
        ASSERT_EQ(a.outcome, Outcome::optimal);
        const Shown planned = show(c.source, a.bases);
        EXPECT_TRUE(meets(planned, c.reach));
        EXPECT_EQ(planned.xp, a.xp);
        if (c.maximize) {
            EXPECT_EQ(value_of(planned, *c.maximize), a.value);
        }
        no_neighbour_beats(c.source, bounds, q, a, rows);
    }
}

// Found by TargetsNearTheEdge. Dagger 106 (gear 15) against Two-Handed 114
// (gear -3), Strength 47..51 (gear 15) and Intuition 10..15 free, gear(35) 3,
// Agility 80, Body Control 8 (gear -3): final 21, a quarter of 5. Dagger shows
// 106 + Int((I + 83 + S) / 5) + 15, Two-Handed 114 + Int((83 + 2 S) / 5) - 3.
// At Intuition 10 and Strength 51 (totals 13 and 69) they show 154 and 155:
// Two-Handed is the weapon row, 110 + 17 + 5 = 132. At the top (Intuition 15)
// both show 155 and Dagger keeps the row: 100 + 11 + 5 = 116.
TEST(CrossCheck, TheMostOfAWeaponTargetIsNotTheTopBuilds) {
    const Sheet s =
        make_source({ClassId::warr,
                     0,
                     0,
                     7.5,
                     {{4, 10, 0}, {5, 80, 0}, {6, 47, 15}, {7, 106, 15}, {9, 5, 40}, {10, 114, -3}, {19, 8, -3}},
                     3});
    Bounds b = held(s);
    b.hi[4] = 15;
    b.hi[6] = 51;
    Question q;
    q.reach = {at_least(kWeapon, 132.25)};
    Answer a = solve(s, b, q);
    ASSERT_EQ(a.outcome, Outcome::unreachable);
    ASSERT_EQ(a.unreachable.size(), 1u);
    EXPECT_EQ(a.unreachable[0].most, 132);

    q.reach = {at_least(kWeapon, 132)};
    a = solve(s, b, q);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.sheet->wv, "Weapon: 132");

    // Dagger 155 needs Intuition 15 and Strength 51, where Dagger keeps the
    // row: each target alone is reachable, the two together are not.
    q.reach = {at_least(row_goal(7), 155), at_least(kWeapon, 132)};
    a = solve(s, b, q);
    EXPECT_EQ(a.outcome, Outcome::together);
    EXPECT_TRUE(a.unreachable.empty());
}

// Found by MaximizeIsTheBruteForcesBuild. A file can hold any athlete value;
// off the ladder, the speed is a sum whose last bit the caption does not keep.
TEST(CrossCheck, SpeedWithAnAthleteValueOffTheLadder) {
    // Mage as created, athlete 2.2: Int(33 / 5) + 3 * 2.2 = 6 + 6.6000000000000005,
    // one bit above the number 12.6 that the caption "Speed: 12.6" reads back as.
    Sheet mage = make_source({ClassId::mage, 0, 0, 2.2, {}});
    Question q;
    q.maximize = kSpeed;
    q.budget = 0;
    Answer a = solve(mage, free_bounds(mage, false), q);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.xp, 0);
    EXPECT_EQ(a.sheet->spd, "Speed: 12.6");
    EXPECT_EQ(a.value, 12.6);

    // Athlete 3.3: 6 + 9.899999999999999 lies below the number 15.9, yet the
    // sheet shows "Speed: 15.9", which meets a target of 15.9.
    mage = make_source({ClassId::mage, 0, 0, 3.3, {}});
    Question r;
    r.reach = {at_least(kSpeed, 15.9)};
    a = solve(mage, free_bounds(mage, false), r);
    ASSERT_EQ(a.outcome, Outcome::optimal);
    EXPECT_EQ(a.xp, 0);
    EXPECT_EQ(a.sheet->spd, "Speed: 15.9");
}

}  // namespace
}  // namespace quorvel::plan
