// The route at its edges: builds exactly at a milestone's experience, keeps
// after the first, the chain against the exact method, the time limit and
// what a cut route says.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "route/methods.h"
#include "route/route.h"
#include "route/route_support.h"

namespace quorvel::route {
namespace {

using namespace testing;

// The milestones of a pair as the levels say: those whose experience lies in
// [FROM's, GOAL's).
std::vector<double> levels_between(double xp_from, double xp_goal, int every) {
    std::vector<double> out;
    for (double level = every; plan::budget_for_level(level) < xp_goal; level += every)
        if (plan::budget_for_level(level) >= xp_from) out.push_back(level);
    return out;
}

// A Warrior's Agility one and Strength three above a fresh sheet's cost
// 256 experience, level 4's most: FROM there, GOAL there, and a route
// through it with Strength alone.
TEST(RouteBoundaries, ABuildExactlyAtAMilestone) {
    struct Row {
        const char* name;
        Case pair;
        double at_xp;  // the experience a build of the route stands at exactly
    };
    const std::vector<Row> rows = {
        {"through it", {"", ClassId::warr, {{"Agility", 11}, {"Strength", 12}}, {{"Strength", 3}}, {}}, 256},
        {"at FROM", {"", ClassId::warr, {{"Agility", 11}, {"Strength", 13}}, {{"Sword", 4}}, {}}, 256},
        {"at GOAL", {"", ClassId::warr, {}, {{"Agility", 1}, {"Strength", 3}}, {}}, 256},
    };
    ASSERT_EQ(plan::budget_for_level(4), 256);
    for (const Row& row : rows) {
        for (const Method method : {Method::exact, Method::chain}) {
            SCOPED_TRACE(std::string(row.name) + (method == Method::exact ? ", exact" : ", chain"));
            const Pair p = pair_of(row.pair);
            Options o;
            o.method = method;
            const Route r = route(p.from, p.goal, o);
            check_against_engine(p.from, p.goal, r);
            bool seen = p.from.xp == row.at_xp || p.goal.xp == row.at_xp;
            for (const Step& s : r.steps) seen = seen || s.xp_after == row.at_xp;
            EXPECT_TRUE(seen) << "no build of the route stands at the milestone's experience";
            std::vector<double> levels;
            for (const Milestone& m : r.milestones) levels.push_back(m.level);
            EXPECT_EQ(levels, levels_between(p.from.xp, p.goal.xp, 1));
        }
    }
}

// The milestone's envelope as the planner answers it: proven only where
// nothing exceeds the value found, whatever the outcome says of the build.
TEST(RouteEnvelope, ProvenOnlyWhereNothingExceedsIt) {
    struct Row {
        const char* name;
        plan::Outcome outcome;
        bool found;
        double value, bound;
        bool proven;
        double envelope, shown_bound;
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const std::vector<Row> rows = {
        {"optimal", plan::Outcome::optimal, true, 20, 20, true, 20, 20},
        {"found, not proven", plan::Outcome::not_proven, true, 18, 21, false, 18, 21},
        {"found, its value the bound", plan::Outcome::not_proven, true, 21, 21, true, 21, 21},
        {"nothing found", plan::Outcome::no_build, false, 0, 0, false, -kInf, kInf},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plan::Answer a;
        a.outcome = row.outcome;
        if (row.found) a.sheet = new_sheet(ClassId::warr);
        a.value = row.value;
        a.value_bound = row.bound;
        const Milestone m = detail::milestone_at({7, plan::budget_for_level(7)}, a);
        EXPECT_EQ(m.level, 7);
        EXPECT_EQ(m.proven, row.proven);
        EXPECT_EQ(m.envelope, row.envelope);
        EXPECT_EQ(m.bound, row.shown_bound);
    }
}

Sheet planned(ClassId id, const std::vector<const char*>& targets) {
    const Sheet fresh = new_sheet(id);
    plan::Question q;
    for (const char* t : targets) q.reach.push_back(*plan::parse_target(t).target);
    return typed(fresh, plan::solve(fresh, plan::free_bounds(fresh, false), q).bases);
}

Options keeping(const std::vector<const char*>& names) {
    Options o;
    for (const char* k : names) o.keep.push_back(*plan::goal_from_name(k));
    return o;
}

// A second keep only breaks the first one's ties: at no milestone is the
// first keep's value below what the first keep alone gives.
void expect_first_held(const Sheet& from, const Sheet& goal, const std::vector<const char*>& keep) {
    const Route alone = route(from, goal, keeping({keep.front()}));
    const Route both = route(from, goal, keeping(keep));
    check_against_engine(from, goal, both);
    ASSERT_EQ(alone.milestones.size(), both.milestones.size());
    for (std::size_t m = 0; m < both.milestones.size(); ++m)
        EXPECT_GE(both.milestones[m].kept, alone.milestones[m].kept) << "level " << both.milestones[m].level;
}

// Once found by hand: the Warrior's weapon fell 19 below with speed kept
// second; a Mage keeping Fire then Lightning, and Bless then Fire.
TEST(RouteKeeps, ASecondKeepNeverLowersTheFirst) {
    struct Row {
        const char* name;
        ClassId id;
        std::vector<const char*> plan;
        std::vector<const char*> keep;
    };
    const std::vector<const char*> warrior{"Sword=120", "weapon=100", "armor=60", "speed=80"};
    const std::vector<const char*> mage{"Fire=120", "Lightning=100", "armor=40", "speed=50"};
    const std::vector<Row> rows = {
        {"warrior weapon then speed", ClassId::warr, warrior, {"weapon", "speed"}},
        {"mage fire then lightning", ClassId::mage, mage, {"Fire", "Lightning"}},
        {"mage bless then fire", ClassId::mage, mage, {"Bless", "Fire"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expect_first_held(new_sheet(row.id), planned(row.id, row.plan), row.keep);
    }
}

RC_GTEST_PROP(RouteKeepsProperties, ASecondKeepNeverLowersTheFirst, ()) {
    const Pair p = random_pair();
    const std::vector<const char*> names{"weapon", "armor", "speed", "Sword", "Fire", "Agility"};
    std::vector<const char*> keep{*rc::gen::elementOf(names), *rc::gen::elementOf(names)};
    RC_PRE(std::string(keep[0]) != keep[1]);
    for (const char* k : keep) {
        const Goal g = *plan::goal_from_name(k);
        RC_PRE(g.measure != Measure::row || !is_hidden_row(p.from.id(), g.row));
    }
    expect_first_held(p.from, p.goal, keep);
    RC_ASSERT(!::testing::Test::HasFailure());
}

// A space the exact method weighs whole, up to 6,000 builds: a few rows a few
// levels up from a random build.
Pair small_pair() {
    const auto id = *rc::gen::element(ClassId::warr, ClassId::mage, ClassId::seyan);
    Sheet s = new_sheet(id);
    Bases b = bases_in(s);
    for (int i = 3; i <= 6; ++i) b[at(i)] += *rc::gen::inRange(0, 25);
    for (int i = 7; i < kRows; ++i)
        if (!is_hidden_row(id, i) && *rc::gen::inRange(0, 6) == 0) b[at(i)] += *rc::gen::inRange(0, 15);
    Pair p{typed(s, b), s};
    double size = 1;
    for (int k = 0; k < 8; ++k) {
        const int i = *rc::gen::inRange(3, kRows - 1);
        const int up = *rc::gen::inRange(1, 12);
        if (is_hidden_row(id, i) || b[at(i)] > bases_in(p.from)[at(i)] || b[at(i)] + up > s.cap[at(i)]) continue;
        if (size * (up + 1) > 6000) break;
        size *= up + 1;
        b[at(i)] += up;
    }
    p.goal = typed(s, b);
    return p;
}

// Wherever the exact method's route stands at the envelope, the chain's does.
RC_GTEST_PROP(RouteChainProperties, AtTheEnvelopeWhereTheExactRouteIs, ()) {
    const Pair p = small_pair();
    const double size = detail::space_size(bases_in(p.from), bases_in(p.goal));
    RC_CLASSIFY(size > 1000, "over 1,000 builds");
    Options o;
    o.every = *rc::gen::element(1, 2, 5);
    o.method = Method::exact;
    const Route exact = route(p.from, p.goal, o);
    o.method = Method::chain;
    const Route chain = route(p.from, p.goal, o);
    check_against_engine(p.from, p.goal, chain);
    RC_ASSERT(!::testing::Test::HasFailure());
    RC_ASSERT(exact.milestones.size() == chain.milestones.size());
    for (std::size_t m = 0; m < exact.milestones.size(); ++m)
        if (exact.milestones[m].gap == 0) RC_ASSERT(chain.milestones[m].gap == 0);
}

// Warrior pairs of 20,020 builds, past the exact method's size, where one
// order meets the envelope at every fifth level and the chain once fell up
// to 19 below: the walk's raises after a milestone's build lowered it.
TEST(RouteChain, MeetsTheEnvelopeWhereAPathDoes) {
    const std::vector<Case> pairs = {
        {"wisdom, strength, dagger, hand to hand",
         ClassId::warr,
         {{"Wisdom", 16}, {"Intuition", 15}, {"Agility", 25}, {"Strength", 15}},
         {{"Wisdom", 10}, {"Strength", 27}, {"Dagger", 4}, {"Hand to Hand", 12}},
         {},
         5},
        {"agility, strength, hand to hand, sword",
         ClassId::warr,
         {{"Wisdom", 29}, {"Intuition", 23}, {"Agility", 13}, {"Strength", 24}},
         {{"Agility", 6}, {"Strength", 19}, {"Hand to Hand", 12}, {"Sword", 10}},
         {},
         5},
        {"agility, strength, hand to hand, rage",
         ClassId::warr,
         {{"Wisdom", 17}, {"Agility", 13}, {"Strength", 18}, {"Sword", 11}},
         {{"Agility", 10}, {"Strength", 9}, {"Hand to Hand", 13}, {"Rage", 12}},
         {},
         5},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.name);
        const Pair p = pair_of(c);
        ASSERT_EQ(detail::space_size(bases_in(p.from), bases_in(p.goal)), 20020);
        const Route r = route(p.from, p.goal, options_of(c));
        EXPECT_EQ(r.method, Method::chain);
        check_against_engine(p.from, p.goal, r);
        ASSERT_FALSE(r.milestones.empty());
        for (const Milestone& m : r.milestones) {
            EXPECT_TRUE(m.proven) << "level " << m.level;
            EXPECT_EQ(m.gap, 0) << "level " << m.level;
        }
    }
}

// Out of time the route still ends at GOAL, keeps what it chained, and
// says that the limit cut it.
TEST(RouteTime, ACutRouteSaysSo) {
    const Sheet fresh = new_sheet(ClassId::warr);
    const Sheet goal = planned(ClassId::warr, {"Sword=120", "weapon=100", "armor=60", "speed=80"});
    struct Row {
        const char* name;
        double time_limit;
        int hurry_at;  // parts of the work done, 0 for never
    };
    for (const Row& row : std::vector<Row>{{"no time at all", 0, 0}, {"hurried on the way", 30, 20}}) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> hurry{false};
        Options o;
        o.time_limit = row.time_limit;
        o.hurry = &hurry;
        o.progress = [&](int done, int) {
            if (done == row.hurry_at) hurry = true;
        };
        const Route r = route(fresh, goal, o);
        check_against_engine(fresh, goal, r);
        EXPECT_TRUE(r.complete);
        EXPECT_TRUE(r.cut);
        EXPECT_TRUE(r.hurried);
        if (row.hurry_at > 0) {
            // Those chained before are kept, not given up for the greedy order.
            EXPECT_GT(r.chained, 0u);
            EXPECT_LT(r.chained, r.milestones.size());
        } else {
            EXPECT_EQ(r.chained, 0u);
        }
        EXPECT_NE(summary(r).find(" The time limit cut the route after " + std::to_string(r.chained) + " of " +
                                  std::to_string(r.milestones.size()) + " milestones chained"),
                  std::string::npos)
            << summary(r);
    }
    const Route full = route(fresh, goal);
    EXPECT_FALSE(full.cut);
    EXPECT_EQ(full.chained, full.milestones.size());
    EXPECT_EQ(summary(full).find("cut"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::route
