#include "route/route.h"

#include <algorithm>
#include <limits>
#include <optional>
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

// What the time limit left of the route's own choosing.
std::string cut_text(const Route& r) {
    if (!r.cut) return "";
    const std::string rows = "row by row, unweighed";
    if (r.chained == r.milestones.size()) return " The time limit cut the walk: its last raises go " + rows + ".";
    return " The time limit cut the route after " + std::to_string(r.chained) + " of " +
           std::to_string(r.milestones.size()) + " milestones chained; the raises after them go " + "greedily" +
           (r.hurried ? " until the time ran out, then " + rows : std::string()) + ".";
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

namespace {

struct Walked {
    std::vector<Raise> raises;
    bool complete = true;
    bool hurried = false;
    std::vector<std::vector<double>> at;  // the kept values at each milestone
    std::vector<std::size_t> reached;     // the raises made at each stop reached
};

Score summed(const Walked& w) {
    Score s;
    for (const std::vector<double>& kept : w.at) add_to(s, kept, 1);
    return s;
}

// A build the walk goes to, and the experience below which its raises settle
// a milestone already passed by the plans (minus infinity for none).
struct Stop {
    Bases bases;
    double settled;
    std::size_t first = 0, last = 0;  // raises of an earlier walk that reach it
};

// What every walk of one route shares.
struct Walks {
    const Sheet& start;
    Bases lo, hi;
    const std::vector<Point>& points;
    const std::vector<Milestone>& milestones;
    const std::vector<double>& kept_from;
    const std::vector<Goal>& keep;
    const Clock& clock;

    // Through the stops to the last; a stop of `before`'s walk is reached
    // again by its own raises, only retyped.
    Walked through(const std::vector<Stop>& stops, std::size_t order, const Walked* before = nullptr) const {
        Walker w(start, keep, order, clock);
        Walked out;
        for (std::size_t k = 0; out.complete && k < stops.size(); ++k) {
            if (before && stops[k].last > stops[k].first) {
                for (std::size_t i = stops[k].first; out.complete && i < stops[k].last; ++i) {
                    out.complete = !clock.cancelled();
                    if (out.complete) w.raise(before->raises[i].row);
                }
            } else {
                out.complete = w.order_to(stops[k].bases, stops[k].settled);
            }
            out.reached.push_back(w.raises().size());
        }
        out.hurried = w.hurried();
        out.raises = std::move(w.raises());
        std::size_t r = 0;
        const std::vector<double>* last = &kept_from;
        for (const Point& p : points) {
            while (r < out.raises.size() && out.raises[r].xp_after <= p.xp) last = &out.raises[r++].kept;
            out.at.push_back(*last);
        }
        return out;
    }

    // The walk through the method's stops to GOAL. Chain stops are one a
    // milestone: the raises after each stop that stay within its milestone
    // settle it, and where that leaves a milestone below the envelope, every
    // order between the stops around two milestones is weighed where those
    // few builds can be.
    Walked walk(const std::vector<Bases>& stops, bool one_a_milestone, std::size_t order) const;
};

Walked Walks::walk(const std::vector<Bases>& stops, bool one_a_milestone, std::size_t order) const {
    // at[i] is FROM, the stop of milestone i - 1 or GOAL; walking to it from
    // the one before, milestone i - 2 is the one passed.
    std::vector<Bases> at{lo};
    at.insert(at.end(), stops.begin(), stops.end());
    at.push_back(hi);
    const auto settled = [&](std::size_t i) { return one_a_milestone && i >= 2 ? points[i - 2].xp : -kInf; };
    std::vector<Stop> plain;
    for (std::size_t i = 1; i < at.size(); ++i) plain.push_back({at[i], settled(i)});
    Walked out = through(plain, order);
    if (!one_a_milestone || !out.complete || out.hurried) return out;
    const auto below = [&](std::size_t m) {
        return m < milestones.size() && out.at[m].front() < milestones[m].envelope;
    };
    std::vector<Stop> finer;
    bool changed = false;
    for (std::size_t j = 0; j + 1 < at.size(); j += 2) {
        const std::size_t end = std::min(j + 2, at.size() - 1);
        // Milestone j - 1 is passed after at[j], milestone j at or after at[j + 1].
        if (((j > 0 && below(j - 1)) || below(j)) && space_size(at[j], at[end]) <= kWindowBox) {
            // Its milestones are j - 1 and j, or all from there at GOAL.
            const double reach = end + 1 == at.size() ? points.back().xp : points[j].xp;
            Space space(plan::typed_build(start, at[j]), at[j], at[end], keep, reach);
            std::vector<Bases> path;
            if (space.weigh(clock, kWindowWeighed)) path = space.stops(points, order, clock);
            if (!path.empty()) {
                for (std::size_t k = 1; k < path.size(); ++k) finer.push_back({path[k], -kInf});
                if (path.back() != at[end]) finer.push_back({at[end], -kInf});
                changed = true;
                continue;
            }
        }
        // The walk reaches each stop at its bases whatever the order before:
        // from one the same raises follow.
        for (std::size_t i = j + 1; i <= end; ++i)
            finer.push_back({at[i], settled(i), i >= 2 ? out.reached[i - 2] : 0, out.reached[i - 1]});
    }
    if (!changed) return out;
    Walked again = through(finer, order, &out);
    return again.complete && !again.hurried && summed(again) >= summed(out) ? again : out;
}

// Keeps are lexicographic: a walk is taken over the first keep's own only
// where it holds the first keep at every milestone.
bool holds_first(const Walked& w, const Walked& first) {
    for (std::size_t m = 0; m < w.at.size(); ++m)
        if (w.at[m].front() < first.at[m].front()) return false;
    return true;
}

}  // namespace

Route route(const Sheet& from, const Sheet& goal, const Options& options) {
    Sheet start = from;
    calculate_Click(start);
    Sheet end = goal;
    calculate_Click(end);
    if (const std::string why = pair_problem(start, end); !why.empty()) throw std::invalid_argument(why);
    Route r;
    r.keep = options.keep.empty() ? std::vector<Goal>{Goal{plan::Measure::weapon, -1}} : options.keep;
    r.every = std::max(1, options.every);
    r.xp_from = start.xp;
    r.level_from = start.level;
    r.kept_from = kept_of(start, r.keep);
    // As the engine leaves them: a sheet handed in need not be up to date.
    const Bases lo = bases_of(start), hi = bases_of(end);
    const std::vector<Point> points = milestone_points(start.xp, end.xp, r.every);
    const std::vector<Goal> first_keep{r.keep.front()};

    const Clock clock(options);
    Planner planner(start, r.keep.front(), options, clock);
    const bool exact = options.method ? *options.method == Method::exact : space_size(lo, hi) <= kExactSpace;
    // The first keep alone, then all of them, which may only break its ties.
    const std::size_t passes = r.keep.size() > 1 ? 2 : 1;
    const int per_pass = exact ? 1 : static_cast<int>(points.size());
    planner.parts = static_cast<int>(points.size()) + per_pass * static_cast<int>(passes) + (exact ? 1 : 0);
    // The exact method needs no envelope to choose its builds: they come first.
    for (std::size_t i = 0; exact && i < points.size() && !clock.cancelled(); ++i) planner.envelope(lo, hi, points, i);

    r.method = exact ? Method::exact : Method::chain;
    std::vector<std::vector<Bases>> stops(passes);
    std::optional<Space> space;
    if (exact && !clock.cancelled()) {
        space.emplace(start, lo, hi, r.keep, kInf);
        const bool weighed = space->weigh(clock, kExactSpace);
        planner.done();
        for (std::size_t k = 0; weighed && k < passes; ++k) {
            stops[k] = space->stops(points, k == 0 ? 1 : r.keep.size(), clock);
            planner.done();
        }
    } else if (!clock.cancelled()) {
        for (std::size_t k = 0; k < passes; ++k) stops[k] = planner.chain(lo, hi, points, k == 0 ? first_keep : r.keep);
    }
    // The exact method stands at every build of its path: all milestones or none.
    const auto chained = [&](const std::vector<Bases>& s) {
        return exact ? (s.empty() ? 0 : points.size()) : s.size();
    };
    std::vector<Milestone> ms;
    // Cancelled, the route says nothing of milestones it never weighed.
    for (std::size_t i = 0; i < points.size() && (planner.asked(i) || !clock.cancelled()); ++i)
        ms.push_back(milestone_at(points[i], planner.envelope(lo, hi, points, i)));
    if (!clock.cancelled()) planner.all_done();
    // The walk sees a cancel itself, in the plans or on its way: it ends at
    // the raise it has come to, short of GOAL.
    const Walks walks{start, lo, hi, points, ms, r.kept_from, r.keep, clock};
    const auto walked = [&](std::size_t pass, std::size_t order) { return walks.walk(stops[pass], !exact, order); };
    Walked best = walked(0, 1);
    r.chained = chained(stops[0]);
    if (passes > 1 && best.complete && !best.hurried && !clock.out_of_time()) {
        const Score first = summed(best);
        for (std::size_t pass = passes; pass-- > 0;) {
            Walked w = walked(pass, r.keep.size());
            const bool better = w.complete && !w.hurried && holds_first(w, best) && summed(w) > first;
            if (better) {
                best = std::move(w);
                r.chained = chained(stops[pass]);
                break;
            }
        }
    }
    r.complete = best.complete;
    r.hurried = r.complete && best.hurried;
    r.cut = r.complete && (r.hurried || r.chained < points.size());

    // Steps: runs of one row, split where a milestone falls.
    const std::vector<Raise>& raises = best.raises;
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
    if (r.milestones.empty())
        return r.every == 1
                   ? "No whole level lies between FROM and GOAL: no milestone."
                   : "No multiple of " + std::to_string(r.every) + " levels lies between FROM and GOAL: no milestone.";
    // Only a proven envelope says the route is at it; elsewhere a gap found
    // is the least the gap can be.
    std::size_t at_envelope = 0, unproven = 0;
    double widest = 0;
    for (const Milestone& m : r.milestones) {
        at_envelope += m.proven && m.gap == 0;
        unproven += !m.proven;
        widest = std::max(widest, m.gap);
    }
    if (at_envelope == r.milestones.size()) return "At the envelope at every milestone." + cut_text(r);
    std::string s = "At the envelope at " + std::to_string(at_envelope) + " of " + std::to_string(r.milestones.size()) +
                    " milestones";
    if (widest > 0) s += std::string("; the largest gap is ") + (unproven > 0 ? "at least " : "") + to_text(widest);
    if (unproven > 0)
        s += "; not proven at " + std::to_string(unproven) + (r.complete ? " (the time limit ran out)" : "");
    return s + "." + cut_text(r);
}

Sheet build_after(const Sheet& from, const Route& r, std::size_t steps) {
    Sheet start = from;
    calculate_Click(start);
    Bases b = bases_of(start);
    for (std::size_t i = 0; i < steps && i < r.steps.size(); ++i) b[at(r.steps[i].row)] = r.steps[i].to;
    return plan::typed_build(start, b);
}

}  // namespace quorvel::route
