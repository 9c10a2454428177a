#pragma once
// A levelling route as both faces ask it: what it keeps high and how often it
// is measured, the planned build it may lead to, and the route shown as text
// or JSON.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "answers/plan_answers.h"
#include "plan/plan.h"
#include "route/route.h"
#include "sheet/sheet.h"

namespace quorvel::answers {

struct RouteAsk {
    std::vector<plan::Goal> keep;  // first first; empty keeps the weapon value
    int every = 1;                 // levels between milestones
    double time_limit = 30;        // seconds, above 0
};

// Why the route cannot be asked from `from` (a kept goal its class hides), or
// nothing when it can.
std::string route_problem(const RouteAsk& ask, const Sheet& from);

// The route's options for `ask`, without progress or cancel.
route::Options route_options(const RouteAsk& ask);

// GOAL as the plan's answer to `ask` for FROM, typed into FROM as a player
// would. Without a build, `usage` says why the question cannot be asked of
// FROM, or `failed` what the plan says instead of a build, a line each.
struct PlannedGoal {
    std::optional<Sheet> goal;
    bool proven = false;  // the plan was proven optimal
    std::string usage;
    std::vector<std::string> failed;
};
PlannedGoal planned_goal(const PlanAsk& ask, const Sheet& from);

// The route from `from` as a player reads it: the steps, then each milestone
// beside its envelope.
void write_route_text(const Sheet& from, const route::Route& route, int every, std::ostream& out);

// The same as JSON; `from_name` and `to_name` name where the two builds came
// from (no GOAL name for a planned one).
void write_route_json(const std::string& from_name, const std::optional<std::string>& to_name, const Sheet& from,
                      const route::Route& route, int every, std::ostream& out);

}  // namespace quorvel::answers
