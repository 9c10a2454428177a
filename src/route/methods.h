#pragma once
// What the route's own files need of each other; callers use route.h.
//   walk.cpp   the walk: the single raises through the engine between the
//              milestones (Walker), and the milestone points themselves;
//   exact.cpp  the exact method: every build of a small space weighed;
//   chain.cpp  the chain method: milestone plans from the planner (Planner,
//              which route() also asks for the envelopes);
//   route.cpp  route() choosing a method and making the Route of its stops,
//              and the small public helpers.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "plan/plan.h"
#include "route/route.h"
#include "sheet/sheet.h"

namespace quorvel::route::detail {

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

using plan::Bases;
using plan::Goal;

// walk.cpp

std::vector<double> kept_of(const Sheet& s, const std::vector<Goal>& keep);

// One raise: the build after it, as the engine shows it.
struct Raise {
    int row;
    int to;
    double xp_after;
    std::string level_after;
    std::vector<double> kept;
};

// The single raises from one build to another, in order, through the engine.
// It ends between two raises once the route is cancelled.
class Walker {
public:
    Walker(const Sheet& from, const std::vector<Goal>& keep, const std::atomic<bool>* cancelled)
        : keep_(keep), cancelled_(cancelled), sheet_(from), bases_(bases_of(from)) {}

    std::vector<Raise>& raises() { return raises_; }
    bool cancelled() const { return cancelled_ && cancelled_->load(); }

    void raise(int row);
    // False when cancelled on the way: `target` is not reached.
    bool order_to(const Bases& target);

private:
    // Far enough to see the next ten of a weapon skill's base.
    static constexpr int kLookAlong = 12;

    const std::vector<Goal>& keep_;
    const std::atomic<bool>* cancelled_;
    Sheet sheet_;
    Bases bases_;
    std::vector<Raise> raises_;
};

struct Point {
    double level;
    double xp;
};

std::vector<Point> milestone_points(double xp_from, double xp_goal, int every);

// exact.cpp

// Lexicographic sums of kept values, compared first goal first.
using Score = std::vector<double>;

void add_to(Score& score, const std::vector<double>& kept, double times);

// Up to this many builds between FROM and GOAL, every one is weighed.
inline constexpr double kExactSpace = 20000;

double space_size(const Bases& lo, const Bases& hi);

std::vector<Bases> exact_stops(const Sheet& start, const Bases& lo, const Bases& hi, const std::vector<Goal>& keep,
                               const std::vector<Point>& points);

// chain.cpp

// The planner's answers that the chain is made of, all within one time limit.
class Planner {
public:
    Planner(const Sheet& start, const std::vector<Goal>& keep, const Options& options)
        : start_(start), keep_(keep), options_(options), started_(std::chrono::steady_clock::now()) {}

    bool cancelled() const { return options_.cancelled && options_.cancelled->load(); }

    plan::Answer best(const plan::Bounds& bounds, double xp);
    std::vector<Bases> chain(const Bases& lo, const Bases& hi, const std::vector<Point>& points);

    std::vector<plan::Answer> envelopes;
    int parts = 0;  // of the work, for the progress

    void done() {
        if (options_.progress) options_.progress(++done_, parts);
    }
    // The plans are over, those the time limit left unstarted too: all that
    // is left is the walk.
    void all_done() {
        if (options_.progress && done_ < parts) options_.progress(done_ = parts, parts);
    }

private:
    // How many of the next envelope builds each milestone looks down from, and
    // from how many of the best chains so far.
    static constexpr std::size_t kLookahead = 3;
    static constexpr std::size_t kLeads = 2;

    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

    const Sheet& start_;
    const std::vector<Goal>& keep_;
    const Options& options_;
    const std::chrono::steady_clock::time_point started_;
    int done_ = 0;
};

}  // namespace quorvel::route::detail
