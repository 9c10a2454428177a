/*
 * Prepares what the route search needs: a kept goal the sheet cannot use is reported, the ask
 * becomes search options, and a target build comes from solving one plan and typing its bases into
 * the starting sheet.
 */
#include "answers/route_answers.h"

namespace quorvel::answers {

std::string route_problem(const RouteAsk& ask, const Sheet& from) {
    for (const plan::Goal& g : ask.keep)
        if (std::string why = unusable(from, g); !why.empty()) return why;
    return {};
}

route::Options route_options(const RouteAsk& ask) {
    route::Options o;
    o.keep = ask.keep;
    o.every = ask.every;
    o.time_limit = ask.time_limit;
    return o;
}

PlannedGoal planned_goal(const PlanAsk& ask, const Sheet& from) {
    PlannedGoal g;
    const PlanQuestion q = plan_question(ask, from);
    if (!q.problem.empty()) {
        g.usage = q.problem;
        return g;
    }
    const plan::Answer a = plan::solve(from, q.bounds, q.question);
    g.failed = outcome_messages(ask, a);
    if (!g.failed.empty()) return g;
    // An answer without failure messages still gives a goal when it is not_proven.
    g.proven = a.outcome != plan::Outcome::not_proven;
    g.goal = plan::typed_build(from, a.bases);
    return g;
}

}  // namespace quorvel::answers
