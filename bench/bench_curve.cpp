// The plan window's price curve, the whole of it, as the window asks it of a
// fresh sheet with the default time limit: the most, the even points and the
// jump points, one plan at a time (as the window did) and two. Every point
// must be proven.

#include <benchmark/benchmark.h>

#include "answers/plan_answers.h"
#include "answers/price_curve.h"
#include "recalc/recalc.h"

namespace {

using namespace quorvel;

answers::CurveAsk fresh(ClassId id, const char* goal) {
    answers::CurveAsk ask(new_sheet(id));
    calculate_Click(ask.source);
    answers::PlanAsk plan;
    plan.reach = {{*plan::goal_from_name(goal), 0}};
    const answers::PlanQuestion pq = answers::plan_question(plan, ask.source);
    ask.bounds = pq.bounds;
    ask.goal = plan.reach.front().goal;
    ask.time_limit = pq.question.time_limit;
    return ask;
}

void run(benchmark::State& state, ClassId id, const char* goal) {
    const answers::CurveAsk ask = fresh(id, goal);
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t points = 0, proven = 0;
    for (auto _ : state) {
        points = proven = 0;
        answers::CurveCalls calls;
        calls.point = [&](const answers::PricePoint& p) {
            ++points;
            proven += p.proven ? 1 : 0;
        };
        if (!answers::price_curve(ask, nullptr, calls, threads)) {
            state.SkipWithError("the curve stopped");
            return;
        }
        if (proven != points || points == 0) {
            state.SkipWithError("a point is not proven");
            return;
        }
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["proven"] = static_cast<double>(proven);
}

void BM_CurveSeyanWeapon(benchmark::State& state) { run(state, ClassId::seyan, "weapon"); }
BENCHMARK(BM_CurveSeyanWeapon)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurveWarriorSword(benchmark::State& state) { run(state, ClassId::warr, "Sword"); }
BENCHMARK(BM_CurveWarriorSword)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurveMageArmor(benchmark::State& state) { run(state, ClassId::mage, "armor"); }
BENCHMARK(BM_CurveMageArmor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
