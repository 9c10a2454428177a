/*
 * Turns the options of the route command into a starting sheet and a goal sheet, has route::route
 * order the raises between them and prints the result as text or JSON. Options are checked first,
 * then FROM is loaded, and then GOAL is loaded or planned, which needs FROM. The helpers report
 * trouble by throwing Usage for a wrong request or Failure for one that cannot be met, and
 * run_route runs the whole inside run_reporting. print_route reads `every` from the options again,
 * so it needs nothing from the run that made the route.
 */
#include "cli/route_cli.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/cli_support.h"
#include "cli/json_number.h"
#include "cli/plan_cli.h"
#include "plan/plan.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;
using plan::Goal;

// No build reaches a level this high; it keeps the milestones' arithmetic in an int.
constexpr double kMostEvery = 1e6;

constexpr const char* kNotAName = " is not a row with a final value, nor weapon, armor or speed";

// Read and checked before any file is.
struct Asked {
    // In the order typed, without repeats. The order is a ranking: a later goal matters where the
    // earlier ones tie.
    std::vector<Goal> keep;
    int every = 1;
    double time_limit = 30;
};

// Stops at the first fault, so one message is given even when several options are wrong. The
// plan's options are only checked for being present; what they say is judged in planned_goal,
// which has the sheet.
Asked read_options(const RouteOptions& o) {
    Asked a;
    if (o.to_plan && !o.to.empty()) throw Usage{"--to and --to-plan cannot both be given"};
    if (!o.to_plan && o.to.empty()) throw Usage{"route needs --to GOAL or --to-plan"};
    // --time-limit is not counted among these, because it also bounds a route between two files.
    const bool plan_given = !o.reach.empty() || !o.maximize.empty() || !o.budget.empty() || !o.level.empty();
    if (!o.to_plan && plan_given) throw Usage{"--reach, --maximize, --budget and --level go with --to-plan"};
    if (o.to_plan && o.reach.empty() && o.maximize.empty())
        throw Usage{"--to-plan needs --reach NAME=VALUE or --maximize NAME"};
    // Standard input can be read to its end once, so it cannot supply both builds. With --to-plan,
    // `to` is empty and FROM may still be `-`.
    if (is_stdin(o.from) && is_stdin(o.to)) throw Usage{"- (standard input) can be given once"};
    for (const std::string& name : o.keep) {
        const auto g = plan::goal_from_name(name);
        if (!g) throw Usage{"--keep: " + quoted_start(name) + kNotAName};
        // A goal given again breaks no tie the first one left.
        if (std::find(a.keep.begin(), a.keep.end(), *g) == a.keep.end()) a.keep.push_back(*g);
    }
    const auto every = to_number(o.every);
    // Written as !(x >= 1) so that a NaN is refused too. 2.5 fails the floor comparison, while an
    // infinity would pass both tests and is stopped by the upper limit below.
    if (!every || !(*every >= 1) || *every != std::floor(*every))
        throw Usage{"--every: " + quoted_start(o.every) + " is not a whole number of levels above 0"};
    if (*every > kMostEvery)
        throw Usage{"--every: " + quoted_start(o.every) + " is more than " + to_text(kMostEvery) +
                    " levels, beyond any build"};
    // The value is now a whole number from 1 to 1000000, so the cast loses nothing.
    a.every = static_cast<int>(*every);
    const auto limit = to_number(o.time_limit);
    if (!limit || !std::isfinite(*limit) || *limit <= 0)
        throw Usage{"--time-limit: " + quoted_start(o.time_limit) + " is not a number above 0"};
    a.time_limit = *limit;
    return a;
}

// For a build that must exist: a file that gives no sheet becomes a Failure carrying the file's
// name and the reader's reason.
Sheet load(const std::string& file) {
    Build build = load_build(file);
    if (!build.sheet) throw Failure{escaped(file) + ": " + build.problem};
    return std::move(*build.sheet);
}

// A class tag gives a fresh sheet, as plan's SOURCE does.
Sheet load_from(const std::string& from) {
    // The tag is tried first, so `mage` means the class even where a file of that name exists.
    if (const auto id = class_from_tag(from)) return new_sheet(*id);
    return load(from);
}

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
    // Catches a level below what any build can show, such as --level 0 when the least is 1; a
    // negative budget_for_level is the sign of it. Text that is no number, a negative level, or a
    // level given together with a budget passes on to plan_question.
    if (!o.level.empty() && o.budget.empty()) {
        const auto level = to_number(o.level);
        if (level && *level >= 0 && plan::budget_for_level(*level) < 0)
            throw Failure{"no build shows a level of at most " + to_text(*level) + "; the least is 1"};
    }
    const PlanQuestion q = plan_question(p, from);
    if (!q.problem.empty()) throw Usage{q.problem};
    const plan::Answer a = plan::solve(from, q.bounds, q.question);
    const std::vector<std::string> failed = outcome_messages(p, a);
    if (!failed.empty()) {
        std::string m;
        // Lines after the first get the program's name here, because the whole text travels in one
        // Failure. Messages `a` and `b` become `a`, a line break and `quorvel-cli: b`.
        for (const std::string& line : failed) m += (m.empty() ? "" : "\nquorvel-cli: ") + line;
        throw Failure{m};
    }
    // Not a failure: the build found still serves as GOAL. The warning goes to `err` so that `out`
    // holds the route alone, which matters for JSON.
    if (a.outcome == plan::Outcome::not_proven)
        print_error(err, "the plan is NOT proven optimal (the time limit ran out): GOAL is the best build found");
    return plan::typed_build(from, a.bases);
}

std::string keep_names(const std::vector<Goal>& keep) {
    std::string out;
    for (std::size_t k = 0; k < keep.size(); ++k) out += (k ? ", then " : "") + plan::goal_name(keep[k]);
    return out;
}

// Columns as wide as their widest cell and two blanks; the first `left` aligned
// left, the others right.
void print_table(const std::vector<std::vector<std::string>>& rows, std::size_t left, std::ostream& out) {
    // The first row sets the number of columns, so `rows` must not be empty and no later row may
    // be longer than the first. Both callers put the headings there.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size() + 2);
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += c < left ? row[c] + pad : pad + row[c];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    }
}

void print_text(const Sheet& from, const route::Route& r, int every, std::ostream& out) {
    // A route without steps ends where it starts, so the starting values stand in for those of the
    // last step.
    const double xp_to = r.steps.empty() ? r.xp_from : r.steps.back().xp_after;
    const std::string level_to = r.steps.empty() ? r.level_from : r.steps.back().level_after;
    out << from.rules().caption << ": the route from level " << r.level_from << " to level " << level_to << ", keeping "
        << keep_names(r.keep) << '\n';
    out << "Experience " << group_thousands(r.xp_from) << " -> " << group_thousands(xp_to) << " in " << r.steps.size()
        << (r.steps.size() == 1 ? " step" : " steps") << "; milestones every "
        << (every == 1 ? std::string("level") : std::to_string(every) + " levels") << '\n';
    out << (r.method == route::Method::exact ? "Every order of raises weighed (a small space).\n"
                                             : "A chain of milestone plans.\n");
    out << route::summary(r) << '\n';
    out << '\n';
    std::vector<std::vector<std::string>> steps{{"Step", "Row", "From", "To", "Experience", "Total", "Level"}};
    // Each kept goal adds a heading, and a step's `kept` values fill these columns in the same
    // order. A step with more values than there are goals would outgrow the heading row that
    // print_table measures by.
    for (const Goal& g : r.keep) steps.front().push_back(plan::goal_name(g));
    for (std::size_t k = 0; k < r.steps.size(); ++k) {
        const route::Step& s = r.steps[k];
        std::vector<std::string> line{
            std::to_string(k + 1),       std::string(row_caption(s.row)), std::to_string(s.from), std::to_string(s.to),
            "+" + group_thousands(s.xp), group_thousands(s.xp_after),     s.level_after};
        for (const double v : s.kept) line.push_back(to_text(v));
        steps.push_back(std::move(line));
    }
    print_table(steps, 2, out);
    if (r.milestones.empty()) return;
    out << '\n';
    std::vector<std::vector<std::string>> ms{
        {"Level", "Experience", "After step", plan::goal_name(r.keep.front()), "Envelope", "Gap"}};
    for (const route::Milestone& m : r.milestones) {
        // m.step counts from 0 and the step table from 1, hence the added one. A proven envelope
        // stands bare; an unproven one shows its bound when that is finite, so 80 with a bound of
        // 84 reads `80 (at most 84)`. The gap cell stays blank unless the gap is above 0.
        ms.push_back({to_text(m.level), group_thousands(m.xp), std::to_string(m.step + 1), to_text(m.kept),
                      to_text(m.envelope) + (m.proven                 ? ""
                                             : std::isfinite(m.bound) ? " (at most " + to_text(m.bound) + ")"
                                                                      : " (not proven)"),
                      m.gap > 0 ? to_text(m.gap) : ""});
    }
    print_table(ms, 1, out);
}

// Stops at the end of the shorter list, so a goal without a value is left out. The ordered JSON
// type keeps the names in ranking order.
Json kept_json(const std::vector<Goal>& keep, const std::vector<double>& values) {
    Json j = Json::object();
    for (std::size_t k = 0; k < keep.size() && k < values.size(); ++k)
        j[plan::goal_name(keep[k])] = json_number(values[k]);
    return j;
}

void print_json(const RouteOptions& o, const Sheet& from, const route::Route& r, int every, std::ostream& out) {
    Json j;
    j["from"] = o.from;
    // A planned GOAL has no file, which null tells apart from a name.
    j["to"] = o.to_plan ? Json(nullptr) : Json(o.to);
    j["class"] = std::string(from.rules().tag);
    Json keep = Json::array();
    for (const Goal& g : r.keep) keep.push_back(plan::goal_name(g));
    j["keep"] = std::move(keep);
    j["every"] = every;
    j["method"] = r.method == route::Method::exact ? "exact" : "chain";
    j["xp_from"] = json_number(r.xp_from);
    // Levels are held as display text in the route and turned back into numbers here; text that
    // does not read as a number counts as level 1.
    j["level_from"] = json_number(to_number(r.level_from).value_or(1));
    j["kept_from"] = kept_json(r.keep, r.kept_from);
    Json steps = Json::array();
    for (const route::Step& s : r.steps)
        steps.push_back(Json{{"row", s.row},
                             {"name", std::string(row_caption(s.row))},
                             {"from", s.from},
                             {"to", s.to},
                             {"xp", json_number(s.xp)},
                             {"xp_after", json_number(s.xp_after)},
                             {"level_after", json_number(to_number(s.level_after).value_or(1))},
                             {"kept", kept_json(r.keep, s.kept)}});
    j["steps"] = std::move(steps);
    Json ms = Json::array();
    for (const route::Milestone& m : r.milestones)
        ms.push_back(Json{{"level", json_number(m.level)},
                          {"xp", json_number(m.xp)},
                          {"after_step", m.step + 1},
                          {"kept", json_number(m.kept)},
                          {"envelope", json_number(m.envelope)},
                          {"proven", m.proven},
                          {"bound", std::isfinite(m.bound) ? json_number(m.bound) : Json(nullptr)},
                          {"gap", json_number(m.gap)}});
    j["milestones"] = std::move(ms);
    // Indent -1 puts the object on one line. `replace` swaps bytes that are not valid UTF-8 for
    // the replacement character, where the default handler would throw; the file names are copied
    // in as typed and may hold such bytes.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

int route_or_throw(const RouteOptions& o, std::ostream& out, std::ostream& err) {
    const Asked asked = read_options(o);  // a usage fault is told before any file is read
    const Sheet from = load_from(o.from);
    // Which rows are hidden depends on the class, so this check has to wait for the sheet. Goals
    // with another measure name no row and are passed over.
    for (const Goal& g : asked.keep)
        if (g.measure == plan::Measure::row && is_hidden_row(from.id(), g.row))
            throw Usage{plan::goal_name(g) + " is not a row a " + std::string(from.rules().caption) + " can use"};
    const Sheet goal = o.to_plan ? planned_goal(o, from, err) : load(o.to);
    const std::string why = route::pair_problem(from, goal);
    if (!why.empty()) throw Failure{"no route from " + escaped(o.from) + " to " + escaped(o.to) + ": " + why};
    // Equal bases leave nothing to order. With --json the route is still made and printed, so that
    // a program reading `out` gets an object in this case too.
    if (route::bases_of(from) == route::bases_of(goal) && !o.json) {
        out << "Nothing to raise: GOAL has the bases of FROM.\n";
        return kSuccess;
    }
    route::Options ro;
    ro.keep = asked.keep;
    ro.every = asked.every;
    // Passed on in full, whatever time a --to-plan plan has already used.
    ro.time_limit = asked.time_limit;
    bool shown = false;
    if (o.progress) {
        const auto started = std::chrono::steady_clock::now();
        // Holds references to `err` and `shown`, so it must not be called after this function
        // returns.
        ro.progress = [&err, &shown, started](int done, int total) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // A run shorter than a second prints nothing, and `shown` then stays false so that no
            // erase sequence is sent either.
            if (seconds < 1) return;
            shown = true;
            // The carriage return lets each report overwrite the one before, and the trailing
            // blanks cover what a longer one left behind.
            err << "\rrouting: " << std::fixed << std::setprecision(1) << seconds << std::defaultfloat << " s, " << done
                << " of " << total << " parts   " << std::flush;
        };
    }
    const route::Route r = route::route(from, goal, ro);
    // Erases the progress line, so later output does not start behind its remains.
    if (shown) err << "\r\033[K" << std::flush;
    print_route(o, from, r, out);
    return kSuccess;
}

}  // namespace

void print_route(const RouteOptions& o, const Sheet& from, const route::Route& r, std::ostream& out) {
    // `every` is kept as text in the options, so they are read again; options that read_options
    // refuses throw Usage from here as well.
    const int every = read_options(o).every;
    if (o.json)
        print_json(o, from, r, every, out);
    else
        print_text(from, r, every, out);
}

int run_route(const RouteOptions& o, std::ostream& out, std::ostream& err) {
    return run_reporting("route", err, [&] { return route_or_throw(o, out, err); });
}

}  // namespace quorvel::cli
