#include "plan/plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <future>
#include <map>
#include <stdexcept>

#include "derived/value_rules.h"
#include "experience/experience.h"
#include "plan/beside.h"
#include "plan/search.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::plan {
namespace {

using detail::kInf;
using detail::kNone;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// Values of a goal lie on a grid: offset + k * step (a mage's armor in
// twentieths, the others' in quarters, speed shifted by the athlete value).
struct Grid {
    double offset = 0;
    double denominator = 1;
    double value(long k) const { return offset + static_cast<double>(k) / denominator; }
    // What a value at k or above passes and one below does not: half a step
    // under it, since the engine's sums (a speed of 12 + 6.6000000000000005,
    // say) need not round to value(k) to the last bit.
    double threshold(long k) const { return value(k) - 0.5 / denominator; }
    long index(double v) const { return std::lround((v - offset) * denominator); }
};

Grid grid_of(const Sheet& s, const Goal& g) {
    Grid grid;
    if (g.measure == Measure::armor)
        grid.denominator = s.rules().armor_from_spells ? kSpellArmorDivisor : kArmorQuarterDivisor;
    if (g.measure == Measure::speed) grid.offset = athlete_speed(s.athl) - std::floor(athlete_speed(s.athl));
    return grid;
}

bool met(const Sheet& s, const std::vector<Target>& targets) {
    for (const Target& t : targets)
        if (!(goal_value(s, t.goal) >= t.value)) return false;
    return true;
}

// The build through the engine; its figures must be the model's.
Sheet confirmed(const Sheet& source, const Bases& bases, double cost, const std::vector<Target>& targets) {
    Sheet typed = typed_build(source, bases);
    if (typed.xp != cost || !met(typed, targets))
        throw std::runtime_error("the engine does not confirm the planned build");
    return typed;
}

// No weapon value in the bounds exceeds this: the best constant and Body
// Control quarter above the tens of a base of 110.
double weapon_ceiling(const Sheet& top, const detail::Model& m) {
    const double bc = to_number(top.rows[19].mods).value_or(0);
    const double best = kTensCap + kBestWeaponConstant;
    return m.fighter ? best + std::max(body_control_quarter(bc), hand_rise(bc)) : best;
}

// The most a goal reaches in the bounds. Every goal but the weapon value only
// grows with every base, so the build with every row at its top gives it; the
// weapon value is taken at the highest stat totals, its rows chosen by the search.
double most_of(const Sheet& source, const Bounds& bounds, const detail::Model& m, const Goal& goal) {
    const Sheet top = typed_build(source, bounds.hi);
    if (goal.measure != Measure::weapon) return goal_value(top, goal);
    detail::Model at_top = m;
    for (int k = 3; k <= 6; ++k) at_top.bounds.lo[at(k)] = bounds.hi[at(k)];
    if (m.bless == detail::Model::Bless::from_row) at_top.bounds.lo[21] = bounds.hi[21];
    at_top = detail::make_model(source, at_top.bounds);
    long lo = static_cast<long>(goal_value(typed_build(source, bounds.lo), goal));
    long hi = static_cast<long>(weapon_ceiling(top, m)) + 1;
    while (hi - lo > 1) {
        const long mid = lo + (hi - lo) / 2;
        detail::Goals g;
        g.add({goal, static_cast<double>(mid)});
        detail::Limits l;
        l.first_found = true;
        if (detail::search(at_top, g, l).found)
            lo = mid;
        else
            hi = mid;
    }
    return static_cast<double>(lo);
}

// The weapon value at the highest totals is only a floor of its most: a lower
// stat can hand the weapon row to a rival with a better constant. The search
// over the whole space settles it, from `reached` up to the target's value;
// nothing when the time ran out first.
std::optional<double> weapon_most(const Sheet& source, const Bounds& bounds, const detail::Model& m, double reached,
                                  double wanted, std::chrono::steady_clock::time_point deadline,
                                  const std::atomic<bool>* cancelled) {
    long lo = static_cast<long>(reached);
    long hi = static_cast<long>(std::min(weapon_ceiling(typed_build(source, bounds.hi), m), std::ceil(wanted))) + 1;
    while (hi - lo > 1) {
        const long mid = lo + (hi - lo) / 2;
        detail::Goals g;
        g.add({Goal{Measure::weapon, -1}, static_cast<double>(mid)});
        detail::Limits l;
        l.first_found = true;
        l.deadline = deadline;
        l.cancelled = cancelled;
        const detail::Found f = detail::search(m, g, l);
        if (f.found)
            lo = mid;
        else if (f.complete)
            hi = mid;
        else
            return std::nullopt;
    }
    return static_cast<double>(lo);
}

// One question from its start to its answer, in named steps.
class Solver {
public:
    Solver(const Sheet& source, const Bounds& bounds, const Question& q)
        : source_(source),
          bounds_(bounds),
          q_(q),
          started_(std::chrono::steady_clock::now()),
          deadline_(started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(std::max(0.0, std::min(q.time_limit, 1e7))))),
          m_(detail::make_model(source, bounds)) {
        for (int i = 0; i < kRows; ++i) a_.least_xp += m_.c(i, bounds.lo[at(i)]);
    }

    Answer run() {
        if (out_of_reach()) return a_;
        goals_ = thresholds();
        return q_.maximize ? maximize() : reach();
    }

private:
    detail::Limits limits(double budget, bool first) const {
        detail::Limits l;
        l.budget = budget;
        l.first_found = first;
        l.deadline = deadline_;
        l.progress = q_.progress;
        l.cancelled = q_.cancelled;
        l.box_limit = q_.box_limit;
        l.started = started_;
        return l;
    }

    // The targets beyond the most their goal reaches. The weapon value's most
    // is the best at the highest totals, which can fall short of the true
    // most: such a target is only doubtful until the search settles it.
    bool out_of_reach() {
        for (const Target& t : q_.reach) {
            const double most = most_of(source_, bounds_, m_, t.goal);
            if (most >= t.value) continue;
            (t.goal.measure == Measure::weapon ? doubtful_ : a_.unreachable).push_back({t, most});
        }
        if (a_.unreachable.empty()) return false;
        const std::vector<Unreachable> more = settled();
        a_.unreachable.insert(a_.unreachable.end(), more.begin(), more.end());
        a_.outcome = Outcome::unreachable;
        return true;
    }

    // The doubtful targets that are out of reach, with their true most (or the
    // floor of it, should the time run out).
    std::vector<Unreachable> settled() const {
        std::vector<Unreachable> out;
        for (Unreachable u : doubtful_) {
            const auto most = weapon_most(source_, bounds_, m_, u.most, u.target.value, deadline_, q_.cancelled);
            if (most && *most >= u.target.value) continue;
            if (most) u.most = *most;
            out.push_back(u);
        }
        return out;
    }

    Answer nothing_found(const detail::Found& f) {
        if (!f.complete) {
            a_.outcome = Outcome::no_build;
            return a_;
        }
        a_.unreachable = doubtful_.empty() ? doubtful_ : settled();
        a_.outcome = a_.unreachable.empty() ? Outcome::together : Outcome::unreachable;
        return a_;
    }

    // A target is met as the sheet shows the value, while the search weighs the
    // engine's doubles: with an athlete value of 3.3 a speed of 20 + 9.899999999999999
    // shows 29.9 yet lies below the number 29.9. So each target becomes the
    // threshold of the least grid value that shows at least it.
    detail::Goals thresholds() const {
        detail::Goals goals;
        for (const Target& t : q_.reach) {
            const Grid grid = grid_of(source_, t.goal);
            long k = grid.index(t.value) - 1;
            while (to_number(to_text(grid.value(k))).value_or(0) < t.value) ++k;
            goals.add({t.goal, grid.threshold(k)});
        }
        return goals;
    }

    void finish(const detail::Found& f, const std::vector<Target>& targets) {
        a_.bases = f.bases;
        a_.xp = f.cost;
        a_.sheet = confirmed(source_, f.bases, f.cost, targets);
    }

    Answer reach() {
        detail::Limits l = limits(kInf, false);
        if (q_.hint) l.hint = &*q_.hint;
        const detail::Found f = detail::search(m_, goals_, l);
        a_.out_of_memory = f.out_of_memory;
        // Experience is whole: no build costs less than the bound rounded up.
        a_.lower_bound = std::ceil(std::min(f.bound, f.cost));
        if (!f.found) return nothing_found(f);
        finish(f, q_.reach);
        a_.outcome = f.complete ? Outcome::optimal : Outcome::not_proven;
        return a_;
    }

    // The cheapest build of the other targets, then ever higher values of the
    // goal, each a search for a first build within the budget; at last the
    // cheapest build of the best value.
    Answer maximize() {
        const double budget = q_.budget < 0 ? kInf : q_.budget;
        if (a_.least_xp > budget) {
            a_.outcome = Outcome::over_budget;
            return a_;
        }
        const Goal goal = *q_.maximize;
        const Grid grid = grid_of(source_, goal);
        detail::Found best = detail::search(m_, goals_, limits(kInf, false));
        a_.out_of_memory = best.out_of_memory;
        if (!best.found) return nothing_found(best);
        if (best.cost > budget) {
            a_.outcome = Outcome::over_budget;
            a_.least_xp = best.cost;
            a_.others_need_more = true;
            return a_;
        }
        bool proven = best.complete;
        const auto value_of = [&](const Bases& b) { return goal_value(typed_build(source_, b), goal); };
        long lo = grid.index(value_of(best.bases));
        long hi = grid.index(most_of(source_, bounds_, m_, goal)) + 1;
        if (goal.measure == Measure::weapon) {
            // The weapon value at the highest totals is not a bound; a safe one is.
            hi = static_cast<long>(weapon_ceiling(typed_build(source_, bounds_.hi), m_)) + 1;
        }
        // A space within a larger one seldom falls short of its most: that
        // is asked first.
        bool top_first = false;
        if (q_.most) {
            hi = std::clamp(grid.index(*q_.most) + 1, lo + 1, hi);
            top_first = true;
        }
        while (hi - lo > 1 && proven) {
            const long mid = top_first ? hi - 1 : lo + (hi - lo) / 2;
            top_first = false;
            detail::Goals g = goals_;
            g.add({goal, grid.threshold(mid)});
            const detail::Found f = detail::search(m_, g, limits(budget, true));
            a_.out_of_memory = a_.out_of_memory || f.out_of_memory;
            if (f.found) {
                best = f;
                lo = std::max(mid, grid.index(value_of(f.bases)));
            } else if (f.complete) {
                hi = mid;
            } else {
                proven = false;
            }
        }
        if (proven) {
            detail::Goals g = goals_;
            g.add({goal, grid.threshold(lo)});
            const detail::Found f = detail::search(m_, g, limits(best.cost, false));
            a_.out_of_memory = a_.out_of_memory || f.out_of_memory;
            if (f.found) best = f;
            proven = f.complete;
            a_.lower_bound = proven ? best.cost : std::ceil(std::min(best.cost, f.bound));
        } else {
            a_.lower_bound = 0;
        }
        std::vector<Target> targets = q_.reach;
        targets.push_back({goal, grid.threshold(lo)});
        finish(best, targets);
        a_.value = goal_value(*a_.sheet, goal);
        a_.value_bound = proven ? a_.value : grid.value(hi - 1);
        a_.outcome = proven ? Outcome::optimal : Outcome::not_proven;
        return a_;
    }

    const Sheet& source_;
    const Bounds& bounds_;
    const Question& q_;
    const std::chrono::steady_clock::time_point started_, deadline_;
    const detail::Model m_;
    Answer a_;
    std::vector<Unreachable> doubtful_;
    detail::Goals goals_;
};

}  // namespace

std::optional<Goal> goal_from_name(std::string_view name) {
    const std::string n = lower(trim(name));
    if (n == "weapon") return Goal{Measure::weapon, -1};
    if (n == "armor") return Goal{Measure::armor, -1};
    if (n == "speed") return Goal{Measure::speed, -1};
    for (int i = 0; i < kBonusRows; ++i)
        if (lower(row_caption(i)) == n) return Goal{Measure::row, i};
    return std::nullopt;
}

std::string goal_name(const Goal& g) {
    switch (g.measure) {
        case Measure::row: return std::string(row_caption(g.row));
        case Measure::weapon: return "weapon";
        case Measure::armor: return "armor";
        case Measure::speed: return "speed";
    }
    return {};
}

double goal_value(const Sheet& s, const Goal& g) {
    switch (g.measure) {
        case Measure::row: return to_number(s.rows[at(g.row)].mods).value_or(0);
        case Measure::weapon: return caption_number(s.wv);
        case Measure::armor: return caption_number(s.arm);
        case Measure::speed: return caption_number(s.spd);
    }
    return 0;
}

std::string single_quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

ParsedTarget parse_target(std::string_view text, Quote quote) {
    ParsedTarget r;
    std::size_t split = text.find(">=");
    std::size_t skip = 2;
    if (split == std::string_view::npos) {
        split = text.find('=');
        skip = 1;
    }
    if (split == std::string_view::npos) {
        r.error = quote(text) + " is not NAME=VALUE";
        return r;
    }
    return read_target(text.substr(0, split), text.substr(split + skip), quote);
}

ParsedTarget read_target(std::string_view name_text, std::string_view value_text, Quote quote) {
    ParsedTarget r;
    const std::string name = trim(name_text);
    const std::string value = trim(value_text);
    const auto goal = goal_from_name(name);
    if (!goal) {
        r.error = quote(name) + " is not a row with a final value, nor weapon, armor or speed";
        return r;
    }
    const auto v = to_number(value);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e9) {
        r.error = quote(value) + " is not a value for " + goal_name(*goal);
        return r;
    }
    r.target = Target{*goal, *v};
    return r;
}

Bounds free_bounds(const Sheet& source, bool from_start) {
    Bounds b;
    for (int i = 0; i < kRows; ++i) {
        const int v = static_cast<int>(int_part(to_number(source.rows[at(i)].base).value_or(source.start[at(i)])));
        if (is_hidden_row(source.id(), i)) {
            b.lo[at(i)] = b.hi[at(i)] = v;
        } else {
            b.lo[at(i)] = from_start ? source.start[at(i)] : v;
            b.hi[at(i)] = std::max<int>(v, source.cap[at(i)]);
        }
    }
    return b;
}

Sheet typed_build(const Sheet& source, const Bases& bases) {
    Sheet s = source;
    for (int i = 0; i < kRows; ++i) {
        Row& r = s.rows[at(i)];
        if (int_part(to_number(r.base).value_or(0)) != bases[at(i)]) r.base = to_text(bases[at(i)]);
    }
    calculate_Click(s);
    return s;
}

double budget_for_level(double level) {
    const auto caption_at_most = [level](double xp) { return to_number(level_caption(xp)).value_or(0) <= level; };
    if (!caption_at_most(0)) return -1;
    double lo = 0, hi = 1;
    while (caption_at_most(hi) && hi < 1e18) hi *= 2;
    while (hi - lo > 1) {
        const double mid = std::floor((lo + hi) / 2);
        if (caption_at_most(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

Answer solve(const Sheet& source, const Bounds& bounds, const Question& q) { return Solver(source, bounds, q).run(); }

// The cheapest build of each value is what solve() ends a maximize with, and
// it does not hang on the budget: each search here asks for it, up to the
// most budget, and keeps what it proved. A budget's answer is the highest
// value whose cheapest build fits, once the next value is known not to.
struct Envelope::State {
    Sheet source;
    Bounds bounds;
    Goal goal;
    double most_budget;
    detail::Model m;
    Grid grid;
    double least_xp = 0;
    // The cheapest build of all, and the values from its own up to the first
    // out of reach.
    std::optional<detail::Found> base;
    long lo = 0, hi = 0;
    struct Probe {
        detail::Found f;
        double cap = 0;    // the budget the search was given
        long reached = 0;  // the value index of its build
    };
    std::map<long, Probe> probes;  // by the value index searched for

    long index_of(const Bases& b) const { return grid.index(goal_value(typed_build(source, b), goal)); }
};

Envelope::Envelope(const Sheet& source, const Bounds& bounds, const Goal& goal, double most_budget)
    : state_(new State{source,
                       bounds,
                       goal,
                       most_budget,
                       detail::make_model(source, bounds),
                       grid_of(source, goal),
                       0,
                       std::nullopt,
                       0,
                       0,
                       {}}) {
    for (int i = 0; i < kRows; ++i) state_->least_xp += state_->m.c(i, bounds.lo[static_cast<std::size_t>(i)]);
}

Envelope::~Envelope() = default;

Answer Envelope::at(double budget, double time_limit, const std::atomic<bool>* cancelled) {
    State& s = *state_;
    Answer a;
    a.least_xp = s.least_xp;
    if (s.least_xp > budget) {
        a.outcome = Outcome::over_budget;
        return a;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(std::max(0.0, std::min(time_limit, 1e7))));
    const auto limits = [&](double cap) {
        detail::Limits l;
        l.budget = cap;
        l.deadline = deadline;
        l.cancelled = cancelled;
        l.started = started;
        return l;
    };
    const auto stopped = [&] {
        return std::chrono::steady_clock::now() >= deadline || (cancelled && cancelled->load());
    };
    if (!s.base) {
        const detail::Found f = detail::search(s.m, detail::Goals{}, limits(kInf));
        a.out_of_memory = f.out_of_memory;
        if (!f.found || !f.complete) {
            a.outcome = Outcome::no_build;
            return a;
        }
        s.base = f;
        s.lo = s.index_of(f.bases);
        s.hi = s.goal.measure == Measure::weapon
                   ? static_cast<long>(weapon_ceiling(typed_build(s.source, s.bounds.hi), s.m)) + 1
                   : s.grid.index(most_of(s.source, s.bounds, s.m, s.goal)) + 1;
    }
    // The highest value known within the budget and its build, and the
    // lowest known beyond it (every value above then is too).
    long e = 0, top = 0;
    const detail::Found* build = nullptr;
    const auto settle = [&] {
        e = s.lo;
        build = &*s.base;
        top = s.hi;
        for (const auto& [v, p] : s.probes) {
            if (p.f.found && p.f.cost <= budget &&
                (p.reached > e || (p.reached == e && p.f.complete && !build->complete))) {
                e = p.reached;
                build = &p.f;
            }
            const bool beyond = p.f.complete ? (p.f.found ? p.f.cost > budget : p.cap >= budget) : p.f.bound > budget;
            if (beyond) top = std::min(top, v);
        }
        top = std::max(top, e + 1);
    };
    const double cap = std::max(budget, s.most_budget);
    const auto known = [&](long v) {
        const auto it = s.probes.find(v);
        return it != s.probes.end() && it->second.f.complete && (it->second.f.found || it->second.cap >= budget);
    };
    const auto search = [&](long v) {
        detail::Goals g;
        g.add({s.goal, s.grid.threshold(v)});
        detail::Found f = detail::search(s.m, g, limits(cap));
        const long reached = f.found ? s.index_of(f.bases) : 0;
        return State::Probe{std::move(f), cap, reached};
    };
    const auto keep = [&](long v, State::Probe p) {
        a.out_of_memory = a.out_of_memory || p.f.out_of_memory;
        s.probes.insert_or_assign(v, std::move(p));
    };
    // The value above is nearly always asked next, by this budget or the
    // next one: it is searched beside, on a second core.
    const auto probe = [&](long v, long beside) {
        if (known(v)) return true;
        if (stopped()) return false;
        std::future<State::Probe> other;
        if (beside < top && !known(beside)) other = plan::beside(search, beside);
        keep(v, search(v));
        if (other.valid()) keep(beside, other.get());
        return true;
    };
    settle();
    // Up from the highest value known, by ever longer strides while they fit
    // (a route's next budget seldom lifts the value far), then halving.
    long stride = 1;
    bool over = false;
    bool settled = true;
    while (top - e > 1) {
        const long v = over ? e + (top - e) / 2 : std::min(e + stride, top - 1);
        const long e_was = e, top_was = top;
        if (probe(v, over ? -1 : v + 1)) settle();
        if (e > e_was) {
            stride *= 2;
        } else if (top < top_was) {
            over = true;
        } else {
            settled = false;
            break;
        }
    }
    // The value is settled, but its build may be only the first found.
    if (settled && !build->complete && probe(e, -1)) settle();
    a.bases = build->bases;
    a.xp = build->cost;
    a.sheet = confirmed(s.source, build->bases, build->cost, {Target{s.goal, s.grid.threshold(e)}});
    a.value = goal_value(*a.sheet, s.goal);
    const bool proven = settled && build->complete;
    a.value_bound = settled ? a.value : s.grid.value(top - 1);
    a.lower_bound = proven ? build->cost : 0;
    a.outcome = proven ? Outcome::optimal : Outcome::not_proven;
    return a;
}

}  // namespace quorvel::plan
