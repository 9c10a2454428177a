#pragma once
// What the route's own files need of each other; callers use route.h.
//   walk.cpp   the walk: the single raises through the engine between the
//              milestones (Walker), and the milestone points themselves;
//   exact.cpp  the exact method: every build of a small space weighed (Space);
//   chain.cpp  the chain method: milestone plans from the planner (Planner,
//              which route() also asks for the envelopes);
//   route.cpp  route() choosing a method, walking its stops (with every
//              order weighed around a milestone the walk left below the
//              envelope), making the Route, and the small public helpers.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan.h"
#include "plan/weigh.h"
#include "route/route.h"
#include "sheet/sheet.h"

namespace quorvel::route::detail {

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

using plan::Bases;
using plan::Goal;

// walk.cpp

std::vector<double> kept_of(const Sheet& s, const std::vector<Goal>& keep);

// The route's clock: one time limit for the plans and the walk together,
// and the cancel.
class Clock {
public:
    explicit Clock(const Options& options) : options_(options), started_(std::chrono::steady_clock::now()) {}
    bool cancelled() const { return options_.cancelled && options_.cancelled->load(); }
    double left() const { return options_.time_limit - seconds(); }
    bool out_of_time() const { return (options_.hurry && options_.hurry->load()) || left() <= 0; }

private:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    const Options& options_;
    const std::chrono::steady_clock::time_point started_;
};

// One raise: the build after it, as the engine shows it.
struct Raise {
    int row;
    int to;
    double xp_after;
    std::string level_after;
    std::vector<double> kept;
};

// How the walk and the spaces weigh the builds they look at: without a Sheet
// where that gives the engine's figures, or each through the engine (what
// the tests hold the first to).
enum class Weighing { fast, engine };

// The single raises from one build to another, in order, through the engine.
// It records every keep goal's value but orders by the first `order` of them.
// It ends between two raises once the route is cancelled; out of time, it
// raises what is left row by row, weighing nothing.
class Walker {
public:
    Walker(const Sheet& from, const std::vector<Goal>& keep, std::size_t order, const Clock& clock,
           Weighing weighing = Weighing::fast)
        : keep_(keep),
          order_(order),
          clock_(clock),
          sheet_(from),
          bases_(bases_of(from)),
          weighing_(weighing),
          weigher_(from, reach(from)) {}

    std::vector<Raise>& raises() { return raises_; }
    bool hurried() const { return hurried_; }

    void raise(int row);
    // False when cancelled on the way: `target` is not reached. The raises
    // that stay within `settled` experience decide a milestone already
    // passed by the plans: they keep the ordered values at least where they are.
    bool order_to(const Bases& target, double settled);

private:
    // Far enough to see the next ten of a weapon skill's base.
    static constexpr int kLookAlong = 12;

    std::vector<double> ordered(const std::vector<double>& kept) const {
        return {kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(order_)};
    }
    bool straight_to(const Bases& target);
    // Every build the walk can raise to from `from`.
    static plan::Bounds reach(const Sheet& from);

    const std::vector<Goal>& keep_;
    std::size_t order_;
    const Clock& clock_;
    Sheet sheet_;
    Bases bases_;
    Weighing weighing_;
    // Weighs the look-ahead builds where it agrees with the engine.
    plan::Weigher weigher_;
    std::vector<Raise> raises_;
    bool hurried_ = false;
};

struct Point {
    double level;
    double xp;
};

std::vector<Point> milestone_points(double xp_from, double xp_goal, int every);

// A milestone beside the planner's answer for its envelope: proven only where
// nothing can exceed the value found; with nothing found, no bound known.
Milestone milestone_at(const Point& p, const plan::Answer& envelope);

// exact.cpp

// Lexicographic sums of kept values, compared first goal first.
using Score = std::vector<double>;

void add_to(Score& score, const std::vector<double>& kept, double times);

// Up to this many builds between FROM and GOAL, every one is weighed.
inline constexpr double kExactSpace = 20000;

double space_size(const Bases& lo, const Bases& hi);

// Boxes between two stops of the chain up to this many builds are looked
// into, and as many of those within the milestones' experience weighed as the
// exact method weighs of a whole space.
inline constexpr double kWindowBox = 100000;
inline constexpr double kWindowWeighed = kExactSpace;

// Every build of the space weighed once, as the engine shows it, or only those within
// `reach` experience and the raises just past it; the best path over them for
// any number of the keep goals.
class Space {
public:
    // `start` is the build at `lo`: a row at its base keeps its text.
    Space(Sheet start, const Bases& lo, const Bases& hi, const std::vector<Goal>& keep, double reach,
          Weighing weighing = Weighing::fast);
    // False when cancelled, out of time, or past `most` builds to weigh.
    bool weigh(const Clock& clock, double most);
    // The best path ordered by the first `order` keep goals: every build to
    // GOAL, or with a reach to the first build past it; empty when cancelled
    // or out of time.
    std::vector<Bases> stops(const std::vector<Point>& points, std::size_t order, const Clock& clock) const;

private:
    Bases bases_at(std::size_t index) const;
    double kept(std::size_t index, std::size_t goal) const { return kept_[index * keep_.size() + goal]; }

    // A build's state: not reached (a raise before it is past the reach),
    // within the reach, or just past it.
    enum : char { unreached, within, past };

    Sheet start_;
    Bases lo_, hi_;
    const std::vector<Goal>& keep_;
    double reach_;
    Weighing weighing_;
    std::vector<int> rows_;
    std::vector<std::size_t> stride_;
    std::size_t n_ = 0;
    std::vector<char> state_;
    std::vector<double> xp_;
    std::vector<double> kept_;  // keep_.size() a build
};

// chain.cpp

// The planner's answers that the chain is made of, all within the route's
// time limit.
class Planner {
public:
    Planner(const Sheet& start, const Goal& first, const Options& options, const Clock& clock)
        : start_(start), keep_first_(first), options_(options), clock_(clock) {}

    // The best build within `xp` in the bounds: the most of the first goal,
    // then of each later one with those before held.
    // `envelope` is the whole space's answer for the same experience.
    plan::Answer best(const plan::Bounds& bounds, double xp, const std::vector<Goal>& keep,
                      const plan::Answer& envelope);
    // best() in each space, two at a time.
    std::vector<plan::Answer> best_in_each(const std::vector<plan::Bounds>& spaces, double xp,
                                           const std::vector<Goal>& keep, const plan::Answer& envelope);
    // One stop per milestone, as many as the time allowed from the first on.
    std::vector<Bases> chain(const Bases& lo, const Bases& hi, const std::vector<Point>& points,
                             const std::vector<Goal>& keep);

    // Milestone i's envelope, the most of the first keep, asked once: the
    // chain asks as far ahead as it looks, so that the time limit leaves the
    // milestones it chained with theirs.
    const plan::Answer& envelope(const Bases& lo, const Bases& hi, const std::vector<Point>& points, std::size_t i);
    bool asked(std::size_t i) const { return i < envelopes_.size() && envelopes_[i]; }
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

    const Sheet& start_;
    Goal keep_first_;
    const Options& options_;
    const Clock& clock_;
    std::unique_ptr<plan::Envelope> curve_;
    std::vector<std::optional<plan::Answer>> envelopes_;
    int done_ = 0;
};

}  // namespace quorvel::route::detail
