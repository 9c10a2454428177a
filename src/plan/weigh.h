#pragma once
// Builds near one sheet weighed without a Sheet: the planner's whole-number
// arithmetic, for a walk that looks at thousands of single raises. Where it
// says it is exact, a figure is the engine's for that build typed into the
// sheet and recalculated, to the last bit, as goal_value reads it.

#include <memory>
#include <vector>

#include "plan/plan.h"

namespace quorvel::plan {

class Weigher {
public:
    // The builds within `bounds` of `sheet`, which the engine has recalculated.
    Weigher(const Sheet& sheet, const Bounds& bounds);
    Weigher(Weigher&&) noexcept;
    Weigher& operator=(Weigher&&) noexcept;
    ~Weigher();

    // True only where nothing of the sheet can take the figures apart from the
    // engine's (a huge gear of Profession or a huge experience can, or Maxing
    // Bless ticked without its value); then the engine has to weigh instead.
    // The figures hang on the sheet's bases and gear, not on the order in
    // which builds are recalculated.
    bool exact() const { return exact_; }
    bool within(const Bases& bases) const;

    // The experience of the row's levels up to `base`. A build's experience,
    // as the engine shows it, is the sum of its rows' while exact().
    double cost(int row, int base) const;
    double xp(const Bases& bases) const;
    // The goal's value for the build, as goal_value reads it from the sheet.
    double value(const Bases& bases, const Goal& goal) const;

    // Whether `sheet` is still one this weighs for, at `bases`: the same state
    // of Bless, the experience and the goals' values the engine shows there.
    bool agrees(const Sheet& sheet, const Bases& bases, const std::vector<Goal>& goals, std::size_t count) const;

private:
    struct Arithmetic;
    std::unique_ptr<Arithmetic> a_;
    bool exact_ = false;
    bool maxed_ = false;
};

}  // namespace quorvel::plan
