#include "cli/route_cli.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <optional>
#include <ostream>

#include "answers/route_answers.h"
#include "cli/cli_support.h"
#include "cli/plan_cli.h"
#include "plan/plan.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "sheet/rules.h"

namespace quorvel::cli {
namespace {

using plan::Goal;

// No build reaches a level this high; it keeps the milestones' arithmetic in an int.
constexpr double kMostEvery = 1e6;

constexpr const char* kNotAName = " is not a row with a final value, nor weapon, armor or speed";

// Read and checked before any file is.
answers::RouteAsk read_options(const RouteOptions& o) {
    answers::RouteAsk a;
    if (o.to_plan && !o.to.empty()) throw Usage{"--to and --to-plan cannot both be given"};
    if (!o.to_plan && o.to.empty()) throw Usage{"route needs --to GOAL or --to-plan"};
    const bool plan_given = !o.reach.empty() || !o.maximize.empty() || !o.budget.empty() || !o.level.empty();
    if (!o.to_plan && plan_given) throw Usage{"--reach, --maximize, --budget and --level go with --to-plan"};
    if (o.to_plan && o.reach.empty() && o.maximize.empty())
        throw Usage{"--to-plan needs --reach NAME=VALUE or --maximize NAME"};
    if (is_stdin(o.from) && is_stdin(o.to)) throw Usage{"- (standard input) can be given once"};
    for (const std::string& name : o.keep) {
        const auto g = plan::goal_from_name(name);
        if (!g) throw Usage{"--keep: " + quoted_start(name) + kNotAName};
        // A goal given again breaks no tie the first one left.
        if (std::find(a.keep.begin(), a.keep.end(), *g) == a.keep.end()) a.keep.push_back(*g);
    }
    const auto every = to_number(o.every);
    if (!every || !(*every >= 1) || *every != std::floor(*every))
        throw Usage{"--every: " + quoted_start(o.every) + " is not a whole number of levels above 0"};
    if (*every > kMostEvery)
        throw Usage{"--every: " + quoted_start(o.every) + " is more than " + to_text(kMostEvery) +
                    " levels, beyond any build"};
    a.every = static_cast<int>(*every);
    // As plan reads it: a route to a plan takes the same limit as one to a file.
    const answers::ReadNumber limit = answers::read_number(o.time_limit, answers::kLeastTimeLimit);
    if (!limit.value) throw Usage{"--time-limit: " + limit.problem};
    a.time_limit = *limit.value;
    return a;
}

Sheet loaded(const std::string& file, const Build& build) {
    if (!build.sheet) throw Failure{escaped(file) + ": " + build.problem};
    return *build.sheet;
}

// A class tag as GOAL is a fresh sheet, the one GOAL a fresh FROM has.
Sheet load_goal(const std::string& goal, const Sheet& from) {
    const auto id = class_from_tag(goal);
    if (!id) return loaded(goal, load_build(goal));
    const Sheet fresh = new_sheet(*id);
    if (from.id() == *id && route::bases_of(from) != route::bases_of(fresh))
        throw Failure{"GOAL " + escaped(goal) +
                      " is a fresh sheet, which is a GOAL only when FROM is fresh too: name a character file, a "
                      "build code or --to-plan"};
    return fresh;
}

// A class tag gives a fresh sheet, as plan's SOURCE does.
Sheet load_from(const std::string& from) { return loaded(from, answers::build_from(from)); }

// Copies what shapes the plan. The save, json and progress fields keep their defaults, since the
// plan is only a step towards the route and is not printed or saved itself.
PlanOptions plan_options(const RouteOptions& o) {
    PlanOptions p;
    p.source = o.from;
    p.reach = o.reach;
    p.maximize = o.maximize;
    p.budget = o.budget;
    p.level = o.level;
    p.time_limit = o.time_limit;
    return p;
}

// GOAL as the plan's answer for FROM, typed into FROM as a player would; a
// plan the time limit left unproven is said to be so on `err`.
Sheet planned_goal(const RouteOptions& o, const Sheet& from, std::ostream& err) {
    const PlanOptions p = plan_options(o);
    if (!o.level.empty() && o.budget.empty()) {
        const auto level = to_number(o.level);
        if (level && *level >= 0) {
            const answers::LevelBudget b = answers::level_budget(*level);
            if (!b.problem.empty()) throw Failure{b.problem};
        }
    }
    const answers::PlannedGoal g = answers::planned_goal(plan_ask(p), from);
    if (!g.usage.empty()) throw Usage{g.usage};
    if (!g.failed.empty()) {
        std::string m;
        for (const std::string& line : g.failed) m += (m.empty() ? "" : "\nquorvel-cli: ") + line;
        throw Failure{m};
    }
    if (!g.proven)
        print_error(err, "the plan is NOT proven optimal (the time limit ran out): GOAL is the best build found");
    return *g.goal;
}

int route_or_throw(const RouteOptions& o, std::ostream& out, std::ostream& err) {
    const answers::RouteAsk asked = read_options(o);  // a usage fault is told before any file is read
    const Sheet from = load_from(o.from);
    if (const std::string why = answers::route_problem(asked, from); !why.empty()) throw Usage{why};
    const Sheet goal = o.to_plan ? planned_goal(o, from, err) : load_goal(o.to, from);
    const std::string why = route::pair_problem(from, goal);
    if (!why.empty()) throw Failure{"no route from " + escaped(o.from) + " to " + escaped(o.to) + ": " + why};
    if (route::bases_of(from) == route::bases_of(goal) && !o.json) {
        out << "Nothing to raise: GOAL has the bases of FROM.\n";
        return kSuccess;
    }
    route::Options ro = answers::route_options(asked);
    bool shown = false;
    if (o.progress) {
        const auto started = std::chrono::steady_clock::now();
        ro.progress = [&err, &shown, started](int done, int total) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            if (seconds < 1) return;
            shown = true;
            err << "\rrouting: " << std::fixed << std::setprecision(1) << seconds << std::defaultfloat << " s, " << done
                << " of " << total << " parts   " << std::flush;
        };
    }
    const route::Route r = route::route(from, goal, ro);
    if (shown) err << "\r\033[K" << std::flush;
    print_route(o, from, r, out);
    return kSuccess;
}

}  // namespace

void print_route(const RouteOptions& o, const Sheet& from, const route::Route& r, std::ostream& out) {
    const int every = read_options(o).every;
    if (o.json)
        answers::write_route_json(o.from, o.to_plan ? std::nullopt : std::optional<std::string>(o.to), from, r, every,
                                  out);
    else
        answers::write_route_text(from, r, every, out);
}

int run_route(const RouteOptions& o, std::ostream& out, std::ostream& err) {
    return run_reporting("route", err, [&] { return route_or_throw(o, out, err); });
}

}  // namespace quorvel::cli
