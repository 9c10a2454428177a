#pragma once
// quorvel-cli plan: the cheapest build that reaches given values, or the best
// build for a budget. Reads the options into a question of the answers layer
// and prints its answer.

#include <iosfwd>
#include <string>
#include <vector>

#include "answers/plan_answers.h"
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

// The question the options ask, read and checked before any file is. Throws
// the subcommand's Usage or Failure (cli_support.h) for options that ask none.
answers::PlanAsk plan_ask(const PlanOptions& options);

// The question the options ask of `source` and the bounds it is asked in, or
// (in `problem`) what the command says instead of planning.
using answers::PlanQuestion;
PlanQuestion plan_question(const PlanOptions& options, const Sheet& source);

// What the command prints of an answer to the question `options` ask of
// `source`, as text or JSON, with the targets' costs when given; the --save
// FILE as saved.
void print_answer(const PlanOptions& options, const Sheet& source, const plan::Answer& answer, std::ostream& out,
                  const std::vector<answers::TargetCost>& costs = {});

}  // namespace quorvel::cli
