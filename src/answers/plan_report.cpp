/*
 * Turns a finished plan answer into what is shown of it, either sentences and tables or one line
 * of JSON. The text path first builds a PlanReport of ready-made strings and then prints it, so a
 * caller can show the same report without printing. The JSON path skips the report and reads its
 * figures straight from the two builds and the answer. Both take the build before and the build
 * inside the answer, which must be there, and both match costs to targets by position.
 */
#include "answers/plan_report.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "answers/json_number.h"
#include "answers/text.h"
#include "experience/experience.h"
#include "sheet/convert.h"

namespace quorvel::answers {
namespace {

using Json = nlohmann::ordered_json;
using plan::Goal;
using plan::Measure;
using plan::Outcome;
using plan::Target;

// Rows are counted with int but indexed with size_t; the cast keeps that conversion explicit, and
// `i` must not be negative.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The level is held as text; one that does not read as a number counts as 1.
double level_number(const Sheet& s) { return to_number(s.level).value_or(1); }

// The name does two jobs: it labels a line of the values table and, with its first letter lowered,
// is a key in the JSON summaries. Renaming one therefore changes what scripts read.
struct SummaryLine {
    const char* name;
    Goal goal;
};
const SummaryLine kSummary[] = {
    {"Weapon", {Measure::weapon, -1}}, {"Armor", {Measure::armor, -1}}, {"Speed", {Measure::speed, -1}}};
double athlete(const Sheet& s) { return s.athl; }

// Experience spent on one row.
double row_xp(const Sheet& s, int row) { return row_experience(s, row, to_number(s.rows[at(row)].base).value_or(0)); }

// Columns as wide as their widest cell and two blanks, and no narrower than
// `widths`; the first is aligned left, the others right.
void print_table(const std::vector<std::vector<std::string>>& rows, std::vector<std::size_t> widths,
                 std::ostream& out) {
    // The widths must be settled over all rows before the first is printed. `widths` needs an
    // entry for each cell of the longest row, since it is indexed without a check. With a least
    // width of 7, a cell of 9 characters widens its column to 11.
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size() + 2);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out << (c == 0 ? std::left : std::right) << std::setw(static_cast<int>(widths[c])) << row[c];
        out << '\n';
    }
}

// Reads `a.sheet` without testing it, so the answer must hold a build. `level` matters only with
// `maximize`, where it adds the level the budget was asked as.
PlanReport report(const Sheet& before, const plan::Answer& a, const std::vector<Target>& targets,
                  const std::optional<Goal>& maximize, double budget, const std::optional<double>& level,
                  const std::vector<TargetCost>& costs, bool cancelled) {
    const Sheet& after = *a.sheet;
    PlanReport r;
    std::ostringstream question;
    question << after.rules().caption << ": ";
    if (maximize)
        question << "the most " << plan::goal_name(*maximize) << " within " << group_thousands(budget) << " experience"
                 << (level ? " (level " + to_text(*level) + ")" : "");
    else
        question << "the least experience";
    if (!targets.empty()) {
        question << (maximize ? " with " : " for ");
        for (std::size_t k = 0; k < targets.size(); ++k) question << (k ? ", " : "") << target_text(targets[k]);
    }
    r.question = question.str();
    if (a.outcome == Outcome::optimal) {
        r.verdict = "Proven optimal.";
    } else {
        std::ostringstream verdict;
        // Running out of memory is tested before `cancelled`, so it is the reason given when both
        // hold; the time limit is what remains when neither does.
        verdict << (a.out_of_memory ? "NOT proven optimal: stopped: out of memory. "
                    : cancelled     ? "NOT proven optimal: the plan was cancelled. "
                                    : "NOT proven optimal: the time limit ran out. ");
        // A maximize answer whose bound is no higher than its value has no gap in value to show,
        // so it falls to the other branch and reports the gap in experience instead.
        if (maximize && a.value_bound > a.value) {
            verdict << "No build within the budget reaches more than " << to_text(a.value_bound) << " (gap "
                    << to_text(a.value_bound - a.value) << ").";
        } else {
            // With 2,000 experience spent and a lower bound of 1,900, the gap is 100, or 5%. The
            // divisor is at least 1, so a build that costs nothing does not divide by zero.
            const double gap = a.xp - a.lower_bound;
            verdict << "No build costs less than " << group_thousands(a.lower_bound) << " experience (gap "
                    << group_thousands(gap) << ", " << to_text(round4(100 * gap / std::max(1.0, a.xp))) << "%).";
        }
        r.verdict = verdict.str();
    }
    r.experience = "Experience " + group_thousands(before.xp) + " -> " + group_thousands(after.xp) + ", level " +
                   before.level + " -> " + after.level;
    r.changes.heading = {"Row", "From", "To", "Experience"};
    for (int i = 0; i < kRows; ++i) {
        // Bases are compared as the text they are held in, not as numbers.
        if (before.rows[at(i)].base == after.rows[at(i)].base) continue;
        // Negative when the plan lowers a row's base; the plus sign below is added for a rise
        // alone, so a zero difference has none.
        const double d = row_xp(after, i) - row_xp(before, i);
        r.changes.rows.push_back({after.rows[at(i)].name, before.rows[at(i)].base, after.rows[at(i)].base,
                                  (d > 0 ? "+" : "") + group_thousands(d)});
    }
    r.values.heading = {"Value", "Before", "After"};
    const auto line = [&](const std::string& name, double b, double v) {
        r.values.rows.push_back({name, to_text(b), to_text(v)});
    };
    for (const Target& t : targets)
        line(target_text(t), plan::goal_value(before, t.goal), plan::goal_value(after, t.goal));
    // A maximized row gets its own line here because the summary lines below do not cover single
    // rows.
    if (maximize && maximize->measure == Measure::row)
        line(plan::goal_name(*maximize), plan::goal_value(before, *maximize), plan::goal_value(after, *maximize));
    for (const SummaryLine& s : kSummary)
        line(s.name, plan::goal_value(before, s.goal), plan::goal_value(after, s.goal));
    line("Athlete", athlete(before), athlete(after));
    r.own.heading = {"Target", "On its own"};
    // Costs pair with targets by index, so a list of another length is left out whole rather than
    // matched wrongly; `own` then keeps its heading but no rows.
    if (costs.size() == targets.size())
        for (std::size_t k = 0; k < targets.size(); ++k)
            r.own.rows.push_back(
                {target_text(targets[k]), group_thousands(costs[k].saved) + (costs[k].proven ? "" : " (not proven)")});
    return r;
}

// The heading and the rows as the text prints them.
std::vector<std::vector<std::string>> printed(const ReportTable& t) {
    // The heading goes in as the first row so that it counts towards the column widths too.
    std::vector<std::vector<std::string>> rows{t.heading};
    rows.insert(rows.end(), t.rows.begin(), t.rows.end());
    return rows;
}

// The JSON type is the ordered one, so keys come out in the order they are assigned here. As in
// the report, the answer must hold a build.
void print_json(const std::string& source, const Sheet& before, const plan::Answer& a,
                const std::vector<Target>& targets, const std::optional<Goal>& maximize, double budget,
                const std::string& saved, const std::vector<TargetCost>& costs, std::ostream& out) {
    const Sheet& after = *a.sheet;
    Json j;
    j["source"] = source;
    j["class"] = std::string(after.rules().tag);
    // A plan keeps both ticks as SOURCE has them.
    j["hc"] = after.hc;
    j["maxbless"] = after.maxbless;
    j["proven"] = a.outcome == Outcome::optimal;
    j["xp_before"] = json_number(before.xp);
    j["xp_after"] = json_number(after.xp);
    j["level_before"] = json_number(level_number(before));
    j["level_after"] = json_number(level_number(after));
    // The keys depend on the question: a maximize answer has its budget, value and bound, any
    // other has `lower_bound` instead.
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
        // `row` is the index counted from 0. A base that does not read as a number is written as
        // 0, whereas the text report shows it as it stands.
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
        // Without a cost for each target both keys are absent, not null.
        if (costs.size() == targets.size()) {
            tk["cost_alone"] = json_number(costs[k].saved);
            tk["cost_alone_proven"] = costs[k].proven;
        }
        tj.push_back(std::move(tk));
    }
    j["targets"] = std::move(tj);
    for (const auto& [key, sheet] : {std::pair<const char*, const Sheet*>{"before", &before}, {"after", &after}}) {
        Json s;
        for (const SummaryLine& l : kSummary) {
            std::string k = l.name;
            // "Weapon" becomes "weapon". The cast to unsigned char is needed because tolower is
            // undefined for a negative char other than EOF.
            k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
            s[k] = json_number(plan::goal_value(*sheet, l.goal));
        }
        s["athlete"] = json_number(athlete(*sheet));
        j["summary_" + std::string(key)] = std::move(s);
    }
    j["saved"] = saved.empty() ? Json(nullptr) : Json(saved);
    // An indent of -1 keeps everything on one line. With `replace`, bytes that are not valid
    // UTF-8, as a file name may hold, become the replacement character; the default handler would
    // throw.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

PlanReport plan_report(const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                       const std::vector<TargetCost>& costs, bool cancelled) {
    return report(before, answer, ask.reach, ask.maximize, ask.budget, ask.level, costs, cancelled);
}

// An empty `saved` means no file was written, and the last line is left out.
void write_plan_text(const PlanReport& r, const std::string& saved, std::ostream& out) {
    out << r.question << '\n' << r.verdict << '\n' << r.experience << "\n\n";
    // One least width for each of the four heading cells; a column added to the heading needs one
    // here as well.
    print_table(printed(r.changes), {14, 7, 7, 14}, out);
    if (r.changes.rows.empty()) out << "(no row changes)\n";
    out << '\n';
    print_table(printed(r.values), {20, 9, 9}, out);
    // Tested on the rows, since the heading is filled in even when there are no costs to show.
    if (!r.own.rows.empty()) {
        out << '\n';
        print_table(printed(r.own), {20, 12}, out);
    }
    if (!saved.empty()) out << "\nSaved to " << escaped(saved) << '\n';
}

// Leaves `cancelled` at its default of false, so an unproven answer is put down to memory or the
// time limit.
void write_plan_text(const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                     const std::vector<TargetCost>& costs, const std::string& saved, std::ostream& out) {
    write_plan_text(plan_report(ask, before, answer, costs), saved, out);
}

void write_plan_json(const std::string& source, const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                     const std::vector<TargetCost>& costs, const std::string& saved, std::ostream& out) {
    print_json(source, before, answer, ask.reach, ask.maximize, ask.budget, saved, costs, out);
}

}  // namespace quorvel::answers
