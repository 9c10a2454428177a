#include "route/route.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "experience/experience.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::route {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

using plan::Bases;
using plan::Goal;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<double> kept_of(const Sheet& s, const std::vector<Goal>& keep) {
    std::vector<double> v;
    v.reserve(keep.size());
    for (const Goal& g : keep) v.push_back(plan::goal_value(s, g));
    return v;
}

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

// One raise: the build after it, as the engine shows it.
struct Raise {
    int row;
    int to;
    double xp_after;
    std::string level_after;
    std::vector<double> kept;
};

// The single raises from one build to another, in order, through the engine.
class Walker {
public:
    Walker(const Sheet& from, const std::vector<Goal>& keep) : keep_(keep), sheet_(from), bases_(bases_of(from)) {}

    std::vector<Raise>& raises() { return raises_; }

    void raise(int row) {
        bases_[at(row)] += 1;
        sheet_.rows[at(row)].base = to_text(bases_[at(row)]);
        calculate_Click(sheet_);
        raises_.push_back({row, bases_[at(row)], sheet_.xp, sheet_.level, kept_of(sheet_, keep_)});
    }

    // The raises up to `target`, the row whose next run gains the most of the
    // keep goals per experience first (the first goal first, later ones on a
    // tie), looking along each row as far as the tens of a base; where nothing
    // gains, the cheapest raise first, with the row's next raises that change
    // nothing either.
    void order_to(const Bases& target) {
        for (;;) {
            int best_row = -1, best_k = 0;
            std::vector<double> best_rate;
            int idle_row = -1, idle_k = 0;
            double idle_xp = 0;
            const std::vector<double> now = kept_of(sheet_, keep_);
            for (int i = 0; i < kRows; ++i) {
                const int left = std::min(target[at(i)] - bases_[at(i)], kLookAlong);
                Sheet s = sheet_;
                int unchanged = 0;
                double first_xp = 0;
                for (int k = 1; k <= left; ++k) {
                    s.rows[at(i)].base = to_text(bases_[at(i)] + k);
                    calculate_Click(s);
                    const double xp = s.xp - sheet_.xp;
                    std::vector<double> rate = kept_of(s, keep_);
                    if (rate == now && unchanged == k - 1) ++unchanged;
                    if (k == 1) first_xp = xp;
                    for (std::size_t g = 0; g < rate.size(); ++g) rate[g] = (rate[g] - now[g]) / std::max(xp, 1e-9);
                    if (best_row < 0 || rate > best_rate) {
                        best_row = i;
                        best_k = k;
                        best_rate = std::move(rate);
                    }
                }
                if (unchanged > 0 && (idle_row < 0 || first_xp < idle_xp)) {
                    idle_row = i;
                    idle_k = unchanged;
                    idle_xp = first_xp;
                }
            }
            if (best_row < 0) return;
            const bool gains = std::any_of(best_rate.begin(), best_rate.end(), [](double r) { return r > 0; });
            if (!gains && idle_row >= 0) {
                best_row = idle_row;
                best_k = idle_k;
            }
            for (int k = 0; k < best_k; ++k) raise(best_row);
        }
    }

private:
    // Far enough to see the next ten of a weapon skill's base.
    static constexpr int kLookAlong = 12;

    const std::vector<Goal>& keep_;
    Sheet sheet_;
    Bases bases_;
    std::vector<Raise> raises_;
};

struct Point {
    double level;
    double xp;
};

std::vector<Point> milestone_points(double xp_from, double xp_goal, int every) {
    std::vector<Point> out;
    const double from_level = to_number(level_caption(xp_from)).value_or(1);
    double level = std::ceil(from_level / every) * every;
    for (;; level += every) {
        const double xp = plan::budget_for_level(level);
        if (xp >= xp_goal) break;
        if (xp >= xp_from) out.push_back({level, xp});
    }
    return out;
}

bool at_least(const Bases& a, const Bases& b) {
    for (int i = 0; i < kRows; ++i)
        if (a[at(i)] < b[at(i)]) return false;
    return true;
}

// Lexicographic sums of kept values, compared first goal first.
using Score = std::vector<double>;

void add_to(Score& score, const std::vector<double>& kept, double times) {
    if (score.size() < kept.size()) score.resize(kept.size(), 0);
    for (std::size_t g = 0; g < kept.size(); ++g) score[g] += times * kept[g];
}

// Up to this many builds between FROM and GOAL, every one is weighed.
constexpr double kExactSpace = 20000;

double space_size(const Bases& lo, const Bases& hi) {
    double n = 1;
    for (int i = 0; i < kRows; ++i) n *= hi[at(i)] - lo[at(i)] + 1;
    return n;
}

// The builds where the route stands at each milestone, the best order of all:
// the most of the kept values summed over the milestones (then the most of the
// first one for the experience spent at each build), over every path of single
// raises, found by a pass over every build in order of its bases.
std::vector<Bases> exact_stops(const Sheet& start, const Bases& lo, const Bases& hi, const std::vector<Goal>& keep,
                               const std::vector<Point>& points) {
    std::vector<int> rows;
    for (int i = 0; i < kRows; ++i)
        if (hi[at(i)] > lo[at(i)]) rows.push_back(i);
    const auto n = static_cast<std::size_t>(space_size(lo, hi));
    std::vector<std::size_t> stride(rows.size());
    std::size_t s = 1;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        stride[k] = s;
        s *= static_cast<std::size_t>(hi[at(rows[k])] - lo[at(rows[k])] + 1);
    }
    const auto bases_at = [&](std::size_t index) {
        Bases b = lo;
        for (std::size_t k = rows.size(); k-- > 0;) {
            b[at(rows[k])] += static_cast<int>(index / stride[k]);
            index %= stride[k];
        }
        return b;
    };
    std::vector<double> xp(n);
    std::vector<std::vector<double>> kept(n);
    Sheet sheet = start;
    for (std::size_t index = 0; index < n; ++index) {
        const Bases b = bases_at(index);
        // A row at FROM's base keeps FROM's text, as a player leaves it.
        for (int row : rows)
            sheet.rows[at(row)].base = b[at(row)] == lo[at(row)] ? start.rows[at(row)].base : to_text(b[at(row)]);
        calculate_Click(sheet);
        xp[index] = sheet.xp;
        kept[index] = kept_of(sheet, keep);
    }
    // The milestones settled while the route stands at a build: those the next
    // raise's experience passes.
    const auto passed = [&](double here, double next) {
        double count = 0;
        for (const Point& p : points) count += here <= p.xp && p.xp < next;
        return count;
    };
    std::vector<Score> best(n);
    std::vector<std::size_t> came(n, n);
    best[0] = Score(keep.size() + 1, 0);
    for (std::size_t index = 1; index < n; ++index) {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const Bases b = bases_at(index);
            if (b[at(rows[k])] == lo[at(rows[k])]) continue;
            const std::size_t p = index - stride[k];
            Score score = best[p];
            add_to(score, kept[p], passed(xp[p], xp[index]));
            // Between milestones: the most value for the experience spent at it.
            score.back() += kept[p].front() * (xp[index] - xp[p]);
            if (came[index] == n || score > best[index]) {
                best[index] = std::move(score);
                came[index] = p;
            }
        }
    }
    std::vector<std::size_t> path{n - 1};
    while (path.back() != 0) path.push_back(came[path.back()]);
    std::reverse(path.begin(), path.end());
    std::vector<Bases> stops;
    for (std::size_t index : path) stops.push_back(bases_at(index));
    return stops;
}

// The planner's answers that the chain is made of, all within one time limit.
class Planner {
public:
    Planner(const Sheet& start, const std::vector<Goal>& keep, const Options& options)
        : start_(start), keep_(keep), options_(options), started_(std::chrono::steady_clock::now()) {}

    bool cancelled() const { return options_.cancelled && options_.cancelled->load(); }

    // The best build within `xp` in the bounds: the most of the first goal,
    // then of each later one with those before held.
    plan::Answer best(const plan::Bounds& bounds, double xp) {
        plan::Question q;
        q.budget = xp;
        q.cancelled = options_.cancelled;
        plan::Answer first;
        for (std::size_t g = 0; g < keep_.size(); ++g) {
            q.maximize = keep_[g];
            q.time_limit = options_.time_limit - seconds();
            // The planner gives a search out of time a second more to polish
            // its build: past the limit, none is started.
            if (q.time_limit <= 0) break;
            plan::Answer a = plan::solve(start_, bounds, q);
            if (!a.sheet) break;
            if (g == 0)
                first = a;
            else
                first.bases = a.bases, first.sheet = a.sheet;
            q.reach.push_back({keep_[g], a.value});
        }
        return first;
    }

    // The milestone builds, one chain of raises: out of the envelope's builds,
    // the builds within each milestone below the envelope's next ones (from
    // FROM, and from the two best chains so far) and the best builds above
    // those chains' last, the chain whose kept values summed over the
    // milestones are the most.
    std::vector<Bases> chain(const Bases& lo, const Bases& hi, const std::vector<Point>& points) {
        struct Node {
            Bases bases;
            std::vector<double> kept;
            Score score;
            int came = -1;
        };
        std::vector<std::vector<Node>> nodes(points.size());
        const auto add = [&](std::size_t i, const plan::Answer& a) {
            if (!a.sheet) return;
            for (const Node& n : nodes[i])
                if (n.bases == a.bases) return;
            nodes[i].push_back({a.bases, kept_of(*a.sheet, keep_), {}, -1});
        };
        const std::vector<Node> origin{{lo, {}, Score(keep_.size(), 0), -1}};
        for (std::size_t i = 0; i < points.size() && !cancelled(); ++i) {
            const std::vector<Node>& before = i == 0 ? origin : nodes[i - 1];
            std::vector<std::size_t> leads;
            for (std::size_t k = 0; k < before.size(); ++k)
                if (before[k].came >= 0 || i == 0) leads.push_back(k);
            // Out of time before any build joined the chain: the greedy order takes over.
            if (leads.empty()) return {};
            std::sort(leads.begin(), leads.end(),
                      [&](std::size_t a, std::size_t b) { return before[a].score > before[b].score; });
            if (leads.size() > kLeads) leads.resize(kLeads);
            add(i, envelopes[i]);
            for (std::size_t j = i + 1; j < points.size() && j <= i + kLookahead; ++j)
                if (envelopes[j].sheet) add(i, best(plan::Bounds{lo, envelopes[j].bases}, points[i].xp));
            for (const std::size_t lead : leads) {
                const Bases& from = before[lead].bases;
                for (std::size_t j = i + 1; j < points.size() && j <= i + kLookahead; ++j) {
                    if (!envelopes[j].sheet) continue;
                    Bases top = envelopes[j].bases;
                    for (int r = 0; r < kRows; ++r) top[at(r)] = std::max(top[at(r)], from[at(r)]);
                    add(i, best(plan::Bounds{from, top}, points[i].xp));
                }
                add(i, best(plan::Bounds{from, hi}, points[i].xp));
            }
            for (Node& n : nodes[i]) {
                for (std::size_t k = 0; k < before.size(); ++k) {
                    if ((before[k].came < 0 && i > 0) || !at_least(n.bases, before[k].bases)) continue;
                    Score score = before[k].score;
                    add_to(score, n.kept, 1);
                    if (n.came < 0 || score > n.score) {
                        n.score = std::move(score);
                        n.came = static_cast<int>(k);
                    }
                }
            }
            done();
        }
        std::vector<Bases> stops;
        if (points.empty() || cancelled()) return stops;
        int k = -1;
        const std::vector<Node>& last = nodes.back();
        for (std::size_t j = 0; j < last.size(); ++j)
            if (last[j].came >= 0 && (k < 0 || last[j].score > last[at(k)].score)) k = static_cast<int>(j);
        for (std::size_t i = points.size(); i-- > 0 && k >= 0;) {
            stops.push_back(nodes[i][at(k)].bases);
            k = i > 0 ? nodes[i][at(k)].came : -1;
        }
        std::reverse(stops.begin(), stops.end());
        return stops;
    }

    std::vector<plan::Answer> envelopes;
    int parts = 0;  // of the work, for the progress

    void done() {
        if (options_.progress) options_.progress(++done_, parts);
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
    Walker walk(start, r.keep);
    for (const Bases& b : stops) {
        if (planner.cancelled()) break;
        walk.order_to(b);
    }
    if (planner.cancelled()) r.complete = false;
    if (r.complete) walk.order_to(hi);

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
