#pragma once
// quorvel-cli plan: the cheapest build that reaches given values, or the best
// build for a budget, worked out by the planner and checked by the engine.

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {
class Sheet;
namespace plan {
struct Answer;
}
}  // namespace quorvel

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

// What the command prints of an answer to the question `options` ask of
// `source`, as text or JSON; the --save FILE as saved.
void print_answer(const PlanOptions& options, const Sheet& source, const plan::Answer& answer, std::ostream& out);

}  // namespace quorvel::cli
