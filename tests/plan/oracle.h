#pragma once
// The reference the planner is checked against: every build of a small space
// typed into a sheet, recalculated by the engine and read back from what the
// sheet shows, the best picked by the tie rule. It uses none of the planner's
// code, only its types for a question.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan.h"

namespace quorvel::plan::oracle {

// A row the bounds leave free, from lo to hi.
struct Free {
    int row, lo, hi;
};
// The source with every row held at its base except the listed ones.
Bounds held_except(const Sheet& source, const std::vector<Free>& free);

// What the sheet shows of a build, as numbers.
struct Shown {
    double xp = 0;
    std::array<double, kBonusRows> final{};
    double weapon = 0, armor = 0, speed = 0;
};
Shown show(const Sheet& source, const Bases& bases);
double value_of(const Shown& s, const Goal& g);
bool meets(const Shown& s, const std::vector<Target>& reach);
// The bases of the rows the bounds leave free, as "row:base " each.
std::string describe(const Bases& bases, const Bounds& bounds);
// Row order 0..35, the smallest first base that differs comes first.
bool earlier(const Bases& a, const Bases& b);

struct Oracle {
    bool found = false;
    Bases bases{};
    double xp = 0;
    double value = 0;
    std::vector<double> most;  // per target: the most the space reaches
};
// The cheapest build that meets every target or, with `maximize`, the one of
// most value within the budget (-1 for none), the cheaper of equal ones.
Oracle brute_force(const Sheet& source, const Bounds& bounds, const std::vector<Target>& reach,
                   std::optional<Goal> maximize = std::nullopt, double budget = -1);

// Every value a goal shows over the space, ascending, each with the cheapest
// build that shows at least it (the earlier of equal ones): one pass for a
// whole sweep of targets.
struct Step {
    double value = 0;
    Bases bases{};
    double xp = 0;
};
std::vector<Step> sweep(const Sheet& source, const Bounds& bounds, const Goal& goal);

}  // namespace quorvel::plan::oracle
