#pragma once
// quorvel-cli plan: the cheapest build that reaches given values, or the best
// build for a budget, worked out by the planner and checked by the engine.

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

#include "plan/plan.h"

namespace quorvel::cli {

struct PlanOptions {
    std::string source;
    std::vector<std::string> reach;
    std::string maximize;
    std::string budget;  // as typed; empty when not given
    std::string level;
    bool from_start = false;
    std::string time_limit = "30";
    std::string save;
    bool save_given = false;  // also when the name given is empty
    bool force = false;
    bool json = false;
    bool progress = false;  // a progress line on `err` after the first second
};

// The whole command; returns the exit status (0, 1, or 2 for a usage error).
int run_plan(const PlanOptions& options, std::ostream& out, std::ostream& err);

// The question the options ask of `source` and the bounds it is asked in, or
// (in `problem`) what the command says instead of planning.
struct PlanQuestion {
    plan::Question question;
    plan::Bounds bounds;
    std::string problem;
};
PlanQuestion plan_question(const PlanOptions& options, const Sheet& source);

// plan::solve, with the answer's build saved and loaded back through the
// character file reader: what a player saves is what loads, so it must be the
// build planned. Throws std::runtime_error where it is not.
plan::Answer solve_confirmed(const Sheet& source, const plan::Bounds& bounds, const plan::Question& question);
// A build as the reader gives it back after Save.
Sheet loaded_back(const Sheet& build);

// What the command says of an answer that holds no build, a line each; none
// for an answer with a build.
std::vector<std::string> outcome_messages(const PlanOptions& options, const plan::Answer& answer);

// What each --reach target costs on its own: the experience the plan saves
// without it, each worked out by a plan of the other targets (proven or not).
// These plans share what the question's time limit leaves, counted from
// `started` (when the plan itself began): the limit bounds the whole answer,
// and a plan that used all of it is not proven, so neither could its costs be.
// None for a --maximize question, an answer without a build, or a cancelled one.
struct TargetCost {
    double saved = 0;
    bool proven = true;
};
std::vector<TargetCost> target_costs(const Sheet& source, const PlanQuestion& question, const plan::Answer& answer,
                                     std::chrono::steady_clock::time_point started);

// What the command prints of an answer to the question `options` ask of
// `source`, as text or JSON, with the targets' costs when given; the --save
// FILE as saved.
void print_answer(const PlanOptions& options, const Sheet& source, const plan::Answer& answer, std::ostream& out,
                  const std::vector<TargetCost>& costs = {});

}  // namespace quorvel::cli
