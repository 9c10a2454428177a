#include "route/route.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <stdexcept>

#include "experience/experience.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::route {
namespace {

using plan::Bases;
using plan::Goal;
using plan::Measure;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

int row_named(const char* name) { return plan::goal_from_name(name)->row; }

// The build typed into a copy of `from` and recalculated: the engine alone,
// none of the planner's or the route's code.
Sheet typed(const Sheet& from, const Bases& bases) {
    Sheet s = from;
    for (int i = 0; i < kRows; ++i)
        if (bases[at(i)] != static_cast<int>(int_part(to_number(s.rows[at(i)].base).value_or(0))))
            s.rows[at(i)].base = std::to_string(bases[at(i)]);
    calculate_Click(s);
    return s;
}

Bases bases_in(const Sheet& s) {
    Bases b{};
    for (int i = 0; i < kRows; ++i) b[at(i)] = static_cast<int>(int_part(*to_number(s.rows[at(i)].base)));
    return b;
}

double value(const Sheet& s, const Goal& g) {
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
double exhaustive_envelope(Shown& shown, const Bases& lo, const Bases& hi, double xp) {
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
bool one_order_reaches_all(Shown& shown, const Bases& at_now, const Bases& hi, const std::vector<double>& xp,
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
void check_against_engine(const Sheet& from, const Sheet& goal, const Route& r) {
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
            for (std::size_t m = 0; m < r.milestones.size(); ++m)
                if (next.xp <= r.milestones[m].xp) kept_at[m] = value(next, r.keep.front());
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

Pair pair_of(const Case& c) {
    Sheet fresh = new_sheet(c.id);
    Bases b = bases_in(fresh);
    for (const auto& [row, base] : c.from) b[at(row_named(row))] = base;
    Pair p{typed(fresh, b), fresh};
    for (const auto& [row, up] : c.raise) b[at(row_named(row))] += up;
    p.goal = typed(fresh, b);
    return p;
}

Options options_of(const Case& c) {
    Options o;
    for (const char* k : c.keep) o.keep.push_back(*plan::goal_from_name(k));
    o.every = c.every;
    return o;
}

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

// A random build of any class and ticks, and a GOAL a few levels above it in a
// few rows (or many, past the size where every build is weighed).
Pair random_pair() {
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
