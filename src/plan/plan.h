#pragma once
// The planner: the build of least experience that reaches given final values
// (or summary values), and the build with the largest value of one of them for
// an experience budget. Exact: the search proves its answer optimal, or says
// how far from proven it is. Every build it answers with has been put into a
// Sheet and recalculated by the engine, and the figures it gives are the
// engine's. It never reads or writes files.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet.h"

namespace quorvel::plan {

enum class Measure { row, weapon, armor, speed };

// What a target is on: the final value of a row, or a summary value.
struct Goal {
    Measure measure = Measure::row;
    int row = -1;  // rows 0..34 for Measure::row
    bool operator==(const Goal&) const = default;
};

struct Target {
    Goal goal;
    double value = 0;  // met when the value shown is at least this
};

// A row caption (case-insensitive, blanks as in the caption) or weapon, armor,
// speed; nothing for any other name (Profession included: it has no final value).
std::optional<Goal> goal_from_name(std::string_view name);
// The caption, or "weapon", "armor", "speed".
std::string goal_name(const Goal& goal);
// The value as the sheet shows it.
double goal_value(const Sheet& sheet, const Goal& goal);
// Reads "NAME=VALUE" or "NAME>=VALUE"; on failure the message says why,
// quoting the text it could not read through `quote` (in single quotes as it
// stands by default; a command line escapes it for the terminal).
struct ParsedTarget {
    std::optional<Target> target;
    std::string error;
};
using Quote = std::string (*)(std::string_view text);
std::string single_quoted(std::string_view text);
ParsedTarget parse_target(std::string_view text, Quote quote = single_quoted);
// The same of a NAME and a VALUE given apart, as a form's boxes give them.
ParsedTarget read_target(std::string_view name, std::string_view value, Quote quote = single_quoted);

// The base of each row ranges over [lo, hi]; lo == hi holds a row fixed.
struct Bounds {
    std::array<int, kRows> lo{};
    std::array<int, kRows> hi{};
};
// Every row the class can use from the source's base (or from its start with
// from_start) to its cap; the rows the class hides keep their base.
Bounds free_bounds(const Sheet& source, bool from_start);

using Bases = std::array<int, kRows>;

// The source with the given bases typed in and Update pressed. A row whose base
// equals the integer part of the source's keeps its text.
Sheet typed_build(const Sheet& source, const Bases& bases);

struct Progress {
    double seconds = 0;
    double best = -1;  // experience of the best build so far, -1 when none
    double bound = 0;  // lower bound of the least experience
};

struct Question {
    std::vector<Target> reach;
    std::optional<Goal> maximize;
    double budget = -1;  // experience, for maximize; -1 for none
    double time_limit = 30;
    std::function<void(const Progress&)> progress;  // called about every 0.2 s
    // Set from another thread, it ends the search as the time limit does.
    const std::atomic<bool>* cancelled = nullptr;
    // Stops each search after so many boxes, as the time limit does: a
    // stopped search that is the same on every run, for the tests.
    long long box_limit = -1;
    // A build in the bounds known to meet the targets (another plan's), for
    // the search to start from; it never changes the answer, only its speed.
    std::optional<Bases> hint;
    // Maximize: a value no build in the bounds within the budget exceeds, as
    // a larger space's proven answer gives it; the search tries it first.
    std::optional<double> most;
};

enum class Outcome {
    optimal,      // proven
    not_proven,   // time ran out; the best build found
    unreachable,  // some target cannot be reached in the bounds
    together,     // each target can be reached, but not all at once
    no_build,     // time ran out before any build was found
    over_budget,  // the cheapest build in the bounds costs more than the budget
};

struct Unreachable {
    Target target;
    double most = 0;  // the most the goal reaches in the bounds
};

struct Answer {
    Outcome outcome = Outcome::no_build;
    Bases bases{};
    std::optional<Sheet> sheet;  // the build, recalculated by the engine
    double xp = 0;
    double lower_bound = 0;         // of the least experience (reach)
    double value = 0;               // maximize: the value reached
    double value_bound = 0;         // maximize: no build in budget reaches more
    double least_xp = 0;            // over_budget: the cheapest build in the bounds
    bool others_need_more = false;  // over_budget: the other targets need more than the budget
    std::vector<Unreachable> unreachable;
    bool out_of_memory = false;  // not_proven or no_build: memory ran out, not the time
};

// Ties between builds of equal experience: the one whose bases, read in row
// order 0..35, come first (the smallest first base that differs).
Answer solve(const Sheet& source, const Bounds& bounds, const Question& question);

// The most of one goal in one space at many budgets, each answer the one
// solve() gives to a maximize with no other target. The cheapest build of
// each value, once proven, serves every budget: a route asks this at every
// milestone, and most budgets then need no search, or one.
class Envelope {
public:
    // `most_budget`: the largest budget that will be asked; a search proves
    // no more than that of a value out of reach.
    Envelope(const Sheet& source, const Bounds& bounds, const Goal& goal, double most_budget);
    ~Envelope();
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    Answer at(double budget, double time_limit, const std::atomic<bool>* cancelled = nullptr);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The largest experience whose level caption is at most `level`; -1 if none.
double budget_for_level(double level);

}  // namespace quorvel::plan
