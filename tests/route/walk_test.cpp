// The walk and the spaces weigh the builds they look at without a Sheet where
// they can: every raise they choose and every stop they find is the one the
// engine alone would give.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <limits>

#include "route/methods.h"
#include "route/route_support.h"

namespace quorvel::route {
namespace {

using namespace testing;
using detail::Weighing;

constexpr double kNever = -std::numeric_limits<double>::infinity();

std::vector<detail::Raise> walked(const Sheet& from, const Bases& to, const std::vector<Goal>& keep, std::size_t order,
                                  double settled, Weighing weighing) {
    const Options options;
    const detail::Clock clock(options);
    detail::Walker w(from, keep, order, clock, weighing);
    EXPECT_TRUE(w.order_to(to, settled));
    return w.raises();
}

// The raises of both ways of weighing, one by one.
void expect_same_walk(const Sheet& from, const Bases& to, const std::vector<Goal>& keep, std::size_t order,
                      double settled) {
    const std::vector<detail::Raise> fast = walked(from, to, keep, order, settled, Weighing::fast);
    const std::vector<detail::Raise> engine = walked(from, to, keep, order, settled, Weighing::engine);
    ASSERT_EQ(fast.size(), engine.size());
    for (std::size_t k = 0; k < fast.size(); ++k) {
        SCOPED_TRACE("raise " + std::to_string(k + 1));
        EXPECT_EQ(fast[k].row, engine[k].row);
        EXPECT_EQ(fast[k].to, engine[k].to);
        EXPECT_EQ(fast[k].xp_after, engine[k].xp_after);
        EXPECT_EQ(fast[k].level_after, engine[k].level_after);
        EXPECT_EQ(fast[k].kept, engine[k].kept);
        if (::testing::Test::HasFailure()) return;
    }
}

struct WalkCase {
    const char* name;
    ClassId id;
    void (*setup)(Sheet&);  // ticks, gear and bases of FROM
    int up;                 // every row the class can raise goes this far
    std::vector<const char*> keep;
    std::size_t order;
    double settled;  // of the way from FROM to GOAL in experience; 0 for none
};

void gear_and_athlete(Sheet& s) {
    s.athl = 9;
    s.rows[9].gear = "12";
    s.rows[13].gear = "25";
    s.rows[19].gear = "6";
}

void hardcore_maxing_bless(Sheet& s) {
    s.hc = 1;
    for (int i = 0; i <= 2; ++i) s.cap[at(i)] = row_cap(s.id(), i, s.hc);
    s.maxbless = 1;
    s.bless = 1000;
    s.rows[4].gear = "30";
    s.rows[25].gear = "10";
}

void profession_gear(Sheet& s) {
    s.athl = 12;
    s.rows[kProfession].gear = "3";
    s.rows[kProfession].base = "20";
}

// An own Bless value of exactly Maxing Bless's, the box unticked: the engine
// works it out again on every build.
void own_bless_at_maxed(Sheet& s) {
    s.rows[3].base = s.rows[4].base = "480";
    s.rows[21].base = "462";
    s.rows[21].gear = "250";
}

// Ticked, but with another value: the value hangs on the order of the
// recalculations.
void ticked_without_value(Sheet& s) {
    s.maxbless = 1;
    s.bless = 0;
}

void none(Sheet&) {}

TEST(WalkWeighing, TheEnginesRaises) {
    const std::vector<WalkCase> cases = {
        {"warrior from a fresh sheet", ClassId::warr, none, 24, {"weapon"}, 1, 0},
        {"warrior with gear, two keeps", ClassId::warr, gear_and_athlete, 18, {"armor", "weapon"}, 2, 0.5},
        {"mage hardcore with Maxing Bless", ClassId::mage, hardcore_maxing_bless, 14, {"armor", "Fire"}, 1, 0.3},
        {"seyan with Profession gear", ClassId::seyan, profession_gear, 12, {"speed", "weapon", "Bless"}, 3, 0.7},
        {"seyan own Bless at the maxed value", ClassId::seyan, own_bless_at_maxed, 10, {"Wisdom", "Bless"}, 2, 0},
        {"seyan ticked without the value", ClassId::seyan, ticked_without_value, 8, {"Wisdom"}, 1, 0},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet from = new_sheet(c.id);
        c.setup(from);
        calculate_Click(from);
        if (c.setup == own_bless_at_maxed) {
            EXPECT_EQ(from.bless, 1000);
        }
        Bases to = bases_in(from);
        for (int i = 0; i < kRows; ++i)
            if (!is_hidden_row(c.id, i)) to[at(i)] = std::min<int>(from.cap[at(i)], to[at(i)] + c.up);
        std::vector<Goal> keep;
        for (const char* k : c.keep) keep.push_back(*plan::goal_from_name(k));
        const double goal_xp = typed(from, to).xp;
        const double settled = c.settled > 0 ? from.xp + c.settled * (goal_xp - from.xp) : kNever;
        expect_same_walk(from, to, keep, c.order, settled);
    }
}

// Up to every cap, with or without Hardcore, the weigher is exact: a walk
// anywhere is weighed without a Sheet.
TEST(WalkWeighing, ExactUpToEveryCap) {
    for (const ClassId id : {ClassId::warr, ClassId::mage, ClassId::seyan}) {
        for (std::int16_t hc = 0; hc <= 2; ++hc) {
            SCOPED_TRACE(std::string(class_rules(id).caption) + ", Hardcore " + std::to_string(hc));
            Sheet s = new_sheet(id);
            s.hc = hc;
            for (int i = 0; i <= 2; ++i) s.cap[at(i)] = row_cap(id, i, s.hc);
            calculate_Click(s);
            plan::Bounds b{bases_in(s), {}};
            for (int i = 0; i < kRows; ++i) b.hi[at(i)] = s.cap[at(i)];
            const plan::Weigher w(s, b);
            EXPECT_TRUE(w.exact());
            EXPECT_EQ(w.xp(b.hi), typed(s, b.hi).xp);
        }
    }
}

std::vector<Goal> random_keep() {
    std::vector<Goal> keep;
    const int n = *rc::gen::inRange(1, 4);
    for (int k = 0; k < n; ++k) keep.push_back(*rc::gen::elementOf(kKeep));
    return keep;
}

RC_GTEST_PROP(WalkWeighingProperties, TheEnginesRaisesOnRandomPairs, ()) {
    const Pair p = random_pair();
    const std::vector<Goal> keep = random_keep();
    const auto order = static_cast<std::size_t>(*rc::gen::inRange<int>(1, static_cast<int>(keep.size()) + 1));
    const double settled =
        *rc::gen::arbitrary<bool>() ? kNever : p.from.xp + *rc::gen::inRange(0, 101) / 100.0 * (p.goal.xp - p.from.xp);
    expect_same_walk(p.from, bases_in(p.goal), keep, order, settled);
    RC_ASSERT(!::testing::Test::HasFailure());
}

// A space's best path is the engine's, within a reach or without.
RC_GTEST_PROP(WalkWeighingProperties, TheEnginesStopsInASpace, ()) {
    const Pair p = random_pair();
    const Bases lo = bases_in(p.from), hi = bases_in(p.goal);
    RC_PRE(detail::space_size(lo, hi) <= 3000);
    const std::vector<Goal> keep = random_keep();
    const std::vector<detail::Point> points = detail::milestone_points(p.from.xp, p.goal.xp, 1);
    const double reach = *rc::gen::arbitrary<bool>() || points.empty() ? -kNever : points.back().xp;
    const std::size_t order = keep.size();
    const Options options;
    const detail::Clock clock(options);
    detail::Space fast(p.from, lo, hi, keep, reach, Weighing::fast);
    detail::Space engine(p.from, lo, hi, keep, reach, Weighing::engine);
    RC_ASSERT(fast.weigh(clock, 3000));
    RC_ASSERT(engine.weigh(clock, 3000));
    RC_ASSERT(fast.stops(points, order, clock) == engine.stops(points, order, clock));
    RC_ASSERT(fast.stops(points, 1, clock) == engine.stops(points, 1, clock));
}

}  // namespace
}  // namespace quorvel::route
