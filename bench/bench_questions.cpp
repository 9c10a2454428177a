// The planner over a few hundred questions of the kind players ask, drawn from
// a fixed seed: each class, one to four targets (the rows the class shows and
// weapon, armor, speed) from a little above the source's value up to the most
// the class reaches, from a fresh sheet or from a build as a file holds it
// (gear, Hardcore, Maxing Bless, raised bases); some ask for the most of a goal
// within a level. Reported per run: the median, the 99th percentile and the
// slowest question, and how many were settled (proven optimal, or proven out
// of reach). The questions that were hardest once are among them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>

#include "answers/plan_answers.h"
#include "commands/commands.h"
#include "plan/plan.h"
#include "recalc/recalc.h"

namespace {

using namespace quorvel;
using namespace quorvel::plan;

// Each question gets this long; one that outlasts it counts as not settled.
constexpr double kTimeLimit = 10;
constexpr int kQuestions = 300;
constexpr unsigned kSeed = 20240617;

struct Asked {
    int number = 0;    // in the seeded order, for QUORVEL_QUESTIONS
    std::string text;  // as the command line would put it
    Sheet source = new_sheet(ClassId::warr);
    Question q;
};

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A build as a file could hold it: Hardcore and Maxing Bless ticked or not,
// gear on a third of the rows, a few bases raised.
Sheet file_source(ClassId id, std::mt19937& rng, std::string& text, int hc_wanted = -1, int maxbless_wanted = -1) {
    Sheet s = new_sheet(id);
    auto hc = static_cast<std::int16_t>(rng() % 2);
    auto maxbless = static_cast<std::int16_t>(rng() % 2);
    if (hc_wanted >= 0) hc = static_cast<std::int16_t>(hc_wanted);
    if (maxbless_wanted >= 0) maxbless = static_cast<std::int16_t>(maxbless_wanted);
    set_hc_state(s, hc);
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(id, i) || i == kProfession) continue;
        if (rng() % 3 == 0) s.rows[at(i)].gear = std::to_string(static_cast<int>(rng() % 41) - 4);
        if (rng() % 4 == 0) {
            const int top = std::min<int>(s.cap[at(i)], i <= 6 ? 60 : 80);
            s.rows[at(i)].base =
                std::to_string(s.start[at(i)] + static_cast<int>(rng() % at(top - s.start[at(i)] + 1)));
        }
    }
    calculate_Click(s);
    set_maxbless_state(s, maxbless);
    text = std::string(s.rules().tag) + ".txt(hc " + std::to_string(hc) + ", maxbless " + std::to_string(maxbless) +
           ", gear)";
    return s;
}

std::vector<Goal> goals_of(ClassId id) {
    std::vector<Goal> g = {{Measure::weapon, -1}, {Measure::armor, -1}, {Measure::speed, -1}};
    for (int i = 0; i < kBonusRows; ++i)
        if (!is_hidden_row(id, i)) g.push_back({Measure::row, i});
    return g;
}

std::vector<Asked> questions() {
    std::mt19937 rng(kSeed);
    std::vector<Asked> out;
    const ClassId classes[] = {ClassId::warr, ClassId::mage, ClassId::seyan};
    while (static_cast<int>(out.size()) < kQuestions) {
        const ClassId id = classes[rng() % 3];
        Asked a;
        const bool from_file = rng() % 3 == 0;
        a.text = from_file ? "" : std::string(class_rules(id).tag);
        a.source = from_file ? file_source(id, rng, a.text) : new_sheet(id);
        const Bounds bounds = free_bounds(a.source, false);
        const Sheet top = typed_build(a.source, bounds.hi);
        std::vector<Goal> pool = goals_of(id);
        std::shuffle(pool.begin(), pool.end(), rng);
        const bool maximize = rng() % 8 == 0;
        const int targets = maximize ? static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < targets; ++k) {
            const Goal g = pool[at(k)];
            const double from = goal_value(a.source, g), to = goal_value(top, g);
            if (to <= from) continue;
            // Mostly low and middling values, a few near the most.
            const double u = std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 1.5);
            const Target t{g, std::ceil(from + u * (to - from))};
            a.q.reach.push_back(t);
            a.text += " --reach \"" + goal_name(g) + "=" + number(t.value) + "\"";
        }
        if (maximize) {
            const double level = 20 + static_cast<double>(rng() % 100);
            a.q.maximize = pool[at(targets)];
            a.q.budget = budget_for_level(level);
            a.text += " --maximize \"" + goal_name(*a.q.maximize) + "\" --level " + number(level);
        } else if (a.q.reach.empty()) {
            continue;
        }
        a.q.time_limit = kTimeLimit;
        a.number = static_cast<int>(out.size());
        out.push_back(std::move(a));
    }
    // The questions that were hardest once stand among the others, from a
    // fresh sheet.
    const auto named = [&](std::vector<std::pair<const char*, double>> targets) {
        Asked a;
        a.text = "seyan";
        a.source = new_sheet(ClassId::seyan);
        for (const auto& [name, value] : targets) {
            a.q.reach.push_back({*goal_from_name(name), value});
            a.text += " --reach \"" + std::string(name) + "=" + number(value) + "\"";
        }
        a.q.time_limit = kTimeLimit;
        a.number = static_cast<int>(out.size());
        out.push_back(std::move(a));
    };
    named({{"weapon", 300}});
    named({{"speed", 300}});
    named({{"Bartering", 202}, {"weapon", 309}});
    named({{"weapon", 300}, {"armor", 200}, {"speed", 150}});
    return out;
}

// QUORVEL_QUESTIONS="3,17,250" keeps only those questions, to look into a few.
std::vector<Asked> only(std::vector<Asked> all) {
    const char* env = std::getenv("QUORVEL_QUESTIONS");
    if (!env || !*env) return all;
    std::vector<Asked> kept;
    std::istringstream in(env);
    for (std::string item; std::getline(in, item, ',');) {
        const auto n = static_cast<std::size_t>(std::stoul(item));
        if (n < all.size()) kept.push_back(all[n]);
    }
    return kept;
}

bool settled(Outcome o) { return o != Outcome::not_proven && o != Outcome::no_build; }

double seconds_of(const Asked& a, Outcome& outcome) {
    const auto t0 = std::chrono::steady_clock::now();
    const Answer ans = solve(a.source, free_bounds(a.source, false), a.q);
    outcome = ans.outcome;
    benchmark::DoNotOptimize(ans.xp);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto k = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(k, v.size() - 1)];
}

// A run's counters, in milliseconds, and how many questions were `done`.
void report(benchmark::State& state, const std::vector<double>& times, std::size_t slowest,
            const std::vector<Asked>& all, const char* done, int count) {
    state.counters["median_ms"] = 1000 * quantile(times, 0.5);
    state.counters["p99_ms"] = 1000 * quantile(times, 0.99);
    state.counters["slowest_ms"] = 1000 * times[slowest];
    state.counters[done] = count;
    state.counters["questions"] = static_cast<double>(all.size());
    state.SetLabel("slowest: plan " + all[slowest].text);
}

// Every question once per iteration; the counters are in milliseconds.
void BM_Questions(benchmark::State& state) {
    static const std::vector<Asked> all = only(questions());
    for (auto _ : state) {
        std::vector<double> times;
        int proven = 0;
        std::size_t slowest = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            Outcome o{};
            times.push_back(seconds_of(all[i], o));
            if (settled(o)) ++proven;
            if (times[i] > times[slowest]) slowest = i;
            if (all[i].number >= kQuestions)
                std::cerr << "named: " << times[i] << " s" << (settled(o) ? "" : ", not settled") << ": #"
                          << all[i].number << " plan " << all[i].text << "\n";
            else if (times[i] > 1 || !settled(o))
                std::cerr << "slow: " << times[i] << " s" << (settled(o) ? "" : ", not settled") << ": #"
                          << all[i].number << " plan " << all[i].text << "\n";
        }
        report(state, times, slowest, all, "settled", proven);
    }
}
BENCHMARK(BM_Questions)->Unit(benchmark::kSecond)->Iterations(1);

// The kind the set above seldom asks and players often do: a weapon value, a
// speed and one or two skills that read Wisdom and Intuition, all far up, for
// each class, from a fresh sheet (a Seyan'Du's and a Mage's own Bless feeding
// the stats) and from files with gear and Hardcore, Maxing Bless ticked or not.
// Timed as the whole command: the plan, then each target's own cost.
std::vector<Asked> hard_questions() {
    std::mt19937 rng(kSeed + 1);
    std::vector<Asked> out;
    const std::vector<std::vector<const char*>> skills = {{"Meditate"}, {"Perception", "Bartering"}};
    for (const ClassId id : {ClassId::warr, ClassId::mage, ClassId::seyan})
        for (int source = 0; source < 3; ++source)
            for (const auto& named : skills) {
                Asked a;
                a.text = source == 0 ? std::string(class_rules(id).tag) : "";
                a.source = source == 0 ? new_sheet(id) : file_source(id, rng, a.text, 1, source - 1);
                const Sheet top = typed_build(a.source, free_bounds(a.source, false).hi);
                std::vector<Goal> goals = {{Measure::weapon, -1}, {Measure::speed, -1}};
                for (const char* n : named) goals.push_back(*goal_from_name(n));
                for (const Goal& g : goals) {
                    const double from = goal_value(a.source, g), to = goal_value(top, g);
                    if (to < from + 10) continue;  // a row the class hides, or the weapon row it holds
                    const Target t{g, std::ceil(from + 0.6 * (to - from))};
                    a.q.reach.push_back(t);
                    a.text += " --reach \"" + goal_name(g) + "=" + number(t.value) + "\"";
                }
                a.q.time_limit = kTimeLimit;
                a.number = static_cast<int>(out.size());
                out.push_back(std::move(a));
            }
    return out;
}

void BM_HardQuestions(benchmark::State& state) {
    static const std::vector<Asked> all = hard_questions();
    for (auto _ : state) {
        std::vector<double> times;
        int proven = 0;
        std::size_t slowest = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            answers::PlanQuestion pq{all[i].q, free_bounds(all[i].source, false), {}};
            const answers::Planned planned = answers::plan_with_costs(all[i].source, pq);
            const Answer& ans = planned.answer;
            const auto& costs = planned.costs;
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            bool all_proven = ans.outcome == Outcome::optimal;
            for (const answers::TargetCost& c : costs) all_proven = all_proven && c.proven;
            if (all_proven) ++proven;
            if (times[i] > times[slowest]) slowest = i;
            std::cerr << "hard: " << times[i] << " s" << (all_proven ? "" : ", not all proven") << ": #"
                      << all[i].number << " plan " << all[i].text << "\n";
        }
        report(state, times, slowest, all, "proven", proven);
    }
}
BENCHMARK(BM_HardQuestions)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
