// The planner on the questions players ask, and beside it the exhaustive
// search of the tests on a small space: the ratio is what the reasoning saves.

#include <benchmark/benchmark.h>

#include "oracle.h"
#include "plan/plan.h"
#include "recalc/recalc.h"

namespace {

using namespace quorvel;
using namespace quorvel::plan;

// Times solve on two kinds of question. The class benchmarks hand theirs to run, which starts from
// a new sheet and its free bounds. The two Reduced benchmarks share one source, one set of bounds
// and one target, so that the times of the planner and of the exhaustive search can be compared.
// reach dereferences what goal_from_name returns, so the name has to be one it knows.
Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

void run(benchmark::State& state, ClassId id, const Question& q) {
    const Sheet s = new_sheet(id);
    const Bounds b = free_bounds(s, false);
    for (auto _ : state) {
        const Answer a = solve(s, b, q);
        // A search that ends without a proof fails the benchmark, so that its time is not taken
        // for that of a solved question.
        if (a.outcome != Outcome::optimal) {
            state.SkipWithError("not proven optimal");
            return;
        }
        benchmark::DoNotOptimize(a.xp);
    }
}

void BM_PlanWarrior(benchmark::State& state) {
    Question q;
    q.reach = {reach("Sword", 120), reach("weapon", 100), reach("armor", 60), reach("speed", 80)};
    run(state, ClassId::warr, q);
}
BENCHMARK(BM_PlanWarrior)->Unit(benchmark::kMillisecond);

void BM_PlanMage(benchmark::State& state) {
    Question q;
    q.reach = {reach("Fire", 120), reach("Lightning", 100), reach("armor", 40), reach("speed", 50)};
    run(state, ClassId::mage, q);
}
BENCHMARK(BM_PlanMage)->Unit(benchmark::kMillisecond);

void BM_PlanSeyan(benchmark::State& state) {
    Question q;
    q.reach = {reach("Sword", 120), reach("weapon", 100), reach("armor", 60), reach("speed", 80)};
    run(state, ClassId::seyan, q);
}
BENCHMARK(BM_PlanSeyan)->Unit(benchmark::kMillisecond);

void BM_PlanMaximizeWeaponLevel40(benchmark::State& state) {
    Question q;
    // A goal on a measure other than a row carries -1 in place of the row index.
    q.maximize = Goal{Measure::weapon, -1};
    q.budget = budget_for_level(40);
    run(state, ClassId::warr, q);
}
BENCHMARK(BM_PlanMaximizeWeaponLevel40)->Unit(benchmark::kMillisecond);

// Agility and Strength 10..22 and Sword 1..30 free, Sword 40: 5,070 builds.
struct Reduced {
    Sheet source = new_sheet(ClassId::warr);
    Bounds bounds;
    Question q;
    Reduced() {
        bounds = free_bounds(source, false);
        // Closing every row to its lowest value first leaves open just the rows raised below. Rows
        // 5 and 6 then have 13 values each and row 9 has 30, and 13 * 13 * 30 = 5070. Done after
        // those lines, this would close them again.
        bounds.hi = bounds.lo;
        bounds.hi[5] = bounds.hi[6] = 22;
        bounds.hi[9] = 30;
        q.reach = {reach("Sword", 40)};
    }
};

void BM_ExhaustiveReduced(benchmark::State& state) {
    const Reduced r;
    for (auto _ : state) benchmark::DoNotOptimize(oracle::brute_force(r.source, r.bounds, r.q.reach).xp);
}
BENCHMARK(BM_ExhaustiveReduced)->Unit(benchmark::kMillisecond);

void BM_PlanReduced(benchmark::State& state) {
    const Reduced r;
    for (auto _ : state) benchmark::DoNotOptimize(solve(r.source, r.bounds, r.q).xp);
}
BENCHMARK(BM_PlanReduced)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
