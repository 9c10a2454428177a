#pragma once
// quorvel-cli route: the order of single raises from one build to another that
// keeps given values high on the way, beside the most any build reaches at
// each milestone.

#include <iosfwd>
#include <string>
#include <vector>

#include "route/route.h"
#include "sheet/sheet.h"

namespace quorvel::cli {

struct RouteOptions {
    std::string from;  // a character file, - for stdin, or a class tag
    std::string to;    // GOAL's file, - for stdin; empty with --to-plan
    bool to_plan = false;
    // The plan whose answer is GOAL, as plan takes them.
    std::vector<std::string> reach;
    std::string maximize;
    std::string budget;
    std::string level;
    std::vector<std::string> keep;
    std::string every = "1";
    std::string time_limit = "30";
    bool json = false;
    bool progress = false;  // a progress line on `err` after the first second
};

// The whole command; returns the exit status (0, 1, or 2 for a usage error).
int run_route(const RouteOptions& options, std::ostream& out, std::ostream& err);

// What the command prints of a route from `from`, as text or JSON.
void print_route(const RouteOptions& options, const Sheet& from, const route::Route& route, std::ostream& out);

}  // namespace quorvel::cli
