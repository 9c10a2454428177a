/*
 * Answers one planning question: the options become targets or a goal to maximize, the source
 * becomes a sheet, the solver searches from it, and the result is printed as text or JSON.
 * plan_or_throw sets the order: options are checked before the source is loaded, the save target
 * before the search, and saving comes before printing. Problems travel as Usage or Failure
 * exceptions until run_reporting or plan_question takes them. A solved build is loaded back from
 * its own file text and compared before it is used, so what is printed and saved is what a load
 * gives.
 */
#include "cli/plan_cli.h"

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "cli/cli_support.h"
#include "cli/json_number.h"
#include "experience/experience.h"
#include "files/character_file.h"
#include "files/file_commands.h"
#include "files/save_load.h"
#include "plan/plan.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;
using plan::Goal;
using plan::Measure;
using plan::Outcome;
using plan::Target;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Says yes to questions, so that a load is not called off at one, and remembers just that
// something was told, not what.
class Silent : public Prompter {
public:
    bool ask_ok_cancel(std::string_view, std::string_view) override { return true; }
    void tell(std::string_view, std::string_view) override { told = true; }
    bool told = false;
};

// Lets load_Click read a build that exists as text in memory. The path is ignored and writing is
// refused.
class Memory : public FileAccess {
public:
    explicit Memory(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::string> read(const std::string&) override { return bytes_; }
    bool write(const std::string&, std::string_view) override { return false; }

private:
    std::string bytes_;
};

// A class tag gives a fresh sheet; anything else is a file (or - for stdin),
// loaded as Load does.
Sheet load_source(const std::string& source) {
    // The tag is tried first, so a file whose bare name is a class tag is not opened under that
    // name.
    if (const auto id = class_from_tag(source)) return new_sheet(*id);
    Build build = load_build(source);
    if (!build.sheet) throw Failure{escaped(source) + ": " + build.problem};
    return std::move(*build.sheet);
}

// `least` is itself allowed, and it also picks the wording. With 1e-9, the text "0" fails and is
// called not a number "above 0"; with 0, the text "-1" fails and is called not a number "of 0 or
// more". Infinities and NaN are refused in both cases.
double number_option(const std::string& text, const char* option, double least) {
    const auto v = to_number(text);
    if (!v || !std::isfinite(*v) || *v < least)
        throw Usage{std::string(option) + ": " + quoted_start(text) + " is not a number" +
                    (least > 0 ? " above 0" : "") + (least == 0 ? " of 0 or more" : "")};
    return *v;
}

// Needs the sheet because which rows are hidden depends on the class, so this can't be part of
// read_question, which runs before the source is loaded.
void check_usable(const Sheet& s, const Goal& g) {
    if (g.measure == Measure::row && is_hidden_row(s.id(), g.row))
        throw Usage{plan::goal_name(g) + " is not a row a " + std::string(s.rules().caption) + " can use"};
}

std::string target_text(const Target& t) { return plan::goal_name(t.goal) + ">=" + to_text(t.value); }

// The level is kept as text on the sheet; text that is not a number counts as level 1.
double level_number(const Sheet& s) { return to_number(s.level).value_or(1); }

// The name is the label of the text table and, with its first letter lowered, the key in the JSON
// summaries.
struct SummaryLine {
    const char* name;
    Goal goal;
};
// The row is -1 because these goals are not rows. Athlete has no entry here: it is read straight
// from the sheet, so both printers add it themselves.
const SummaryLine kSummary[] = {
    {"Weapon", {Measure::weapon, -1}}, {"Armor", {Measure::armor, -1}}, {"Speed", {Measure::speed, -1}}};
double athlete(const Sheet& s) { return s.athl; }

// Experience spent on one row.
double row_xp(const Sheet& s, int row) { return row_experience(s, row, to_number(s.rows[at(row)].base).value_or(0)); }

// Columns as wide as their widest cell and two blanks, and no narrower than
// `widths`; the first is aligned left, the others right.
void print_table(const std::vector<std::vector<std::string>>& rows, std::vector<std::size_t> widths,
                 std::ostream& out) {
    // `widths` needs an entry for each column. A cell of 8 characters in a column of width 7
    // widens it to 10 for the whole table, which is why all rows are measured before one is
    // written.
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size() + 2);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out << (c == 0 ? std::left : std::right) << std::setw(static_cast<int>(widths[c])) << row[c];
        out << '\n';
    }
}

// The answer must hold a sheet, so outcomes that outcome_messages() reports as failures have to be
// sorted out before this is called.
void print_text(const Sheet& before, const plan::Answer& a, const std::vector<Target>& targets,
                const std::optional<Goal>& maximize, double budget, const std::optional<double>& level,
                const std::string& saved, const std::vector<TargetCost>& costs, std::ostream& out) {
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
        // A maximizing search can stop with its value already equal to the bound. Then only the
        // cost is still open, and the gap is given in experience, as it is for a question without
        // a goal to maximize.
        if (maximize && a.value_bound > a.value) {
            out << "No build within the budget reaches more than " << to_text(a.value_bound) << " (gap "
                << to_text(a.value_bound - a.value) << ").\n";
        } else {
            // With 200,000 experience against a lower bound of 190,000 the gap is 10,000, or 5%.
            // The divisor is at least 1, so a build that costs nothing does not divide by zero.
            const double gap = a.xp - a.lower_bound;
            out << "No build costs less than " << group_thousands(a.lower_bound) << " experience (gap "
                << group_thousands(gap) << ", " << to_text(round4(100 * gap / std::max(1.0, a.xp))) << "%).\n";
        }
    }
    out << "Experience " << group_thousands(before.xp) << " -> " << group_thousands(after.xp) << ", level "
        << before.level << " -> " << after.level << '\n';
    out << '\n';
    std::vector<std::vector<std::string>> changes{{"Row", "From", "To", "Experience"}};
    for (int i = 0; i < kRows; ++i) {
        // The bases are compared as text, so a row is listed when its text differs, even if both
        // texts stand for the same number.
        if (before.rows[at(i)].base == after.rows[at(i)].base) continue;
        const double d = row_xp(after, i) - row_xp(before, i);
        changes.push_back({after.rows[at(i)].name, before.rows[at(i)].base, after.rows[at(i)].base,
                           (d > 0 ? "+" : "") + group_thousands(d)});
    }
    print_table(changes, {14, 7, 7, 14}, out);
    // One entry means that the heading is alone.
    if (changes.size() == 1) out << "(no row changes)\n";
    out << '\n';
    std::vector<std::vector<std::string>> values{{"Value", "Before", "After"}};
    const auto line = [&](const std::string& name, double b, double v) {
        values.push_back({name, to_text(b), to_text(v)});
    };
    for (const Target& t : targets)
        line(target_text(t), plan::goal_value(before, t.goal), plan::goal_value(after, t.goal));
    // Weapon, armor and speed come with the summary lines below, so just a maximized row needs a
    // line of its own.
    if (maximize && maximize->measure == Measure::row)
        line(plan::goal_name(*maximize), plan::goal_value(before, *maximize), plan::goal_value(after, *maximize));
    for (const SummaryLine& s : kSummary)
        line(s.name, plan::goal_value(before, s.goal), plan::goal_value(after, s.goal));
    line("Athlete", athlete(before), athlete(after));
    print_table(values, {20, 9, 9}, out);
    // Costs are matched to targets by position. The list is empty for a maximizing question or a
    // cancelled search, and the table is then left out.
    if (costs.size() == targets.size() && !costs.empty()) {
        out << '\n';
        std::vector<std::vector<std::string>> own{{"Target", "On its own"}};
        for (std::size_t k = 0; k < targets.size(); ++k)
            own.push_back(
                {target_text(targets[k]), group_thousands(costs[k].saved) + (costs[k].proven ? "" : " (not proven)")});
        print_table(own, {20, 12}, out);
    }
    if (!saved.empty()) out << "\nSaved to " << escaped(saved) << '\n';
}

// Takes the same answer as print_text(), with the same need for a sheet. Keys appear in the order
// they are assigned, since Json is the ordered type, so moving a block moves its output.
void print_json(const std::string& source, const Sheet& before, const plan::Answer& a,
                const std::vector<Target>& targets, const std::optional<Goal>& maximize, double budget,
                const std::string& saved, const std::vector<TargetCost>& costs, std::ostream& out) {
    const Sheet& after = *a.sheet;
    Json j;
    j["source"] = source;
    j["class"] = std::string(after.rules().tag);
    j["proven"] = a.outcome == Outcome::optimal;
    j["xp_before"] = json_number(before.xp);
    j["xp_after"] = json_number(after.xp);
    j["level_before"] = json_number(level_number(before));
    j["level_after"] = json_number(level_number(after));
    // The fields differ by question: budget, value and its bound exist for a goal to maximize, the
    // lower bound on experience otherwise. A reader has to test for the key.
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
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const Target& t = targets[k];
        Json tk{{"name", plan::goal_name(t.goal)},
                {"at_least", json_number(t.value)},
                {"before", json_number(plan::goal_value(before, t.goal))},
                {"after", json_number(plan::goal_value(after, t.goal))}};
        // Both keys are absent, not null, when the costs were not worked out.
        if (costs.size() == targets.size()) {
            tk["cost_alone"] = json_number(costs[k].saved);
            tk["cost_alone_proven"] = costs[k].proven;
        }
        tj.push_back(std::move(tk));
    }
    j["targets"] = std::move(tj);
    // Builds summary_before and summary_after from the same code, so that the two objects have the
    // same keys.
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
    // A file name need not be valid UTF-8, and dump() throws on such bytes by default; the replace
    // handler writes a substitute character instead.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// The question the options ask, read and checked before any file is.
struct Asked {
    std::vector<Target> targets;
    std::optional<Goal> maximize;
    // Stays at -1 unless --budget or --level sets it, and those are accepted only together with a
    // goal to maximize.
    double budget = -1;
    std::optional<double> level;
    double time_limit = 30;
};

// Depends on the options alone, so it can be called again wherever the parsed question is needed,
// as outcome_messages() and print_answer() do. The order of the checks decides which message is
// shown when several things are wrong.
Asked read_question(const PlanOptions& o) {
    Asked q;
    for (const std::string& r : o.reach) {
        const plan::ParsedTarget p = plan::parse_target(r, quoted_start);
        if (!p.target) throw Usage{"--reach: " + p.error};
        q.targets.push_back(*p.target);
    }
    if (!o.maximize.empty()) {
        q.maximize = plan::goal_from_name(o.maximize);
        if (!q.maximize)
            throw Usage{"--maximize: " + quoted_start(o.maximize) +
                        " is not a row with a final value, nor weapon, armor or speed"};
    }
    if (!q.maximize && q.targets.empty()) throw Usage{"plan needs --reach NAME=VALUE or --maximize NAME"};
    if (!o.budget.empty() && !o.level.empty()) throw Usage{"--budget and --level cannot both be given"};
    if (q.maximize && o.budget.empty() && o.level.empty())
        throw Usage{"--maximize needs one of --budget XP and --level L"};
    if (!q.maximize && !(o.budget.empty() && o.level.empty())) throw Usage{"--budget and --level go with --maximize"};
    if (o.force && !o.save_given && o.save.empty()) throw Usage{"--force goes with --save FILE"};
    q.time_limit = number_option(o.time_limit, "--time-limit", 1e-9);
    // Experience is counted in whole points here: a budget of 1000.9 becomes 1000, so the limit is
    // not rounded up past what was typed.
    if (!o.budget.empty()) q.budget = std::floor(number_option(o.budget, "--budget", 0));
    if (!o.level.empty()) {
        // A level of 0 or more passes as a number; one too low for any build, such as 0.5, then
        // gets a negative budget and a Failure that names the least level, not a usage error.
        q.level = number_option(o.level, "--level", 0);
        q.budget = plan::budget_for_level(*q.level);
        if (q.budget < 0) throw Failure{"no build shows a level of at most " + to_text(*q.level) + "; the least is 1"};
    }
    // As the sheet's Save says of a box left empty.
    if (o.save_given && o.save.empty()) throw Failure{"--save: " + std::string(kSaveFailedText)};
    return q;
}

// Whether FILE is there to be replaced; a name the system cannot look up
// (too long, in a folder not to be searched) fails before the plan is made.
bool exists(const std::string& file) {
    std::error_code error;
    // The link itself is looked at, not what it points to, so a dangling symbolic link counts as
    // existing and needs --force. A missing file has the type not_found, not none, and is no error
    // here.
    const auto status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::none) throw Failure{escaped(file) + ": " + error.message()};
    return std::filesystem::exists(status);
}

// The question and its bounds, checked against the source build.
PlanQuestion question_of(const PlanOptions& o, const Sheet& source) {
    const Asked asked = read_question(o);
    for (const Target& t : asked.targets) check_usable(source, t.goal);
    if (asked.maximize) check_usable(source, *asked.maximize);
    PlanQuestion p;
    p.question.reach = asked.targets;
    p.question.maximize = asked.maximize;
    p.question.budget = asked.budget;
    p.question.time_limit = asked.time_limit;
    p.bounds = plan::free_bounds(source, o.from_start);
    return p;
}

int plan_or_throw(const PlanOptions& o, std::ostream& out, std::ostream& err) {
    read_question(o);  // a usage fault is told before any file is read
    const Sheet source = load_source(o.source);
    PlanQuestion asked = question_of(o, source);
    if (!o.save.empty() && !o.force && exists(o.save)) throw Failure{escaped(o.save) + " exists; --force replaces it"};

    const plan::Bounds& bounds = asked.bounds;
    plan::Question& q = asked.question;
    bool shown = false;
    if (o.progress) {
        // Holds references to err and to the local `shown`, so the question must not be solved
        // after this function has returned. Searches that end within a second print nothing.
        q.progress = [&err, &shown](const plan::Progress& p) {
            if (p.seconds < 1) return;
            shown = true;
            // The carriage return writes over the previous line, and the trailing blanks cover
            // what is left when the new text is a little shorter.
            err << "\rplanning: " << std::fixed << std::setprecision(1) << p.seconds << std::defaultfloat << " s, best "
                << (p.best < 0 ? std::string("none yet") : group_thousands(p.best)) << ", bound "
                << group_thousands(p.bound) << "   " << std::flush;
        };
    }
    // Taken before the search, because target_costs() counts the time limit from here and gets
    // just what the plan has left over.
    const auto started = std::chrono::steady_clock::now();
    const plan::Answer a = solve_confirmed(source, bounds, q);
    if (shown) err << "\r\033[K" << std::flush;

    const std::vector<std::string> failed = outcome_messages(o, a);
    if (!failed.empty()) {
        std::string m;
        // Several targets can be out of reach at once. Each line after the first brings its own
        // program prefix, so that the joined text still reads as separate messages.
        for (const std::string& line : failed) m += (m.empty() ? "" : "\nquorvel-cli: ") + line;
        throw Failure{m};
    }

    if (!o.save.empty()) {
        // Works on a copy, so that the file name set for saving does not end up in the answer that
        // is printed afterwards.
        Sheet s = *a.sheet;
        s.model = o.save;
        FirstMessage prompter(true);  // Save asks first; the command line means yes
        DiskFiles disk;
        save_Click(s, prompter, disk);
        // The box's one text stands for every cause; here the system's is shown.
        if (!prompter.message.empty()) throw Failure{escaped(o.save) + ": cannot save: " + disk.failure()};
    }
    // Printing comes after the save, so a save that fails leaves no plan on standard output. The
    // costs may use up the remaining time limit, and by then the file is already written.
    print_answer(o, source, a, out, target_costs(source, asked, a, started));
    return 0;
}

}  // namespace

// An empty result means there is a build to show, proven or not. The unreachable outcome gives one
// line for each target that is out of reach; the other failures give a single line.
std::vector<std::string> outcome_messages(const PlanOptions& o, const plan::Answer& a) {
    const std::string whose = o.from_start ? "the cheapest build in range" : "the source build";
    switch (a.outcome) {
        case Outcome::unreachable: {
            std::vector<std::string> lines;
            for (const plan::Unreachable& u : a.unreachable)
                lines.push_back(plan::goal_name(u.target.goal) + " " + to_text(u.target.value) +
                                " cannot be reached: at most " + to_text(u.most) + " with this gear");
            return lines;
        }
        case Outcome::together: return {"these targets cannot all be reached in one build"};
        case Outcome::no_build: return {"the time limit ran out before any build was found; try a larger --time-limit"};
        case Outcome::over_budget: {
            const Asked q = read_question(o);
            std::string b = group_thousands(q.budget) + " experience";
            if (q.level) b += " (level " + to_text(*q.level) + ")";
            return {"a budget of " + b + " is below the " + group_thousands(a.least_xp) + " experience " +
                    (a.others_need_more ? std::string("that the other targets need") : "of " + whose)};
        }
        case Outcome::optimal:
        case Outcome::not_proven: break;
    }
    return {};
}

// The form for callers that want a message instead of an exception: on a fault the question and
// bounds are left empty and the text is in the third field, which has to be looked at first.
PlanQuestion plan_question(const PlanOptions& o, const Sheet& source) {
    try {
        return question_of(o, source);
    } catch (const Usage& u) {
        return {{}, {}, u.message};
    } catch (const Failure& f) {
        return {{}, {}, f.message};
    }
}

// Writes the build as file text and reads that into a new sheet, so values that do not survive the
// file format show up. Anything told during the load counts as a failure.
Sheet loaded_back(const Sheet& build) {
    Sheet s = new_sheet(build.id());
    s.model = "plan";
    Silent prompter;
    Memory file(character_file_text(build));
    load_Click(s, prompter, file);
    if (prompter.told) throw std::runtime_error("the planned build does not load back");
    return s;
}

plan::Answer solve_confirmed(const Sheet& source, const plan::Bounds& bounds, const plan::Question& question) {
    plan::Answer a = plan::solve(source, bounds, question);
    if (!a.sheet) return a;
    const Sheet& typed = *a.sheet;
    Sheet loaded = loaded_back(typed);
    // Compared without tolerance: experience, the three summary values and the mods of the first
    // kBonusRows rows. A difference throws instead of returning a plan whose figures would change
    // once saved and loaded.
    bool same = loaded.xp == typed.xp && loaded.wv == typed.wv && loaded.arm == typed.arm && loaded.spd == typed.spd;
    for (int i = 0; i < kBonusRows; ++i) same = same && typed.rows[at(i)].mods == loaded.rows[at(i)].mods;
    if (!same) throw std::runtime_error("the engine does not confirm the planned build");
    a.sheet = std::move(loaded);
    return a;
}

// Solves again with one target left out at a time and takes the difference: a plan of 50,000 that
// would cost 42,000 without a target gives 8,000 for it. The figures need not add up to the plan's
// cost, since targets can share rows; of weapon 100 and weapon 90, the lower one saves 0. Entry k
// belongs to target k.
std::vector<TargetCost> target_costs(const Sheet& source, const PlanQuestion& p, const plan::Answer& a,
                                     std::chrono::steady_clock::time_point started) {
    std::vector<TargetCost> costs;
    if (p.question.maximize || !a.sheet) return costs;
    // The cap of 1e7 seconds keeps a huge limit from overflowing the clock's integer duration in
    // the cast.
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(std::min(p.question.time_limit, 1e7)));
    const std::vector<Target>& targets = p.question.reach;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        plan::Question without = p.question;
        without.progress = nullptr;  // the progress shown is the plan's own
        without.reach.erase(without.reach.begin() + static_cast<std::ptrdiff_t>(k));
        // All searches share one deadline. With a limit of 30 and 28 seconds gone, this one gets
        // 2; once the deadline has passed it gets 0, never a negative number.
        without.time_limit =
            std::max(0.0, std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
        TargetCost c;
        if (without.reach.empty()) {
            c.saved = a.xp - a.least_xp;  // the bounds' cheapest build meets no target
        } else {
            const plan::Answer rest = plan::solve(source, p.bounds, without);
            // A cancelled run gives up the costs already found too, because the printers need
            // either one for each target or none.
            if (p.question.cancelled && p.question.cancelled->load()) return {};
            // The plan's own build meets the other targets too: a search that
            // ran out of time before it found as cheap a one saves at least 0.
            c.saved = a.xp - (rest.sheet ? std::min(rest.xp, a.xp) : a.xp);
            c.proven = rest.outcome == Outcome::optimal;
        }
        // A difference is exact only if both of its sides are, so an unproven plan makes each cost
        // unproven.
        c.proven = c.proven && a.outcome == Outcome::optimal;
        costs.push_back(c);
    }
    return costs;
}

// The answer must hold a sheet; `costs` may be empty. The save name is only reported here, so the
// saving has to be done before.
void print_answer(const PlanOptions& o, const Sheet& source, const plan::Answer& a, std::ostream& out,
                  const std::vector<TargetCost>& costs) {
    const Asked q = read_question(o);
    const std::string& saved = o.save;
    if (o.json)
        print_json(o.source, source, a, q.targets, q.maximize, q.budget, saved, costs, out);
    else
        print_text(source, a, q.targets, q.maximize, q.budget, q.level, saved, costs, out);
}

int run_plan(const PlanOptions& o, std::ostream& out, std::ostream& err) {
    return run_reporting("plan", err, [&] { return plan_or_throw(o, out, err); });
}

}  // namespace quorvel::cli
