#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "answers/plan_answers.h"
#include "derived/value_rules.h"
#include "oracle.h"
#include "plan/plan.h"
#include "plan/search.h"
#include "plan/weigh.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::plan {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A random build as a file could hold it: any class, ticks, athlete value,
// gear (some of it negative) and bases well inside the rows' ranges.
Sheet random_source() {
    const auto id = *rc::gen::element(ClassId::warr, ClassId::mage, ClassId::seyan);
    Sheet s = new_sheet(id);
    s.hc = *rc::gen::inRange<std::int16_t>(0, 3);
    for (int i = 0; i <= 2; ++i) s.cap[at(i)] = row_cap(id, i, s.hc);
    s.maxbless = *rc::gen::inRange<std::int16_t>(0, 3);
    s.bless = s.maxbless == 1 ? 1000 : 0;
    s.athl = *rc::gen::element(0.0, 6.0, 9.0, 30.0);
    for (int i = 0; i < kRows; ++i) {
        const int start = s.start[at(i)];
        const int top = std::min<int>(s.cap[at(i)], start + 60);
        s.rows[at(i)].base = std::to_string(*rc::gen::inRange(start, top + 1));
        s.rows[at(i)].gear = std::to_string(*rc::gen::inRange(-3, 40));
    }
    s.rows[kProfession].gear = std::to_string(*rc::gen::inRange(-2, 8));
    calculate_Click(s);
    return s;
}

Bases bases_of(const Sheet& s) {
    Bases b{};
    for (int i = 0; i < kRows; ++i) b[at(i)] = static_cast<int>(int_part(*to_number(s.rows[at(i)].base)));
    return b;
}

// The planner's arithmetic is the engine's: every final value, summary value
// and the experience of random builds.
RC_GTEST_PROP(PlanModel, FiguresAreTheEngines, ()) {
    const Sheet s = random_source();
    const Bounds b = free_bounds(s, true);
    const detail::Model m = detail::make_model(s, b);
    const detail::Figures f = detail::figures(m, bases_of(s));
    for (int i = 0; i < kBonusRows; ++i) RC_ASSERT(to_text(f.final[at(i)]) == s.rows[at(i)].mods);
    RC_ASSERT("Weapon: " + to_text(f.weapon) == s.wv);
    RC_ASSERT("Armor: " + to_text(f.armor) == s.arm);
    RC_ASSERT("Speed: " + to_text(f.speed) == s.spd);
    RC_ASSERT(f.xp == s.xp);
}

// Every goal a build has: each final value and the three summary values.
std::vector<Goal> every_goal() {
    std::vector<Goal> all = {{Measure::weapon, -1}, {Measure::armor, -1}, {Measure::speed, -1}};
    for (int i = 0; i < kBonusRows; ++i) all.push_back({Measure::row, i});
    return all;
}

// The build typed into `sheet` itself, as a walk retypes one sheet build
// after build.
void retype(Sheet& sheet, const Bases& bases) {
    for (int i = 0; i < kRows; ++i)
        if (int_part(*to_number(sheet.rows[at(i)].base)) != bases[at(i)])
            sheet.rows[at(i)].base = to_text(bases[at(i)]);
    calculate_Click(sheet);
}

// Where the weigher says it is exact, its figures for builds up to a few
// hundred levels above a random source (one row raised, as a walk looks
// along it, or every row anywhere) are the engine's, whether each build is
// typed into the source or one after the other into the same sheet. It is
// exact on every ordinary source; beyond them, huge Profession gear and
// Maxing Bless ticked without its value may make it say no.
RC_GTEST_PROP(PlanWeigher, ExactFiguresAreTheEngines, ()) {
    Sheet s = random_source();
    const int kind = *rc::gen::inRange(0, 4);
    if (kind == 1) s.athl = *rc::gen::element(2.2, 0.1, 29.7);
    if (kind == 2)
        s.rows[kProfession].gear =
            *rc::gen::element<std::string>("1000000000", "-1000000000", "1000000000000000", "-5000000000000", "1e300");
    if (kind == 3) s.maxbless = 1, s.bless = 0;
    calculate_Click(s);
    const Bases now = bases_of(s);
    Bounds b{now, now};
    for (int i = 0; i < kRows; ++i)
        if (!is_hidden_row(s.id(), i))
            b.hi[at(i)] = std::min<int>(s.cap[at(i)], now[at(i)] + *rc::gen::inRange(0, 300));
    const Weigher w(s, b);
    if (kind <= 1) RC_ASSERT(w.exact());
    RC_CLASSIFY(w.exact(), "exact");
    RC_ASSERT(w.agrees(s, now, every_goal(), every_goal().size()) == w.exact());
    if (!w.exact()) return;
    Sheet one = s;
    for (int n = 0; n < 8; ++n) {
        Bases x = now;
        if (*rc::gen::arbitrary<bool>()) {
            const int row = *rc::gen::inRange(0, kRows);
            x[at(row)] = std::min(b.hi[at(row)], x[at(row)] + *rc::gen::inRange(1, 13));
        } else {
            for (int i = 0; i < kRows; ++i) x[at(i)] = *rc::gen::inRange(b.lo[at(i)], b.hi[at(i)] + 1);
        }
        RC_ASSERT(w.within(x));
        const Sheet typed = typed_build(s, x);
        retype(one, x);
        RC_ASSERT(w.xp(x) == typed.xp);
        RC_ASSERT(one.xp == typed.xp);
        for (const Goal& g : every_goal()) {
            RC_ASSERT(w.value(x, g) == goal_value(typed, g));
            RC_ASSERT(goal_value(one, g) == goal_value(typed, g));
        }
        RC_ASSERT(w.agrees(typed, x, every_goal(), every_goal().size()));
    }
}

// An own Bless value that comes out at exactly Maxing Bless's, the box
// unticked, is worked out again on the next build: the Wisdom it feeds grows
// with Bless above it.
TEST(PlanWeigherBless, AnOwnValueAtTheMaxedOneIsWorkedOutAgain) {
    Sheet s = new_sheet(ClassId::seyan);
    s.rows[kWisdom].base = s.rows[kIntuition].base = "480";
    s.rows[kBlessRow].base = "462";
    s.rows[kBlessRow].gear = "250";
    calculate_Click(s);
    ASSERT_EQ(s.bless, kMaxedBless);
    const Bases now = bases_of(s);
    Bounds b{now, now};
    for (int row : {kWisdom, kIntuition, kBlessRow}) b.hi[at(row)] += 10;
    const Weigher w(s, b);
    ASSERT_TRUE(w.exact());
    bool changed = false;
    for (int up = 0; up <= 10; up += 2) {
        for (int row : {kWisdom, kBlessRow}) {
            SCOPED_TRACE(std::string(row_caption(row)) + " +" + std::to_string(up));
            Bases x = now;
            x[at(row)] += up;
            const Sheet typed = typed_build(s, x);
            changed = changed || typed.bless != kMaxedBless;
            for (const Goal& g : every_goal()) EXPECT_EQ(w.value(x, g), goal_value(typed, g)) << goal_name(g);
        }
    }
    EXPECT_TRUE(changed);
}

const std::vector<Goal> kGoals = {{Measure::weapon, -1}, {Measure::armor, -1}, {Measure::speed, -1},
                                  {Measure::row, 9},     {Measure::row, 14},   {Measure::row, 22}};
const std::vector<int> kRowsThatFeed = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 19, 20, 21, 22, 25};

// Up to `count` rows that feed the goals, free a few points around the source's
// bases; every other row held at its base.
std::vector<int> free_around(const Sheet& s, Bounds& b, int count) {
    b = free_bounds(s, false);
    const Bases now = bases_of(s);
    b.hi = b.lo;
    std::vector<int> free;
    for (int k = 0; k < count; ++k) {
        const int row = *rc::gen::elementOf(kRowsThatFeed);
        if (is_hidden_row(s.id(), row)) continue;
        b.lo[at(row)] = std::max<int>(s.start[at(row)], now[at(row)] - *rc::gen::inRange(0, 4));
        b.hi[at(row)] = std::min<int>(s.cap[at(row)], now[at(row)] + *rc::gen::inRange(0, 8));
        free.push_back(row);
    }
    return free;
}

// Two or three rows free around their bases, and targets that some build of
// that space reaches: the planner's build, loaded back, meets every target, the
// engine finds nothing cheaper (nor an equal build that comes first), and no
// free base can go one lower.
RC_GTEST_PROP(PlanProperty, PlannedBuildsAreMinimal, ()) {
    const Sheet s = random_source();
    Bounds b;
    const std::vector<int> free = free_around(s, b, *rc::gen::inRange(2, 4));
    Bases point = b.lo;
    for (int row : free) point[at(row)] = *rc::gen::inRange((b.lo[at(row)] + b.hi[at(row)]) / 2, b.hi[at(row)] + 1);
    const Sheet there = typed_build(s, point);
    Question q;
    const int targets = *rc::gen::inRange(1, 4);
    for (int k = 0; k < targets; ++k) {
        Goal g = *rc::gen::elementOf(kGoals);
        if (!free.empty() && *rc::gen::arbitrary<bool>()) g = {Measure::row, *rc::gen::elementOf(free)};
        if (g.measure == Measure::row && (g.row >= kBonusRows || is_hidden_row(s.id(), g.row))) continue;
        q.reach.push_back({g, goal_value(there, g)});
    }
    const oracle::Oracle ref = oracle::brute_force(s, b, q.reach);
    const Answer a = solve(s, b, q);
    if (!ref.found) {
        RC_ASSERT(a.outcome != Outcome::optimal);
        RC_CLASSIFY(true, "none");
        return;
    }
    RC_ASSERT(a.outcome == Outcome::optimal);
    RC_CLASSIFY(a.bases != b.lo, "some row above its lowest");
    RC_ASSERT(a.xp == ref.xp);
    RC_ASSERT(a.bases == ref.bases);
    const Sheet loaded = answers::loaded_back(typed_build(s, a.bases));
    for (const Target& t : q.reach) RC_ASSERT(goal_value(loaded, t.goal) >= t.value);
    for (int i = 0; i < kRows; ++i) {
        if (a.bases[at(i)] == b.lo[at(i)]) continue;
        Bases lower = a.bases;
        --lower[at(i)];
        const Sheet l = typed_build(s, lower);
        bool broken = false;
        for (const Target& t : q.reach) broken = broken || goal_value(l, t.goal) < t.value;
        RC_ASSERT(broken);
    }
}

// The same spaces, the largest value of one goal within the experience of a
// random build of the space: the engine's best and the planner's agree.
RC_GTEST_PROP(PlanProperty, MaximizeAgreesWithTheEngine, ()) {
    const Sheet s = random_source();
    Bounds b;
    const std::vector<int> free = free_around(s, b, 3);
    Bases point = b.lo;
    for (int row : free) point[at(row)] = *rc::gen::inRange(b.lo[at(row)], b.hi[at(row)] + 1);
    Question q;
    Goal g = *rc::gen::elementOf(kGoals);
    if (g.measure == Measure::row && is_hidden_row(s.id(), g.row)) g = {Measure::weapon, -1};
    q.maximize = g;
    q.budget = typed_build(s, point).xp;
    const oracle::Oracle ref = oracle::brute_force(s, b, {}, q.maximize, q.budget);
    RC_ASSERT(ref.found);
    const Answer a = solve(s, b, q);
    RC_ASSERT(a.outcome == Outcome::optimal);
    RC_CLASSIFY(a.bases != b.lo, "some row above its lowest");
    RC_ASSERT(a.value == ref.value);
    RC_ASSERT(a.xp == ref.xp);
    RC_ASSERT(a.bases == ref.bases);
}

}  // namespace
}  // namespace quorvel::plan
