#include "plan.h"
#include "recalc.h"

namespace quorvel::plan {

Exhaustive exhaustive_search(const Sheet& source, const Bounds& bounds, const Question& q) {
    Exhaustive best;
    Bases b = bounds.lo;
    const double budget = q.budget < 0 ? 1e300 : q.budget;
    for (;;) {
        const Sheet s = typed_build(source, b);
        bool ok = true;
        for (const Target& t : q.reach) ok = ok && goal_value(s, t.goal) >= t.value;
        if (ok && s.xp <= budget) {
            const double value = q.maximize ? goal_value(s, *q.maximize) : 0;
            // Rows are counted up from the first, so an equal build found later
            // has larger bases: the first one found wins a tie.
            bool better = !best.found;
            if (!better && q.maximize) better = value > best.value || (value == best.value && s.xp < best.xp);
            if (!better && !q.maximize) better = s.xp < best.xp;
            if (better) best = {true, b, s.xp, value};
        }
        // Next build: the last row counts fastest.
        int i = kRows - 1;
        while (i >= 0 && b[static_cast<std::size_t>(i)] == bounds.hi[static_cast<std::size_t>(i)]) {
            b[static_cast<std::size_t>(i)] = bounds.lo[static_cast<std::size_t>(i)];
            --i;
        }
        if (i < 0) break;
        ++b[static_cast<std::size_t>(i)];
    }
    return best;
}

}  // namespace quorvel::plan
