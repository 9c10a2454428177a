#pragma once
// The exact search behind solve(): the arithmetic of get_mods restated on whole
// numbers so that thousands of candidate builds can be weighed without a Sheet,
// and a branch and bound over the bases that feed the stat parts. Nothing it
// finds is trusted until the engine has recalculated it (plan.cpp does that).

#include <chrono>
#include <functional>
#include <limits>
#include <vector>

#include "plan/plan.h"

namespace quorvel::plan::detail {

inline constexpr double kNone = -std::numeric_limits<double>::infinity();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

struct Model {
    ClassId id = ClassId::warr;
    double f = 0.5;  // gear cap factor
    bool fighter = true;
    bool speed_skill = true;
    bool mage_armor = false;
    bool capped_apart = false;
    enum class Bless { none, maxed, from_row } bless = Bless::none;
    double g35 = 0;
    double athl = 0;
    std::array<double, kRows> gear{};  // as bonus() reads it: whole, within 16 bits
    Bounds bounds;
    std::array<std::vector<double>, kRows> cost;  // experience of each base lo..hi

    double c(int row, int v) const {
        return cost[static_cast<std::size_t>(row)][static_cast<std::size_t>(v - lo(row))];
    }
    int lo(int row) const { return bounds.lo[static_cast<std::size_t>(row)]; }
    int hi(int row) const { return bounds.hi[static_cast<std::size_t>(row)]; }
};

Model make_model(const Sheet& source, const Bounds& bounds);

// The least value each goal must reach; kNone where there is no target.
struct Goals {
    std::array<double, kRows> own;
    double weapon = kNone;
    double armor = kNone;
    double speed = kNone;
    Goals() { own.fill(kNone); }
    void add(const Target& t);
};

struct Limits {
    double budget = kInf;      // builds dearer than this are not wanted
    bool first_found = false;  // stop at the first build within the budget
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::function<void(const Progress&)> progress;
    const std::atomic<bool>* cancelled = nullptr;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    const Bases* hint = nullptr;  // a build that meets the targets, to start from
    long long box_limit = -1;     // stop after so many boxes; -1 for none
};

struct Found {
    bool found = false;
    bool complete = false;  // the whole space was searched (or first_found was met)
    Bases bases{};
    double cost = kInf;
    double bound = 0;            // no build in the space is cheaper than this
    bool out_of_memory = false;  // stopped as memory ran out
};

Found search(const Model& model, const Goals& goals, const Limits& limits);

// The model's own figures for a whole build (tests compare them with the engine).
struct Figures {
    std::array<double, kBonusRows> final{};
    double weapon = 0, armor = 0, speed = 0, xp = 0;
};
Figures figures(const Model& model, const Bases& bases);

}  // namespace quorvel::plan::detail
