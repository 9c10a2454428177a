#include "plan_cli.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli_support.h"
#include "convert.h"
#include "experience.h"
#include "file_commands.h"
#include "json_number.h"
#include "plan.h"
#include "recalc.h"
#include "save_load.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;
using plan::Goal;
using plan::Measure;
using plan::Outcome;
using plan::Target;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

struct Usage {
    std::string message;
};
struct Failure {
    std::string message;
};

// A class tag gives a fresh sheet; anything else is a file (or - for stdin),
// loaded as Load does.
Sheet load_source(const std::string& source) {
    if (const auto id = class_from_tag(source)) return new_sheet(*id);
    Build build = load_build(source);
    if (!build.sheet) throw Failure{escaped(source) + ": " + build.problem};
    return std::move(*build.sheet);
}

double number_option(const std::string& text, const char* option, double least) {
    const auto v = to_number(text);
    if (!v || !std::isfinite(*v) || *v < least)
        throw Usage{std::string(option) + ": '" + text + "' is not a number" + (least > 0 ? " above 0" : "") +
                    (least == 0 ? " of 0 or more" : "")};
    return *v;
}

void check_usable(const Sheet& s, const Goal& g) {
    if (g.measure == Measure::row && is_hidden_row(s.id(), g.row))
        throw Usage{plan::goal_name(g) + " is not a row a " + std::string(s.rules().caption) + " can use"};
}

std::string target_text(const Target& t) { return plan::goal_name(t.goal) + ">=" + to_text(t.value); }

double level_number(const Sheet& s) { return to_number(s.level).value_or(1); }

struct SummaryLine {
    const char* name;
    Goal goal;
};
const SummaryLine kSummary[] = {
    {"Weapon", {Measure::weapon, -1}}, {"Armor", {Measure::armor, -1}}, {"Speed", {Measure::speed, -1}}};
double athlete(const Sheet& s) { return s.athl; }

// Experience spent on one row.
double row_xp(const Sheet& s, int row) {
    Sheet scratch = s;
    scratch.xp = 0;
    const double v = to_number(s.rows[at(row)].base).value_or(0);
    if (v >= s.start[at(row)] + 1) add_levels_one_by_one(scratch, row, v);
    return scratch.xp;
}

void print_text(const Sheet& before, const plan::Answer& a, const std::vector<Target>& targets,
                const std::optional<Goal>& maximize, double budget, const std::optional<double>& level,
                const std::string& saved, std::ostream& out) {
    const Sheet& after = *a.sheet;
    out << after.rules().caption << ": ";
    if (maximize)
        out << "the most " << plan::goal_name(*maximize) << " within " << group_thousands(budget) << " experience"
            << (level ? " (level " + to_text(*level) + ")" : "");
    else
        out << "the least experience";
    if (!targets.empty()) {
        out << (maximize ? " with " : " for ");
        for (std::size_t k = 0; k < targets.size(); ++k) out << (k ? ", " : "") << target_text(targets[k]);
    }
    out << '\n';
    if (a.outcome == Outcome::optimal) {
        out << "Proven optimal.\n";
    } else {
        out << "NOT proven optimal: the time limit ran out. ";
        if (maximize && a.value_bound > a.value) {
            out << "No build within the budget reaches more than " << to_text(a.value_bound) << " (gap "
                << to_text(a.value_bound - a.value) << ").\n";
        } else {
            const double gap = a.xp - a.lower_bound;
            out << "No build costs less than " << group_thousands(a.lower_bound) << " experience (gap "
                << group_thousands(gap) << ", " << to_text(round4(100 * gap / std::max(1.0, a.xp))) << "%).\n";
        }
    }
    out << "Experience " << group_thousands(before.xp) << " -> " << group_thousands(after.xp) << ", level "
        << before.level << " -> " << after.level << '\n';
    out << '\n';
    out << std::left << std::setw(14) << "Row" << std::right << std::setw(7) << "From" << std::setw(7) << "To"
        << std::setw(14) << "Experience" << '\n';
    bool any = false;
    for (int i = 0; i < kRows; ++i) {
        if (before.rows[at(i)].base == after.rows[at(i)].base) continue;
        any = true;
        const double d = row_xp(after, i) - row_xp(before, i);
        out << std::left << std::setw(14) << after.rows[at(i)].name << std::right << std::setw(7)
            << before.rows[at(i)].base << std::setw(7) << after.rows[at(i)].base << std::setw(14)
            << ((d > 0 ? "+" : "") + group_thousands(d)) << '\n';
    }
    if (!any) out << "(no row changes)\n";
    out << '\n';
    out << std::left << std::setw(20) << "Value" << std::right << std::setw(9) << "Before" << std::setw(9) << "After"
        << '\n';
    const auto line = [&](const std::string& name, double b, double v) {
        out << std::left << std::setw(20) << name << std::right << std::setw(9) << to_text(b) << std::setw(9)
            << to_text(v) << '\n';
    };
    std::vector<Goal> shown;
    for (const Target& t : targets) {
        line(target_text(t), plan::goal_value(before, t.goal), plan::goal_value(after, t.goal));
        shown.push_back(t.goal);
    }
    if (maximize && maximize->measure == Measure::row)
        line(plan::goal_name(*maximize), plan::goal_value(before, *maximize), plan::goal_value(after, *maximize));
    for (const SummaryLine& s : kSummary)
        line(s.name, plan::goal_value(before, s.goal), plan::goal_value(after, s.goal));
    line("Athlete", athlete(before), athlete(after));
    if (!saved.empty()) out << "\nSaved to " << saved << '\n';
}

void print_json(const std::string& source, const Sheet& before, const plan::Answer& a,
                const std::vector<Target>& targets, const std::optional<Goal>& maximize, double budget,
                const std::string& saved, std::ostream& out) {
    const Sheet& after = *a.sheet;
    Json j;
    j["source"] = source;
    j["class"] = std::string(after.rules().tag);
    j["proven"] = a.outcome == Outcome::optimal;
    j["xp_before"] = json_number(before.xp);
    j["xp_after"] = json_number(after.xp);
    j["level_before"] = json_number(level_number(before));
    j["level_after"] = json_number(level_number(after));
    if (maximize) {
        j["maximize"] = plan::goal_name(*maximize);
        j["budget"] = json_number(budget);
        j["value"] = json_number(a.value);
        j["value_bound"] = json_number(a.value_bound);
    } else {
        j["lower_bound"] = json_number(a.lower_bound);
    }
    Json changes = Json::array();
    for (int i = 0; i < kRows; ++i) {
        if (before.rows[at(i)].base == after.rows[at(i)].base) continue;
        changes.push_back(Json{{"row", i},
                               {"name", after.rows[at(i)].name},
                               {"from", json_number(to_number(before.rows[at(i)].base).value_or(0))},
                               {"to", json_number(to_number(after.rows[at(i)].base).value_or(0))},
                               {"xp", json_number(row_xp(after, i) - row_xp(before, i))}});
    }
    j["changes"] = std::move(changes);
    Json tj = Json::array();
    for (const Target& t : targets)
        tj.push_back(Json{{"name", plan::goal_name(t.goal)},
                          {"at_least", json_number(t.value)},
                          {"before", json_number(plan::goal_value(before, t.goal))},
                          {"after", json_number(plan::goal_value(after, t.goal))}});
    j["targets"] = std::move(tj);
    for (const auto& [key, sheet] : {std::pair<const char*, const Sheet*>{"before", &before}, {"after", &after}}) {
        Json s;
        for (const SummaryLine& l : kSummary) {
            std::string k = l.name;
            k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
            s[k] = json_number(plan::goal_value(*sheet, l.goal));
        }
        s["athlete"] = json_number(athlete(*sheet));
        j["summary_" + std::string(key)] = std::move(s);
    }
    j["saved"] = saved.empty() ? Json(nullptr) : Json(saved);
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

int plan_or_throw(const PlanOptions& o, std::ostream& out, std::ostream& err) {
    std::vector<Target> targets;
    for (const std::string& r : o.reach) {
        const plan::ParsedTarget p = plan::parse_target(r);
        if (!p.target) throw Usage{"--reach: " + p.error};
        targets.push_back(*p.target);
    }
    std::optional<Goal> maximize;
    if (!o.maximize.empty()) {
        maximize = plan::goal_from_name(o.maximize);
        if (!maximize)
            throw Usage{"--maximize: '" + o.maximize + "' is not a row with a final value, nor weapon, armor or speed"};
    }
    if (!maximize && targets.empty()) throw Usage{"plan needs --reach NAME=VALUE or --maximize NAME"};
    if (maximize && o.budget.empty() == o.level.empty())
        throw Usage{"--maximize needs one of --budget XP and --level L"};
    if (!maximize && !(o.budget.empty() && o.level.empty())) throw Usage{"--budget and --level go with --maximize"};
    const double time_limit = number_option(o.time_limit, "--time-limit", 1e-9);
    std::optional<double> level;
    double budget = -1;
    if (!o.budget.empty()) budget = std::floor(number_option(o.budget, "--budget", 0));
    if (!o.level.empty()) {
        level = number_option(o.level, "--level", 0);
        budget = plan::budget_for_level(*level);
        if (budget < 0) throw Failure{"no build shows a level of at most " + to_text(*level) + "; the least is 1"};
    }

    const Sheet source = load_source(o.source);
    for (const Target& t : targets) check_usable(source, t.goal);
    if (maximize) check_usable(source, *maximize);
    if (!o.save.empty() && !o.force && std::filesystem::exists(std::filesystem::symlink_status(o.save)))
        throw Failure{escaped(o.save) + " exists; --force replaces it"};

    const plan::Bounds bounds = plan::free_bounds(source, o.from_start);
    plan::Question q;
    q.reach = targets;
    q.maximize = maximize;
    q.budget = budget;
    q.time_limit = time_limit;
    bool shown = false;
    if (o.progress) {
        q.progress = [&err, &shown](const plan::Progress& p) {
            if (p.seconds < 1) return;
            shown = true;
            err << "\rplanning: " << std::fixed << std::setprecision(1) << p.seconds << std::defaultfloat << " s, best "
                << (p.best < 0 ? std::string("none yet") : group_thousands(p.best)) << ", bound "
                << group_thousands(p.bound) << "   " << std::flush;
        };
    }
    const plan::Answer a = plan::solve(source, bounds, q);
    if (shown) err << "\r\033[K" << std::flush;

    const std::string whose = o.from_start ? "the cheapest build in range" : "the source build";
    switch (a.outcome) {
        case Outcome::unreachable: {
            std::string m;
            for (const plan::Unreachable& u : a.unreachable)
                m += (m.empty() ? "" : "\nquorvel-cli: ") + plan::goal_name(u.target.goal) + " " +
                     to_text(u.target.value) + " cannot be reached: at most " + to_text(u.most) + " with this gear";
            throw Failure{m};
        }
        case Outcome::together: throw Failure{"these targets cannot all be reached in one build"};
        case Outcome::no_build:
            throw Failure{"the time limit ran out before any build was found; try a larger --time-limit"};
        case Outcome::over_budget: {
            std::string b = group_thousands(budget) + " experience";
            if (level) b += " (level " + to_text(*level) + ")";
            throw Failure{"a budget of " + b + " is below the " + group_thousands(a.least_xp) + " experience " +
                          (a.others_need_more ? std::string("that the other targets need") : "of " + whose)};
        }
        case Outcome::optimal:
        case Outcome::not_proven: break;
    }

    std::string saved;
    if (!o.save.empty()) {
        Sheet s = *a.sheet;
        s.model = o.save;
        FirstMessage prompter(true);  // Save asks first; the command line means yes
        DiskFiles disk;
        save_Click(s, prompter, disk);
        // The box's one text stands for every cause; here the system's is shown.
        if (!prompter.message.empty()) throw Failure{escaped(o.save) + ": cannot save: " + disk.failure()};
        saved = o.save;
    }
    if (o.json)
        print_json(o.source, source, a, targets, maximize, budget, saved, out);
    else
        print_text(source, a, targets, maximize, budget, level, saved, out);
    return 0;
}

}  // namespace

int run_plan(const PlanOptions& o, std::ostream& out, std::ostream& err) {
    try {
        return plan_or_throw(o, out, err);
    } catch (const Usage& u) {
        print_error(err, u.message);
        return kUsageError;
    } catch (const Failure& f) {
        print_error(err, f.message);
        return kFailure;
    } catch (const std::exception& e) {
        print_error(err, e.what());
        return kFailure;
    }
}

}  // namespace quorvel::cli
