#pragma once
// quorvel-cli plan: the cheapest build that reaches given values, or the best
// build for a budget, worked out by the planner and checked by the engine.

#include <iosfwd>
#include <string>
#include <vector>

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
    bool force = false;
    bool json = false;
    bool progress = false;  // a progress line on `err` after the first second
};

// The whole command; returns the exit status (0, 1, or 2 for a usage error).
int run_plan(const PlanOptions& options, std::ostream& out, std::ostream& err);

}  // namespace quorvel::cli
