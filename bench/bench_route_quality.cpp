// How good the levelling route is, over fixed pairs of all classes: at every
// milestone the envelope less the route's first kept value, summed and at
// worst, beside the same for a plain greedy route (one raise at a time, the
// most kept value per experience) as a baseline. Counters, not times: each
// pair runs once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "recalc/recalc.h"
#include "route/route.h"
#include "sheet/convert.h"
#include "sheet/rules.h"

namespace {

using namespace quorvel;
using namespace quorvel::plan;

// One benchmark case: the route runs from `from` to `goal`. `keep` holds goal names in order of
// weight, and its first entry is the one the greedy baseline is measured on, so it must not be
// empty.
struct Pair {
    std::string name;
    Sheet from;
    Sheet goal;
    std::vector<const char*> keep;
    // Handed to the route's options as it stands; the pairs named "every 5" set 5 here.
    int every = 1;
};

// The name must be one that goal_from_name knows, as the result is dereferenced without a look.
Goal goal_named(const char* name) { return *goal_from_name(name); }

// The targets are texts such as "Sword=120". The solver's bases are typed back onto `from`, so the
// goal keeps the source's gear and its Hardcore and Maxing Bless states.
Sheet planned(const Sheet& from, const std::vector<const char*>& targets) {
    Question q;
    for (const char* t : targets) q.reach.push_back(*parse_target(t).target);
    return typed_build(from, solve(from, free_bounds(from, false), q).bases);
}

// Here the level's experience budget bounds the search and no target is set, so the goal is the
// build with the most of one value instead of one that meets a list.
Sheet maximized(const Sheet& from, const char* name, double level) {
    Question q;
    q.maximize = goal_named(name);
    q.budget = budget_for_level(level);
    return typed_build(from, solve(from, free_bounds(from, false), q).bases);
}

// `from` with each named row so much higher.
Sheet raised(const Sheet& from, const std::vector<std::pair<const char*, int>>& up) {
    // Names must be those of rows, because the goal's row serves as an index: "Speed Skill" fits
    // here, the measure "speed" does not.
    Bases b = route::bases_of(from);
    for (const auto& [name, by] : up) {
        const auto row = static_cast<std::size_t>(goal_named(name).row);
        // The cap wins over the raise: with a cap of 115, a base of 30 raised by 100 ends at 115,
        // not 130.
        b[row] = std::min<int>(from.cap[row], b[row] + by);
    }
    return typed_build(from, b);
}

// `from` with each named row 100 higher (or at its cap).
Sheet hundred_more(const Sheet& from, const std::vector<const char*>& names) {
    std::vector<std::pair<const char*, int>> up;
    for (const char* name : names) up.emplace_back(name, 100);
    return raised(from, up);
}

// A file a player keeps: gear on a few rows, Hardcore and Maxing Bless ticked.
Sheet geared(ClassId id, const std::vector<std::pair<const char*, const char*>>& gear) {
    Sheet s = new_sheet(id);
    s.hc = 1;
    s.maxbless = 1;
    // The caps of rows 0 to 2 are taken again because row_cap depends on the Hardcore state, and
    // setting `hc` directly leaves the ones new_sheet filled in.
    for (int i = 0; i <= 2; ++i) s.cap[static_cast<std::size_t>(i)] = row_cap(id, i, s.hc);
    for (const auto& [name, text] : gear) s.rows[static_cast<std::size_t>(goal_named(name).row)].gear = text;
    // Comes last, so that the figures take in the gear and both states.
    calculate_Click(s);
    return s;
}

// Also the target list of the Seyan'Du pairs.
const std::vector<const char*> kWarrior{"Sword=120", "weapon=100", "armor=60", "speed=80"};
const std::vector<const char*> kMage{"Fire=120", "Lightning=100", "armor=40", "speed=50"};

// Every goal is solved while this list is built, before any benchmark runs, so that work stays out
// of the pairs' times.
std::vector<Pair> pairs() {
    const Sheet warr = new_sheet(ClassId::warr), mage = new_sheet(ClassId::mage), seyan = new_sheet(ClassId::seyan);
    // The three partly raised builds are the starts of the +100 pairs, which thus measure a route
    // from the middle of a character's growth.
    const Sheet warr_mid = raised(warr, {{"Agility", 20}, {"Strength", 20}, {"Sword", 25}, {"Armor Skill", 15}});
    const Sheet mage_mid = raised(mage, {{"Wisdom", 20}, {"Intuition", 20}, {"Fire", 25}, {"Magic Shield", 15}});
    const Sheet seyan_mid = raised(seyan, {{"Agility", 20}, {"Strength", 20}, {"Sword", 25}, {"Bless", 15}});
    const Sheet warr_file = geared(ClassId::warr, {{"Sword", "12"}, {"Agility", "4"}, {"Armor Skill", "9"}});
    const Sheet mage_file = geared(ClassId::mage, {{"Fire", "10"}, {"Wisdom", "5"}});
    const Sheet seyan_file = geared(ClassId::seyan, {{"Sword", "8"}, {"Bless", "3"}});
    return {
        {"warrior, four targets, weapon", warr, planned(warr, kWarrior), {"weapon"}},
        {"mage, four targets, Fire", mage, planned(mage, kMage), {"Fire"}},
        {"seyan, four targets, weapon", seyan, planned(seyan, kWarrior), {"weapon"}},
        {"warrior, four targets, armor", warr, planned(warr, kWarrior), {"armor"}},
        {"warrior, four targets, every 5", warr, planned(warr, kWarrior), {"weapon"}, 5},
        {"mage, four targets, Fire, every 5", mage, planned(mage, kMage), {"Fire"}, 5},
        {"warrior +100 on six rows",
         warr_mid,
         hundred_more(warr_mid, {"Agility", "Strength", "Sword", "Attack", "Parry", "Armor Skill"}),
         {"weapon"}},
        {"mage +100 on six rows",
         mage_mid,
         hundred_more(mage_mid, {"Wisdom", "Intuition", "Fire", "Lightning", "Magic Shield", "Bless"}),
         {"Fire"}},
        {"seyan +100 on six rows",
         seyan_mid,
         hundred_more(seyan_mid, {"Agility", "Strength", "Sword", "Bless", "Fire", "Parry"}),
         {"weapon"}},
        {"warrior file: gear, Hardcore, Maxing Bless", warr_file, planned(warr_file, kWarrior), {"weapon"}},
        {"mage file: gear, Hardcore, Maxing Bless", mage_file, planned(mage_file, kMage), {"Fire"}},
        {"seyan file: gear, Hardcore, Maxing Bless", seyan_file, planned(seyan_file, kWarrior), {"weapon"}},
        {"warrior, maximize weapon at level 40", warr, maximized(warr, "weapon", 40), {"weapon"}},
        {"mage, maximize Fire at level 40", mage, maximized(mage, "Fire", 40), {"Fire"}},
        {"seyan, maximize armor at level 40", seyan, maximized(seyan, "armor", 40), {"armor"}},
        {"warrior, weapon then speed", warr, planned(warr, kWarrior), {"weapon", "speed"}},
        {"mage, Fire then Lightning", mage, planned(mage, kMage), {"Fire", "Lightning"}},
        {"mage, Bless then Fire", mage, planned(mage, kMage), {"Bless", "Fire"}},
        {"seyan, weapon then armor", seyan, planned(seyan, kWarrior), {"weapon", "armor"}},
        {"seyan +100, speed then weapon",
         seyan_mid,
         raised(seyan_mid, {{"Agility", 100}, {"Speed Skill", 100}, {"Sword", 100}, {"Strength", 60}}),
         {"speed", "weapon"}},
    };
}

// The greedy route's first kept value at each milestone: one raise at a time,
// the most of it per experience, the cheapest on a tie.
std::vector<double> greedy_kept(const Sheet& from, const Sheet& goal, const Goal& keep,
                                const std::vector<route::Milestone>& milestones) {
    Sheet now = from;
    calculate_Click(now);
    Bases b = route::bases_of(now);
    const Bases hi = route::bases_of(goal);
    // Every milestone begins with the start's own value, which stands wherever not even the first
    // raise is affordable.
    std::vector<double> kept(milestones.size(), goal_value(now, keep));
    // Each turn tries one more point on every row still below its goal, recalculates the whole
    // sheet for each try and keeps the best. One base grows by 1 per turn, so the loop ends when
    // no row is left to raise.
    for (;;) {
        int best = -1;
        double best_rate = 0, best_xp = 0;
        std::optional<Sheet> best_sheet;
        for (int i = 0; i < kRows; ++i) {
            const auto row = static_cast<std::size_t>(i);
            if (b[row] >= hi[row]) continue;
            Sheet s = now;
            s.rows[row].base = to_text(b[row] + 1);
            calculate_Click(s);
            const double xp = s.xp - now.xp;
            // The floor on the cost keeps a raise that costs nothing from dividing by zero. A gain
            // of 2 for 400 experience rates 0.005 and loses to a gain of 1 for 100, at 0.01.
            const double rate = (goal_value(s, keep) - goal_value(now, keep)) / std::max(xp, 1e-9);
            // The first candidate is taken whatever its rate, so the route goes on to the goal
            // even when no raise lifts the kept value. On equal rate and cost the lower row stays.
            if (best < 0 || rate > best_rate || (rate == best_rate && xp < best_xp)) {
                best = i, best_rate = rate, best_xp = xp;
                best_sheet = std::move(s);
            }
        }
        if (best < 0) return kept;
        ++b[static_cast<std::size_t>(best)];
        now = std::move(*best_sheet);
        // Later raises overwrite earlier ones, so each milestone ends with the last build it can
        // pay for. With milestones at 100 and 300 experience and builds at 80, 200 and 350, the
        // first keeps the value at 80 and the second the value at 200.
        for (std::size_t m = 0; m < milestones.size(); ++m)
            if (now.xp <= milestones[m].xp) kept[m] = goal_value(now, keep);
    }
}

void quality(benchmark::State& state, const Pair& pair) {
    route::Options o;
    for (const char* k : pair.keep) o.keep.push_back(goal_named(k));
    o.every = pair.every;
    route::Route r;
    for (auto _ : state) r = route::route(pair.from, pair.goal, o);
    // Runs after the timed loop, so the baseline adds nothing to the time. It is read at the
    // route's own milestones, which makes the two sums comparable point by point.
    const std::vector<double> greedy = greedy_kept(pair.from, pair.goal, o.keep.front(), r.milestones);
    double sum = 0, worst = 0, greedy_sum = 0, greedy_worst = 0, unproven = 0;
    for (std::size_t m = 0; m < r.milestones.size(); ++m) {
        const route::Milestone& ms = r.milestones[m];
        unproven += !ms.proven;
        sum += ms.gap;
        worst = std::max(worst, ms.gap);
        // A greedy value above the envelope counts as no gap, so it cannot offset gaps elsewhere:
        // envelope 120 against 114.5 adds 5.5, envelope 100 against 101 adds 0.
        const double g = round4(std::max(0.0, ms.envelope - greedy[m]));
        greedy_sum += g;
        greedy_worst = std::max(greedy_worst, g);
    }
    state.counters["milestones"] = static_cast<double>(r.milestones.size());
    state.counters["unproven"] = unproven;
    state.counters["gap_sum"] = round4(sum);
    state.counters["worst"] = worst;
    state.counters["greedy_gap_sum"] = round4(greedy_sum);
    state.counters["greedy_worst"] = greedy_worst;
}

}  // namespace

// The cases come from a list built at run time, so they are registered here by name instead of
// through the BENCHMARK macro, and this has to happen before RunSpecifiedBenchmarks. A filter on
// the command line can pick pairs by the names given here.
int main(int argc, char** argv) {
    const std::vector<Pair> all = pairs();
    for (const Pair& p : all)
        benchmark::RegisterBenchmark(("BM_RouteQuality/" + p.name).c_str(), quality, p)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
