// The levelling route from a fresh character to the four-target plans of the
// plan benchmarks, a milestone at every level: the steps and every envelope
// point, each proven by the planner.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "plan/plan.h"
#include "recalc/recalc.h"
#include "route/route.h"

namespace {

using namespace quorvel;
using namespace quorvel::plan;

// Times route::route from a new sheet to a build that the planner finds first, outside the timed
// loop. Each benchmark passes its class and targets to run, which gives up if that build is not
// proven optimal. After the loop it reads the milestones of the last route, fails on an unproven
// one, and reports the rest as counters.
Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

void run(benchmark::State& state, ClassId id, std::vector<Target> targets) {
    const Sheet fresh = new_sheet(id);
    Question q;
    q.reach = std::move(targets);
    const Answer goal = solve(fresh, free_bounds(fresh, false), q);
    if (goal.outcome != Outcome::optimal || !goal.sheet) {
        state.SkipWithError("the plan is not proven optimal");
        return;
    }
    // Declared outside the loop so that the last route is still there for the counters.
    route::Route r;
    for (auto _ : state) {
        r = route::route(fresh, *goal.sheet);
        benchmark::DoNotOptimize(r.steps.data());
    }
    double at_envelope = 0, widest = 0;
    for (const route::Milestone& m : r.milestones) {
        if (!m.proven) {
            state.SkipWithError("an envelope point is not proven");
            return;
        }
        // The comparison adds 1 for a gap of exactly zero and 0 otherwise: gaps of 0, 0 and 5 give
        // at_envelope 2 and largest_gap 5.
        at_envelope += m.gap == 0;
        widest = std::max(widest, m.gap);
    }
    state.counters["steps"] = static_cast<double>(r.steps.size());
    state.counters["milestones"] = static_cast<double>(r.milestones.size());
    state.counters["at_envelope"] = at_envelope;
    state.counters["largest_gap"] = widest;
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

}  // namespace
BENCHMARK_MAIN();
