#pragma once
// The answers both faces give, the command line and the windows alike: this
// folder turns a question asked in the planner's own terms (goals and numbers,
// a budget or a level, builds as Sheets) into the planner's or the route's
// answer, checked by the engine, and into the words, tables and JSON that
// show it. It parses no command line and draws no window; each face reads its
// own input into these questions and puts the answers where it shows them.
//
// This header: a plan question, its confirmed answer, what each target costs
// on its own, and what is said of an answer that holds no build.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan.h"
#include "sheet/sheet.h"

namespace quorvel::answers {

// A plan question as a player asks it: values to reach, or the most of one
// goal within a budget (the listed values reached too).
struct PlanAsk {
    std::vector<plan::Target> reach;
    std::optional<plan::Goal> maximize;
    double budget = -1;           // experience, whole, with maximize; -1 for none
    std::optional<double> level;  // the level the budget was asked as, if it was
    bool from_start = false;      // bases may go down to each row's start
    double time_limit = 30;       // seconds, above 0
};

// A number typed for a value that must be at least `least` (the least above 0
// when `least` is positive and tiny), or why it is not one:
// "'x' is not a number above 0", "'-1' is not a number of 0 or more",
// "'1e-10' is below the least, 1e-09".
struct ReadNumber {
    std::optional<double> value;
    std::string problem;
};
ReadNumber read_number(std::string_view text, double least);

// The least time limit a plan or a route takes, in seconds.
inline constexpr double kLeastTimeLimit = 1e-9;

// The budget of a level: the most experience whose level shown is at most
// `level`, or why there is none ("no build shows a level of at most 0.5; the
// least is 1").
struct LevelBudget {
    double budget = -1;
    std::string problem;
};
LevelBudget level_budget(double level);

// Why `goal` cannot be asked of `sheet`'s class ("Sword is not a row a Mage
// can use"), or nothing when it can.
std::string unusable(const Sheet& sheet, const plan::Goal& goal);

// The question `ask` puts to `source` and the bounds it is asked in, or (in
// `problem`) why it cannot be asked of this source: a goal its class hides.
struct PlanQuestion {
    plan::Question question;
    plan::Bounds bounds;
    std::string problem;
};
PlanQuestion plan_question(const PlanAsk& ask, const Sheet& source);

// plan::solve, with the answer's build saved and loaded back through the
// character file reader: what a player saves is what loads, so it must be the
// build planned. Throws std::runtime_error where it is not.
plan::Answer solve_confirmed(const Sheet& source, const plan::Bounds& bounds, const plan::Question& question);
// A build as the reader gives it back after Save.
Sheet loaded_back(const Sheet& build);

// Whose words a message is in: the command line's name its options, the
// plan window's are sentences that name its boxes.
enum class Words { command_line, window };

// What is said of an answer that holds no build, a line each: a target out of
// reach and the most it reaches, targets that cannot all be met, a budget below
// what the build costs; none for an answer with a build.
std::vector<std::string> outcome_messages(const PlanAsk& ask, const plan::Answer& answer,
                                          Words words = Words::command_line);

// What each target costs on its own: the experience the plan saves without
// it, each worked out by a plan of the other targets (proven or not). These
// plans share what the question's time limit leaves, counted from `started`
// (when the plan itself began): the limit bounds the whole answer, and a plan
// that used all of it is not proven, so neither could its costs be. None for
// a maximize question, an answer without a build, or a cancelled one.
struct TargetCost {
    double saved = 0;
    bool proven = true;
};
std::vector<TargetCost> target_costs(const Sheet& source, const PlanQuestion& question, const plan::Answer& answer,
                                     std::chrono::steady_clock::time_point started);

// The plan (solve_confirmed) and its targets' costs (target_costs) in one:
// the costs' plans stand alone, so they start beside the plan on a second
// core, and take the plan's build to start from once it is there. The same
// answer and costs as the two one after the other, wherever the time allows.
struct Planned {
    plan::Answer answer;
    std::vector<TargetCost> costs;
};
Planned plan_with_costs(const Sheet& source, const PlanQuestion& question);

// A target as the answer names it: "Sword>=120".
std::string target_text(const plan::Target& target);

}  // namespace quorvel::answers
