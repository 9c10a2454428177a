#pragma once
// The price of every value of one goal: the least experience that reaches
// each value from a build, each point an exact plan of that value alone. The
// plan window draws it as the points come; nothing here draws.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan.h"
#include "sheet/sheet.h"

namespace quorvel::answers {

// The first pass spreads its points evenly; the rest go where the price jumps.
inline constexpr std::size_t kEvenPoints = 40;
inline constexpr std::size_t kJumpPoints = 20;

struct CurveAsk {
    explicit CurveAsk(Sheet from) : source(std::move(from)) {}
    Sheet source;  // recalculated
    plan::Bounds bounds;
    plan::Goal goal;
    std::optional<double> chosen;  // a target value the curve is sure to hold
    double time_limit = 30;        // for each point
};

struct PricePoint {
    double value = 0;        // at least this
    bool found = false;      // a build was found in the time
    bool proven = false;     // and proven the cheapest
    double xp = 0;           // the build's experience
    double lower_bound = 0;  // no build reaching the value costs less
    std::string level;       // the build's level caption
};

// The values the curve is first drawn at, in rising order: the current value,
// the most, the chosen one when it lies between, and whole values evenly
// spaced between them, at most `at_most` in all. Not round ones: the limits
// and the tens of a weapon fall on round values, and a round step would meet
// each at the same phase and hide it. Nothing but the plans can say where the
// price jumps, so no sampling can be sure to hit every jump; the curve then
// spends a few more points halving the steepest rises, which is where the
// jumps lie.
std::vector<double> curve_values(double from, double most, std::optional<double> chosen, std::size_t at_most);

// The most points the curve of a range can have.
std::size_t planned_points(double from, double most, std::optional<double> chosen);

// What the curve hands over as it goes, on the calling thread.
struct CurveCalls {
    std::function<void(double from, double most)> range;  // first, once the most is known
    std::function<void(const PricePoint&)> point;         // a point of a value the goal can reach
};

// Works out the curve, `threads` plans at a time: the most, the even values
// coarse to fine (the chosen one first), then the jump points. The values,
// their points and the order of the calls hang on the plans' answers alone,
// not on the timing: only a point the time limit cut short can differ. Once
// `cancelled` is set no call is made; a plan cut short by it is no point.
// False when cancelled.
bool price_curve(const CurveAsk& ask, const std::atomic<bool>* cancelled, const CurveCalls& calls,
                 unsigned threads = 2);

}  // namespace quorvel::answers
