#include "route/route.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "recalc/recalc.h"
#include "route/methods.h"
#include "sheet/convert.h"

namespace quorvel::route {
// The walk and both methods, as the route's files share them.
using namespace detail;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::string tick_state(std::int16_t state) { return state == 1 ? "ticked" : state == 2 ? "greyed" : "unticked"; }

// "Agility, Sword and Parry".
std::string listed(const std::vector<int>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += i + 1 == rows.size() ? " and " : ", ";
        out += row_caption(rows[i]);
    }
    return out;
}

}  // namespace

plan::Bases bases_of(const Sheet& s) {
    Bases b{};
    for (int i = 0; i < kRows; ++i)
        b[at(i)] = static_cast<int>(int_part(to_number(s.rows[at(i)].base).value_or(s.start[at(i)])));
    return b;
}

std::string pair_problem(const Sheet& from, const Sheet& goal) {
    std::vector<std::string> out;
    if (from.id() != goal.id())
        return "FROM is a " + std::string(from.rules().caption) + " and GOAL a " + std::string(goal.rules().caption);
    std::vector<int> gear;
    for (int i = 0; i < kRows; ++i)
        if (from.rows[at(i)].gear != goal.rows[at(i)].gear) gear.push_back(i);
    if (!gear.empty()) out.push_back("the gear of " + listed(gear) + " differs");
    if (from.hc != goal.hc)
        out.push_back("Hardcore is " + tick_state(from.hc) + " in FROM, " + tick_state(goal.hc) + " in GOAL");
    if (from.maxbless != goal.maxbless)
        out.push_back("Maxing Bless is " + tick_state(from.maxbless) + " in FROM, " + tick_state(goal.maxbless) +
                      " in GOAL");
    if (from.athl != goal.athl)
        out.push_back("the athlete value is " + to_text(from.athl) + " in FROM, " + to_text(goal.athl) + " in GOAL");
    const Bases a = bases_of(from), b = bases_of(goal);
    std::vector<int> below;
    for (int i = 0; i < kRows; ++i)
        if (b[at(i)] < a[at(i)]) below.push_back(i);
    if (below.size() == 1) out.push_back("GOAL's base of " + listed(below) + " is below FROM's");
    if (below.size() > 1) out.push_back("GOAL's bases of " + listed(below) + " are below FROM's");
    // A row the class hides has no "+" to click.
    std::vector<int> hidden;
    for (int i = 0; i < kRows; ++i)
        if (b[at(i)] > a[at(i)] && is_hidden_row(from.id(), i)) hidden.push_back(i);
    const std::string who = "a " + std::string(from.rules().caption);
    if (hidden.size() == 1)
        out.push_back("GOAL's base of " + listed(hidden) + " is above FROM's, and " + who + " cannot raise it");
    if (hidden.size() > 1)
        out.push_back("GOAL's bases of " + listed(hidden) + " are above FROM's, and " + who + " cannot raise them");
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) text += (i > 0 ? "; " : "") + out[i];
    return text;
}

Route route(const Sheet& from, const Sheet& goal, const Options& options) {
    Sheet start = from;
    calculate_Click(start);
    Sheet end = goal;
    calculate_Click(end);
    if (const std::string why = pair_problem(start, end); !why.empty()) throw std::invalid_argument(why);
    Route r;
    r.keep = options.keep.empty() ? std::vector<Goal>{Goal{plan::Measure::weapon, -1}} : options.keep;
    r.xp_from = start.xp;
    r.level_from = start.level;
    r.kept_from = kept_of(start, r.keep);
    // As the engine leaves them: a sheet handed in need not be up to date.
    const Bases lo = bases_of(start), hi = bases_of(end);
    const std::vector<Point> points = milestone_points(start.xp, end.xp, std::max(1, options.every));

    Planner planner(start, r.keep, options);
    const bool exact = options.method ? *options.method == Method::exact : space_size(lo, hi) <= kExactSpace;
    planner.parts = static_cast<int>(points.size()) * (exact ? 1 : 2) + (exact ? 1 : 0);
    std::vector<Milestone> ms;
    for (const Point& p : points) {
        if (planner.cancelled()) break;
        const plan::Answer env = planner.best(plan::Bounds{lo, hi}, p.xp);
        Milestone m;
        m.level = p.level;
        m.xp = p.xp;
        const bool found = env.sheet.has_value();
        // The value is settled once nothing can exceed it, whether or not the
        // cheapest build of it was.
        m.proven = env.outcome == plan::Outcome::optimal || (found && env.value_bound <= env.value);
        m.envelope = found ? env.value : -kInf;
        m.bound = found ? env.value_bound : kInf;
        ms.push_back(m);
        planner.envelopes.push_back(env);
        planner.done();
    }

    std::vector<Bases> stops;
    r.method = exact ? Method::exact : Method::chain;
    if (exact && !planner.cancelled()) {
        stops = exact_stops(start, lo, hi, r.keep, points);
        planner.done();
    } else if (!planner.cancelled()) {
        stops = planner.chain(lo, hi, points);
    }
    if (!planner.cancelled()) planner.all_done();
    // The walk sees a cancel itself, in the plans or on its way: it ends at
    // the raise it has come to, short of GOAL.
    Walker walk(start, r.keep, options.cancelled);
    bool walked = true;
    for (std::size_t k = 0; walked && k < stops.size(); ++k) walked = walk.order_to(stops[k]);
    r.complete = walked && walk.order_to(hi);

    // Steps: runs of one row, split where a milestone falls.
    std::vector<Raise>& raises = walk.raises();
    double before = start.xp;
    std::size_t next_m = 0;
    for (const Raise& x : raises) {
        bool split = r.steps.empty() || r.steps.back().row != x.row;
        while (next_m < ms.size() && ms[next_m].xp < x.xp_after) {
            if (ms[next_m].xp >= before) split = true;
            ++next_m;
        }
        if (split) r.steps.push_back(Step{x.row, x.to - 1, x.to, 0, before, {}, {}});
        Step& s = r.steps.back();
        s.to = x.to;
        s.xp_after = x.xp_after;
        s.level_after = x.level_after;
        s.kept = x.kept;
        before = x.xp_after;
    }
    double prev = start.xp;
    for (Step& s : r.steps) {
        s.xp = s.xp_after - prev;
        prev = s.xp_after;
    }
    for (Milestone& m : ms) {
        int idx = -1;
        while (idx + 1 < static_cast<int>(r.steps.size()) && r.steps[at(idx + 1)].xp_after <= m.xp) ++idx;
        m.step = idx;
        m.kept = idx < 0 ? r.kept_from.front() : r.steps[at(idx)].kept.front();
        // The route's own build is one of the space: an envelope the time
        // limit left short of it is at least that.
        m.envelope = std::max(m.envelope, m.kept);
        // To the sheet's four decimals: 20.75 - 20.65 is no 0.100000000000001.
        m.gap = round4(m.envelope - m.kept);
    }
    r.milestones = std::move(ms);
    return r;
}

std::string summary(const Route& r) {
    if (r.milestones.empty()) return "No whole level lies between FROM and GOAL: no milestone.";
    // Only a proven envelope says the route is at it; elsewhere a gap found
    // is the least the gap can be.
    std::size_t at_envelope = 0, unproven = 0;
    double widest = 0;
    for (const Milestone& m : r.milestones) {
        at_envelope += m.proven && m.gap == 0;
        unproven += !m.proven;
        widest = std::max(widest, m.gap);
    }
    if (at_envelope == r.milestones.size()) return "At the envelope at every milestone.";
    std::string s = "At the envelope at " + std::to_string(at_envelope) + " of " + std::to_string(r.milestones.size()) +
                    " milestones";
    if (widest > 0) s += std::string("; the largest gap is ") + (unproven > 0 ? "at least " : "") + to_text(widest);
    if (unproven > 0)
        s += "; not proven at " + std::to_string(unproven) + (r.complete ? " (the time limit ran out)" : "");
    return s + ".";
}

Sheet build_after(const Sheet& from, const Route& r, std::size_t steps) {
    Sheet start = from;
    calculate_Click(start);
    Bases b = bases_of(start);
    for (std::size_t i = 0; i < steps && i < r.steps.size(); ++i) b[at(r.steps[i].row)] = r.steps[i].to;
    return plan::typed_build(start, b);
}

}  // namespace quorvel::route
