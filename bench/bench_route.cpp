// The levelling route from a fresh character to the four-target plans of the
// plan benchmarks, and to every row at 250 or at its cap, a milestone at every
// level: the steps and every envelope point, each proven by the planner (the
// long routes say how many the time limit left unproven).

#include <benchmark/benchmark.h>

#include <algorithm>

#include "plan/plan.h"
#include "recalc/recalc.h"
#include "route/route.h"
#include "sheet/rules.h"

namespace {

using namespace quorvel;
using namespace quorvel::plan;

// Times route::route from a new sheet to a build that the planner finds first, outside the timed
// loop. Each benchmark passes its class and targets to run, which gives up if that build is not
// proven optimal. After the loop it reads the milestones of the last route, fails on an unproven
// one, and reports the rest as counters.
Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

void timed(benchmark::State& state, const Sheet& from, const Sheet& goal, bool all_proven) {
    route::Route r;
    for (auto _ : state) {
        r = route::route(from, goal);
        benchmark::DoNotOptimize(r.steps.data());
    }
    double at_envelope = 0, widest = 0, unproven = 0;
    for (const route::Milestone& m : r.milestones) {
        unproven += !m.proven;
        at_envelope += m.proven && m.gap == 0;
        widest = std::max(widest, m.gap);
    }
    if (all_proven && unproven > 0) {
        state.SkipWithError("an envelope point is not proven");
        return;
    }
    state.counters["steps"] = static_cast<double>(r.steps.size());
    state.counters["milestones"] = static_cast<double>(r.milestones.size());
    state.counters["at_envelope"] = at_envelope;
    state.counters["largest_gap"] = widest;
    state.counters["unproven"] = unproven;
}

void run(benchmark::State& state, ClassId id, std::vector<Target> targets) {
    const Sheet fresh = new_sheet(id);
    Question q;
    q.reach = std::move(targets);
    const Answer goal = solve(fresh, free_bounds(fresh, false), q);
    if (goal.outcome != Outcome::optimal || !goal.sheet) {
        state.SkipWithError("the plan is not proven optimal");
        return;
    }
    timed(state, fresh, *goal.sheet, true);
}

// A fresh sheet to every row the class can raise at `base`, or at its cap.
void every_row(benchmark::State& state, ClassId id, int base) {
    const Sheet fresh = new_sheet(id);
    Bases b = route::bases_of(fresh);
    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (!is_hidden_row(id, i)) b[row] = std::min<int>(base, fresh.cap[row]);
    }
    timed(state, fresh, typed_build(fresh, b), false);
}

void BM_RouteWarrior(benchmark::State& state) {
    run(state, ClassId::warr, {reach("Sword", 120), reach("weapon", 100), reach("armor", 60), reach("speed", 80)});
}
BENCHMARK(BM_RouteWarrior)->Unit(benchmark::kMillisecond);

void BM_RouteMage(benchmark::State& state) {
    run(state, ClassId::mage, {reach("Fire", 120), reach("Lightning", 100), reach("armor", 40), reach("speed", 50)});
}
BENCHMARK(BM_RouteMage)->Unit(benchmark::kMillisecond);

void BM_RouteSeyan(benchmark::State& state) {
    run(state, ClassId::seyan, {reach("Sword", 120), reach("weapon", 100), reach("armor", 60), reach("speed", 80)});
}
BENCHMARK(BM_RouteSeyan)->Unit(benchmark::kMillisecond);

constexpr int kCap = 1 << 20;

void BM_RouteWarriorEveryRow250(benchmark::State& state) { every_row(state, ClassId::warr, 250); }
BENCHMARK(BM_RouteWarriorEveryRow250)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RouteMageEveryRow250(benchmark::State& state) { every_row(state, ClassId::mage, 250); }
BENCHMARK(BM_RouteMageEveryRow250)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RouteSeyanEveryRow250(benchmark::State& state) { every_row(state, ClassId::seyan, 250); }
BENCHMARK(BM_RouteSeyanEveryRow250)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RouteSeyanEveryRowCap(benchmark::State& state) { every_row(state, ClassId::seyan, kCap); }
BENCHMARK(BM_RouteSeyanEveryRowCap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
