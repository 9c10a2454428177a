#include "route/route.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

#include "experience/experience.h"
#include "recalc/recalc.h"
#include "route/route_support.h"
#include "sheet/convert.h"

namespace quorvel::route {
namespace {

using plan::Bases;
using plan::Goal;
using plan::Measure;
using namespace testing;

const std::vector<Case> kSmall = {
    // The stats' gains come first, the tens of Sword later: no order has both.
    {"warrior sword across its tens",
     ClassId::warr,
     {{"Sword", 6}},
     {{"Sword", 5}, {"Agility", 3}, {"Strength", 3}},
     {}},
    {"warrior further up",
     ClassId::warr,
     {{"Sword", 26}, {"Agility", 20}, {"Strength", 20}},
     {{"Sword", 5}, {"Agility", 4}, {"Strength", 4}},
     {}},
    {"warrior armor further up",
     ClassId::warr,
     {{"Armor Skill", 16}},
     {{"Armor Skill", 5}, {"Agility", 4}, {"Strength", 4}},
     {"armor"}},
    {"warrior sword and stats", ClassId::warr, {{"Sword", 8}}, {{"Sword", 4}, {"Agility", 3}, {"Strength", 3}}, {}},
    {"warrior two weapons",
     ClassId::warr,
     {{"Dagger", 9}, {"Sword", 9}},
     {{"Dagger", 3}, {"Sword", 3}, {"Agility", 2}},
     {"weapon"}},
    {"warrior armor", ClassId::warr, {}, {{"Armor Skill", 4}, {"Agility", 2}, {"Strength", 3}}, {"armor"}},
    {"warrior speed then weapon",
     ClassId::warr,
     {{"Sword", 18}},
     {{"Speed Skill", 3}, {"Agility", 3}, {"Sword", 3}},
     {"speed", "weapon"}},
    {"mage fire", ClassId::mage, {{"Fire", 5}}, {{"Fire", 4}, {"Wisdom", 3}, {"Intuition", 3}}, {"Fire"}},
    {"mage armor from spells", ClassId::mage, {}, {{"Magic Shield", 3}, {"Wisdom", 3}, {"Intuition", 2}}, {"armor"}},
    {"seyan weapon every second level",
     ClassId::seyan,
     {{"Sword", 12}},
     {{"Sword", 5}, {"Agility", 2}, {"Strength", 2}},
     {},
     2},
    {"seyan bless then sword", ClassId::seyan, {}, {{"Bless", 3}, {"Sword", 3}, {"Wisdom", 2}}, {"Sword", "weapon"}},
};

// On spaces small enough to try every order: the envelope is the exhaustive
// search's, and the route reaches it at every milestone whenever some single
// order does; where none does, the route's gap is what it reports.
TEST(RouteSmall, ReachesTheEnvelopeWheneverOneOrderDoes) {
    int reachable = 0, not_reachable = 0;
    for (const Method method : {Method::exact, Method::chain}) {
        for (const Case& c : kSmall) {
            SCOPED_TRACE(std::string(c.name) + (method == Method::exact ? ", exact" : ", chain"));
            const Pair p = pair_of(c);
            Options o = options_of(c);
            o.method = method;
            const Route r = route(p.from, p.goal, o);
            EXPECT_EQ(r.method, method);
            ASSERT_FALSE(r.milestones.empty());
            check_against_engine(p.from, p.goal, r);
            Shown shown(p.from, r.keep.front());
            const Bases lo = bases_in(p.from), hi = bases_in(p.goal);
            std::vector<double> xp, envelope;
            for (const Milestone& m : r.milestones) {
                SCOPED_TRACE("level " + to_text(m.level));
                EXPECT_EQ(m.envelope, exhaustive_envelope(shown, lo, hi, m.xp));
                EXPECT_TRUE(m.proven);
                EXPECT_LE(m.kept, m.envelope);
                xp.push_back(m.xp);
                envelope.push_back(m.envelope);
            }
            const bool one = one_order_reaches_all(shown, lo, hi, xp, envelope, 0);
            (one ? reachable : not_reachable) += method == Method::exact;
            if (!one) continue;
            for (const Milestone& m : r.milestones) EXPECT_EQ(m.gap, 0) << "level " << m.level;
        }
    }
    // The table holds both kinds of space, or half of the test says nothing.
    EXPECT_GT(reachable, 0);
    EXPECT_GT(not_reachable, 0);
}

// The milestones are the whole levels (or every `every` levels) whose
// experience lies between FROM's and GOAL's, each at the most experience its
// caption allows.
TEST(RouteSmall, MilestonesAreTheWholeLevelsBetween) {
    for (const Case& c : kSmall) {
        SCOPED_TRACE(c.name);
        const Pair p = pair_of(c);
        const Route r = route(p.from, p.goal, options_of(c));
        std::vector<double> levels;
        for (double level = 1; plan::budget_for_level(level) < p.goal.xp; ++level)
            if (static_cast<int>(level) % c.every == 0 && plan::budget_for_level(level) >= p.from.xp)
                levels.push_back(level);
        ASSERT_EQ(r.milestones.size(), levels.size());
        for (std::size_t k = 0; k < levels.size(); ++k) {
            EXPECT_EQ(r.milestones[k].level, levels[k]);
            EXPECT_EQ(r.milestones[k].xp, plan::budget_for_level(levels[k]));
            EXPECT_LE(to_number(level_caption(r.milestones[k].xp)).value_or(0), levels[k]);
        }
    }
}

// From FROM to GOAL one row by one level at a time, each step charged and
// shown as the engine does.
RC_GTEST_PROP(RouteProperties, FromFromToGoalAsTheEngineShowsIt, ()) {
    const Pair p = random_pair();
    Options o;
    o.keep = {*rc::gen::elementOf(kKeep)};
    if (*rc::gen::inRange(0, 3) == 0) o.keep.push_back(*rc::gen::elementOf(kKeep));
    for (const Goal& g : o.keep)
        if (g.measure == Measure::row) RC_PRE(!is_hidden_row(p.from.id(), g.row));
    o.every = *rc::gen::element(1, 1, 3);
    const Route r = route(p.from, p.goal, o);
    check_against_engine(p.from, p.goal, r);
    RC_ASSERT(!::testing::Test::HasFailure());
    RC_ASSERT(r.complete);
    RC_ASSERT(r.keep == o.keep);
    // The run of a row is split only where a milestone falls.
    for (std::size_t k = 1; k < r.steps.size(); ++k) {
        if (r.steps[k].row != r.steps[k - 1].row) continue;
        bool milestone = false;
        for (const Milestone& m : r.milestones)
            milestone = milestone || (r.steps[k - 1].xp_after <= m.xp && m.xp < r.steps[k].xp_after);
        RC_ASSERT(milestone);
    }
    // build_after gives the builds the steps pass.
    const std::size_t k = *rc::gen::inRange<std::size_t>(0, r.steps.size() + 1);
    const Sheet after = build_after(p.from, r, k);
    RC_ASSERT(after.xp == (k == 0 ? r.xp_from : r.steps[k - 1].xp_after));
}

// A pair that is no pair says what differs, every difference; FROM equal to
// GOAL has nothing to raise.
TEST(RoutePair, NamesWhatDiffers) {
    const Sheet fresh = new_sheet(ClassId::warr);
    Bases b = bases_in(fresh);
    b[at(row_named("Sword"))] = 20;
    b[at(row_named("Agility"))] = 15;
    const Sheet from = typed(fresh, b);
    const auto changed = [&](auto change) {
        Sheet s = from;
        change(s);
        calculate_Click(s);
        return s;
    };
    struct Row {
        const char* name;
        Sheet goal;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"same", from, ""},
        {"other class", new_sheet(ClassId::mage), "FROM is a Warrior and GOAL a Mage"},
        {"gear", changed([](Sheet& s) { s.rows[9].gear = "5", s.rows[5].gear = "2"; }),
         "the gear of Agility and Sword differs"},
        {"hardcore", changed([](Sheet& s) { s.hc = 1; }), "Hardcore is unticked in FROM, ticked in GOAL"},
        {"maxing bless", changed([](Sheet& s) { s.maxbless = 1; }), "Maxing Bless is unticked in FROM, ticked in GOAL"},
        {"athlete", changed([](Sheet& s) { s.athl = 3; }), "the athlete value is 0 in FROM, 3 in GOAL"},
        {"bases below", changed([](Sheet& s) { s.rows[9].base = "12", s.rows[5].base = "11"; }),
         "GOAL's bases of Agility and Sword are below FROM's"},
        {"a hidden row raised", changed([](Sheet& s) { s.rows[11].base = "5"; }),
         "GOAL's base of Staff is above FROM's, and a Warrior cannot raise it"},
        {"two at once", changed([](Sheet& s) { s.rows[7].gear = "1", s.rows[5].base = "11"; }),
         "the gear of Dagger differs; GOAL's base of Agility is below FROM's"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pair_problem(from, row.goal), row.message);
        if (row.message.empty()) {
            const Route r = route(from, row.goal);
            EXPECT_TRUE(r.steps.empty());
            EXPECT_TRUE(r.milestones.empty());
        } else {
            EXPECT_THROW(route(from, row.goal), std::invalid_argument);
        }
    }
}

// With no time for the planner the route still ends at GOAL through the
// engine, and what it says of the envelope holds: no more than the proven
// envelope, a bound no less, proven only where it is the proven value.
TEST(RouteTime, OutOfTimeTheEnvelopeIsStillHonest) {
    const Sheet fresh = new_sheet(ClassId::warr);
    plan::Question four;
    for (const char* t : {"Sword=120", "weapon=100", "armor=60", "speed=80"})
        four.reach.push_back(*plan::parse_target(t).target);
    const Sheet goal = typed(fresh, plan::solve(fresh, plan::free_bounds(fresh, false), four).bases);
    Options hurried;
    hurried.time_limit = 0;
    const Route quick = route(fresh, goal, hurried);
    const Route full = route(fresh, goal);
    ASSERT_EQ(full.method, Method::chain);
    EXPECT_TRUE(quick.complete);
    check_against_engine(fresh, goal, quick);
    ASSERT_EQ(quick.milestones.size(), full.milestones.size());
    for (std::size_t k = 0; k < full.milestones.size(); ++k) {
        const Milestone &q = quick.milestones[k], &f = full.milestones[k];
        SCOPED_TRACE("level " + to_text(f.level));
        ASSERT_TRUE(f.proven);
        EXPECT_LE(q.envelope, f.envelope);
        EXPECT_GE(q.bound, f.envelope);
        EXPECT_GE(q.envelope, q.kept);
        if (q.proven) {
            EXPECT_EQ(q.envelope, f.envelope);
        }
        // No search was started past the limit (each would overrun it), and
        // the route says it knows no bound.
        EXPECT_FALSE(q.proven);
        EXPECT_EQ(q.bound, std::numeric_limits<double>::infinity());
    }
}

// A sheet whose bases were typed but not yet updated is taken as Update
// would leave it: its figures are the engine's, not the stale ones.
TEST(RouteStale, ASheetNotYetUpdatedIsUpdatedFirst) {
    const Sheet fresh = new_sheet(ClassId::warr);
    Sheet stale = fresh;
    stale.rows[at(row_named("Sword"))].base = "30";
    stale.rows[at(row_named("Agility"))].base = "5";  // below its start: Update repairs it
    Bases b = bases_in(stale);
    b[at(row_named("Sword"))] += 4;
    b[at(row_named("Strength"))] += 3;
    const Sheet goal = typed(fresh, b);
    const Route r = route(stale, goal);
    check_against_engine(typed(fresh, bases_in(stale)), goal, r);
    EXPECT_EQ(build_after(stale, r, 0).xp, r.xp_from);
}

// A cancelled route says it is incomplete rather than pass for one.
TEST(RouteCancel, ACancelledRouteIsIncomplete) {
    const Pair p = pair_of(kSmall.front());
    const std::atomic<bool> cancelled{true};
    Options o;
    o.cancelled = &cancelled;
    EXPECT_FALSE(route(p.from, p.goal, o).complete);
}

// The plans done (or given up on, out of time), the progress says so before
// the walk; a cancel from there ends the walk at once, short of GOAL.
TEST(RouteCancel, ACancelAsTheWalkBeginsEndsIt) {
    const Pair p = pair_of(kSmall.front());
    struct Row {
        const char* name;
        Method method;
        double time_limit;
    };
    for (const Row& row : std::vector<Row>{{"exact", Method::exact, 30},
                                           {"chain", Method::chain, 30},
                                           {"chain, no time for its plans", Method::chain, 0}}) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> cancelled{false};
        std::vector<std::pair<int, int>> calls;
        Options o = options_of(kSmall.front());
        o.method = row.method;
        o.time_limit = row.time_limit;
        o.cancelled = &cancelled;
        o.progress = [&](int done, int total) {
            calls.emplace_back(done, total);
            if (done == total) cancelled = true;
        };
        const Route r = route(p.from, p.goal, o);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().first, calls.back().second);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto c) { return c.first == c.second; }), 1);
        EXPECT_FALSE(r.complete);
        EXPECT_TRUE(r.steps.empty());
        ASSERT_FALSE(r.milestones.empty());
    }
}

}  // namespace
}  // namespace quorvel::route
