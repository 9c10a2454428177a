#pragma once
// The levelling route: the order of single raises ("+" clicks) from one build
// to a larger one of the same character, chosen to keep given values as high
// as possible on the way, and beside it at every milestone the envelope: the
// most any build between the two reaches for the same experience, as the
// planner proves it. Every figure of a route is the engine's. Works on Sheets
// only; reading and writing files is the caller's.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan.h"
#include "sheet/sheet.h"

namespace quorvel::route {

enum class Method {
    exact,  // every build between FROM and GOAL weighed: the best order for the milestones
    chain,  // a chain of milestone plans, the raises between ordered by value per experience
};

struct Options {
    // What the route keeps high: the first goal first, later ones break ties.
    // Empty means the weapon value.
    std::vector<plan::Goal> keep;
    int every = 1;  // levels between milestones (milestones at multiples of it)
    // For all of one route together, the plans and the walk; what is left
    // undone when it runs out is reported as not proven, or as cut.
    double time_limit = 30;
    // Set from another thread, it ends the route: the answer is then incomplete.
    const std::atomic<bool>* cancelled = nullptr;
    // Set from another thread, it stands for the time limit running out: the
    // route ends with what it has, to GOAL.
    const std::atomic<bool>* hurry = nullptr;
    // Called as the work goes on: parts done of the whole.
    std::function<void(int done, int total)> progress;
    // Nothing: exact where every build can be weighed (up to some 20,000), else
    // chain. Forced exact on a large space is slow and takes memory by the build.
    std::optional<Method> method;
};

// Consecutive raises of one row.
// A step never straddles a milestone: raises of one row are split where one falls.
struct Step {
    int row = -1;
    int from = 0;              // the base before the step
    int to = 0;                // and after it; to > from
    double xp = 0;             // what the engine charges for the step
    double xp_after = 0;       // the sheet's experience after the step
    std::string level_after;   // the level caption after the step
    std::vector<double> kept;  // the value of each keep goal after the step
};

struct Milestone {
    double level = 0;  // a whole level caption
    double xp = 0;     // the most experience whose caption is at most `level`
    double kept = 0;   // the route's first kept value there (its last build within xp)
    // The most any build between FROM and GOAL reaches within xp; where the
    // time ran out, the most found (and at least the route's own value).
    double envelope = 0;
    bool proven = false;  // nothing within xp exceeds the envelope: the planner proved it
    // No build within xp reaches more: the envelope itself when proven, infinity
    // when the time ran out before the planner found any build.
    double bound = 0;
    double gap = 0;  // envelope - kept when the route is below, else 0
    int step = -1;   // the route's last step within xp; -1 for FROM itself
};

struct Route {
    std::vector<plan::Goal> keep;  // as used: never empty
    std::vector<Step> steps;
    std::vector<Milestone> milestones;
    std::vector<double> kept_from;  // the keep goals' values at FROM
    double xp_from = 0;
    std::string level_from;
    Method method = Method::chain;
    int every = 1;         // levels between milestones, as used
    bool complete = true;  // false when cancelled: the steps may stop short of GOAL
    // The time limit cut the route (not a cancel): the method chose the builds
    // of the first `chained` milestones only, the raises after them go
    // greedily, and where `hurried`, the last ones row by row, unweighed.
    bool cut = false;
    std::size_t chained = 0;
    bool hurried = false;
};

// The bases a sheet holds, as the planner reads them.
plan::Bases bases_of(const Sheet& sheet);

// Why FROM and GOAL are no pair for a route (the class, the gear texts of which
// rows, Hardcore, Maxing Bless, the athlete value, the rows where GOAL's base is
// below FROM's, or above it in a row the class hides), each difference named;
// empty when they are a pair.
std::string pair_problem(const Sheet& from, const Sheet& goal);

// The route from FROM to GOAL; they must be a pair (pair_problem empty), else
// std::invalid_argument. FROM equal to GOAL gives no steps.
Route route(const Sheet& from, const Sheet& goal, const Options& options = {});

// One line on how the route stands beside the envelope: at how many
// milestones it is at a proven envelope, the largest gap, where the envelope
// is not proven.
std::string summary(const Route& route);

// The build after the first `steps` steps of the route, typed into FROM and
// recalculated.
Sheet build_after(const Sheet& from, const Route& route, std::size_t steps);

}  // namespace quorvel::route
