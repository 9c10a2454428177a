// The price curve without its window: the even values first, the chosen one
// before them, each point the plan of its value alone; the jump points each
// halving a gap between points before it; the same calls in the same order
// however many plans run at once; and a cancel after which nothing is called.

#include "answers/price_curve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "answers/plan_answers.h"
#include "recalc/recalc.h"

namespace quorvel {
namespace {

using answers::PricePoint;

struct Case {
    const char* name;
    ClassId id;
    const char* goal;
    std::optional<double> chosen;
};

// Cheap curves of fresh sheets.
const Case kCases[] = {
    {"warrior Sword", ClassId::warr, "Sword", std::nullopt},  // a weapon skill, its jumps at the tens
    {"warrior Sword, 60 chosen", ClassId::warr, "Sword", 60},
    {"mage Fire, 100 chosen", ClassId::mage, "Fire", 100},    // a spell
    {"seyan Bless", ClassId::seyan, "Bless", std::nullopt},   // what feeds every stat
    {"warrior armor", ClassId::warr, "armor", std::nullopt},  // a summary value, in quarters
};

// As the plan window asks it: the sheet after Update, every row free from
// its base up, the default time limit.
answers::CurveAsk ask_of(const Case& c) {
    answers::CurveAsk ask(new_sheet(c.id));
    calculate_Click(ask.source);
    answers::PlanAsk plan;
    plan.reach = {{*plan::goal_from_name(c.goal), 0}};
    const answers::PlanQuestion pq = answers::plan_question(plan, ask.source);
    ask.bounds = pq.bounds;
    ask.goal = plan.reach.front().goal;
    ask.time_limit = pq.question.time_limit;
    ask.chosen = c.chosen;
    return ask;
}

struct Drawn {
    std::vector<std::pair<double, double>> ranges;
    std::vector<PricePoint> points;
    bool whole = false;
    int after_cancel = 0;  // calls made once the flag was set
};

// The curve, the flag set once `cancel_at` points have come.
Drawn curve(const answers::CurveAsk& ask, unsigned threads, std::optional<std::size_t> cancel_at = std::nullopt) {
    Drawn r;
    std::atomic<bool> cancelled{cancel_at == std::size_t{0}};
    answers::CurveCalls calls;
    calls.range = [&](double from, double most) {
        if (cancelled) ++r.after_cancel;
        r.ranges.emplace_back(from, most);
    };
    calls.point = [&](const PricePoint& p) {
        if (cancelled) ++r.after_cancel;
        r.points.push_back(p);
        if (r.points.size() == cancel_at) cancelled = true;
    };
    r.whole = answers::price_curve(ask, &cancelled, calls, threads);
    return r;
}

// A point as the plan of its value alone gives it.
void expect_plan_alone(const answers::CurveAsk& ask, const PricePoint& p) {
    plan::Question q;
    q.reach = {{ask.goal, p.value}};
    q.time_limit = ask.time_limit;
    const plan::Answer a = plan::solve(ask.source, ask.bounds, q);
    ASSERT_NE(a.outcome, plan::Outcome::unreachable);
    ASSERT_NE(a.outcome, plan::Outcome::together);
    EXPECT_EQ(p.found, a.sheet.has_value());
    EXPECT_EQ(p.proven, a.outcome == plan::Outcome::optimal);
    EXPECT_EQ(p.xp, a.xp);
    EXPECT_EQ(p.lower_bound, a.lower_bound);
    EXPECT_EQ(p.level, a.sheet ? a.sheet->level : std::string());
}

void expect_same(const PricePoint& got, const PricePoint& wanted) {
    EXPECT_EQ(got.value, wanted.value);
    EXPECT_EQ(got.found, wanted.found);
    EXPECT_EQ(got.proven, wanted.proven);
    EXPECT_EQ(got.xp, wanted.xp);
    EXPECT_EQ(got.lower_bound, wanted.lower_bound);
    EXPECT_EQ(got.level, wanted.level);
}

TEST(PriceCurve, EvenValuesThenJumpsEachThePlanOfItsValueAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const answers::CurveAsk ask = ask_of(c);
        const Drawn r = curve(ask, 2);
        EXPECT_TRUE(r.whole);
        ASSERT_EQ(r.ranges.size(), 1u);
        const auto [from, most] = r.ranges.front();
        EXPECT_EQ(from, plan::goal_value(ask.source, ask.goal));
        plan::Question beyond;
        beyond.reach = {{ask.goal, 1e9}};
        const plan::Answer out = plan::solve(ask.source, ask.bounds, beyond);
        ASSERT_FALSE(out.unreachable.empty());
        EXPECT_EQ(most, std::max(from, out.unreachable.front().most));

        // Every even value has its point (none lies beyond the most), the
        // chosen one first, then the most and the current value.
        const std::vector<double> even = answers::curve_values(from, most, c.chosen, answers::kEvenPoints);
        ASSERT_GE(r.points.size(), even.size());
        std::vector<double> first;
        for (std::size_t k = 0; k < even.size(); ++k) first.push_back(r.points[k].value);
        std::vector<double> sorted = first;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, even);
        const bool chosen_drawn = c.chosen && std::count(even.begin(), even.end(), *c.chosen) == 1;
        ASSERT_GE(first.size(), chosen_drawn ? 3u : 2u);
        if (chosen_drawn) first.erase(first.begin(), first.begin() + 1);
        EXPECT_EQ(first[0], most);
        EXPECT_EQ(first[1], from);
        EXPECT_EQ(chosen_drawn, c.chosen.has_value()) << "each case's chosen value lies between";

        // Each jump halves a gap between two found points that came before
        // it, with no found point inside.
        const std::size_t jumps = r.points.size() - even.size();
        EXPECT_LE(jumps, answers::kJumpPoints);
        EXPECT_GT(jumps, 0u);
        EXPECT_LE(r.points.size(), answers::planned_points(from, most, c.chosen));
        std::set<double> found, seen;
        for (std::size_t k = 0; k < r.points.size(); ++k) {
            const PricePoint& p = r.points[k];
            SCOPED_TRACE(p.value);
            EXPECT_TRUE(seen.insert(p.value).second) << "each value once";
            if (k >= even.size()) {
                const auto hi = found.upper_bound(p.value);
                ASSERT_TRUE(hi != found.begin() && hi != found.end());
                const double lo = *std::prev(hi);
                EXPECT_EQ(p.value, lo + std::floor((*hi - lo) / 2));
            }
            if (p.found) found.insert(p.value);
            expect_plan_alone(ask, p);
        }
    }
}

TEST(PriceCurve, TheSameCallsInTheSameOrderHoweverManyPlansRunAtOnce) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const answers::CurveAsk ask = ask_of(c);
        const Drawn one = curve(ask, 1);
        for (unsigned threads : {2u, 3u}) {
            SCOPED_TRACE(threads);
            const Drawn many = curve(ask, threads);
            EXPECT_EQ(many.whole, one.whole);
            EXPECT_EQ(many.ranges, one.ranges);
            ASSERT_EQ(many.points.size(), one.points.size());
            for (std::size_t k = 0; k < one.points.size(); ++k) expect_same(many.points[k], one.points[k]);
        }
    }
}

// Cancelled before it begins, after the chosen point, or among the even
// points while other plans run: it ends, says so, and calls nothing more.
TEST(PriceCurve, CancelledItCallsNothingMore) {
    const answers::CurveAsk seyan = ask_of({"seyan weapon, 20 chosen", ClassId::seyan, "weapon", 20});
    const answers::CurveAsk warrior = ask_of(kCases[0]);
    const std::pair<const answers::CurveAsk*, std::size_t> cases[] = {{&seyan, 0}, {&seyan, 1}, {&warrior, 7}};
    for (const auto& [ask, at] : cases) {
        SCOPED_TRACE(at);
        for (unsigned threads : {1u, 2u}) {
            SCOPED_TRACE(threads);
            const Drawn r = curve(*ask, threads, at);
            EXPECT_FALSE(r.whole);
            EXPECT_EQ(r.after_cancel, 0);
            EXPECT_EQ(r.points.size(), at);
            EXPECT_EQ(r.ranges.size(), at == 0 ? 0u : 1u);
            for (const PricePoint& p : r.points) EXPECT_TRUE(p.proven);
        }
    }
}

}  // namespace
}  // namespace quorvel
