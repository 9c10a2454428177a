/*
 * Writes a finished route to a stream, as text tables or as one line of JSON. Both forms take
 * their figures from the same route::Route and differ in how they show them: the text groups
 * thousands and leaves some cells blank where the JSON keeps the number. The text form gathers
 * each table as rows of strings first, because the column widths are known only once every cell
 * exists. The two functions at the end forward to the printers.
 */
#include "answers/route_answers.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "answers/json_number.h"
#include "sheet/convert.h"
#include "sheet/rules.h"

namespace quorvel::answers {
namespace {

using Json = nlohmann::ordered_json;
using plan::Goal;

// Two kept goals read as "A, then B"; an empty list gives an empty string.
std::string keep_names(const std::vector<Goal>& keep) {
    std::string out;
    for (std::size_t k = 0; k < keep.size(); ++k) out += (k ? ", then " : "") + plan::goal_name(keep[k]);
    return out;
}

// Columns as wide as their widest cell and two blanks; the first `left` aligned
// left, the others right.
void print_table(const std::vector<std::vector<std::string>>& rows, std::size_t left, std::ostream& out) {
    // The first row fixes the number of columns: `rows` must not be empty, and no row may have
    // more cells than the first, or widths[c] would be used past its end. A shorter row is fine.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size() + 2);
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // With a widest cell of 10 the column is 12 wide, so a cell of 4 gets 8 blanks, after
            // it in a left column and before it in a right one.
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += c < left ? row[c] + pad : pad + row[c];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    }
}

void print_text(const Sheet& from, const route::Route& r, int every, std::ostream& out) {
    // A route without steps ends where it starts; back() must not be called on an empty list.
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
    // Adds a column for each kept goal. The loop below appends s.kept as it stands, so its values
    // must follow the order of r.keep and not outnumber it.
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
    // The table names the first kept goal alone, so r.keep must not be empty when there are
    // milestones.
    std::vector<std::vector<std::string>> ms{
        {"Level", "Experience", "After step", plan::goal_name(r.keep.front()), "Envelope", "Gap"}};
    for (const route::Milestone& m : r.milestones) {
        // m.step counts from 0 and is shown plus 1 to match the Step column. The envelope stands
        // bare when proven, with "(at most ...)" when its bound is finite, else with "(not
        // proven)". A gap of 0 or less leaves its cell empty.
        ms.push_back({to_text(m.level), group_thousands(m.xp), std::to_string(m.step + 1), to_text(m.kept),
                      to_text(m.envelope) + (m.proven                 ? ""
                                             : std::isfinite(m.bound) ? " (at most " + to_text(m.bound) + ")"
                                                                      : " (not proven)"),
                      m.gap > 0 ? to_text(m.gap) : ""});
    }
    print_table(ms, 1, out);
}

// Pairs goals and values by index and stops at the shorter list, so a goal without a value gets no
// key.
Json kept_json(const std::vector<Goal>& keep, const std::vector<double>& values) {
    Json j = Json::object();
    for (std::size_t k = 0; k < keep.size() && k < values.size(); ++k)
        j[plan::goal_name(keep[k])] = json_number(values[k]);
    return j;
}

void print_json(const std::string& from_name, const std::optional<std::string>& to_name, const Sheet& from,
                const route::Route& r, int every, std::ostream& out) {
    Json j;
    j["from"] = from_name;
    j["to"] = to_name ? Json(*to_name) : Json(nullptr);
    j["class"] = std::string(from.rules().tag);
    // FROM and GOAL have the same ticks, or there is no route.
    j["hc"] = from.hc;
    j["maxbless"] = from.maxbless;
    Json keep = Json::array();
    for (const Goal& g : r.keep) keep.push_back(plan::goal_name(g));
    j["keep"] = std::move(keep);
    j["every"] = every;
    j["method"] = r.method == route::Method::exact ? "exact" : "chain";
    j["xp_from"] = json_number(r.xp_from);
    // The level caption is text; one that does not read as a number becomes 1, here and in the
    // steps below.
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
    // JSON has no infinity, so a bound that is not finite is written as null.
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
    // Where the time limit cut the route, how many milestones the method chose.
    j["cut"] = r.cut;
    j["chained"] = r.chained;
    // An indent of -1 keeps everything on one line. The replace handler matters because a file
    // name may hold bytes that are not UTF-8: dump() would throw on them by default, and here
    // writes U+FFFD instead.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

void write_route_text(const Sheet& from, const route::Route& route, int every, std::ostream& out) {
    print_text(from, route, every, out);
}

void write_route_json(const std::string& from_name, const std::optional<std::string>& to_name, const Sheet& from,
                      const route::Route& route, int every, std::ostream& out) {
    print_json(from_name, to_name, from, route, every, out);
}

}  // namespace quorvel::answers
