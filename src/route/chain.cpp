// The chain method: the planner's best builds at the milestones, and the chain
// of them, each within the next, whose kept values sum the most.

#include <algorithm>
#include <future>
#include <memory>
#include <utility>

#include "plan/beside.h"
#include "route/methods.h"

namespace quorvel::route::detail {
namespace {

bool at_least(const Bases& a, const Bases& b) {
    for (int i = 0; i < kRows; ++i)
        if (a[at(i)] < b[at(i)]) return false;
    return true;
}

}  // namespace

plan::Answer Planner::best(const plan::Bounds& bounds, double xp, const std::vector<Goal>& keep,
                           const plan::Answer& envelope) {
    plan::Question q;
    // No build of a smaller space beats the whole space's most.
    if (envelope.outcome == plan::Outcome::optimal) q.most = envelope.value;
    q.budget = xp;
    q.cancelled = options_.cancelled;
    plan::Answer first;
    for (std::size_t g = 0; g < keep.size(); ++g) {
        q.maximize = keep[g];
        q.time_limit = clock_.left();
        // The planner gives a search out of time a second more to polish
        // its build: past the limit, none is started.
        if (clock_.out_of_time()) break;
        plan::Answer a = plan::solve(start_, bounds, q);
        if (!a.sheet) break;
        q.most.reset();
        if (g == 0)
            first = a;
        else
            first.bases = a.bases, first.sheet = a.sheet;
        q.reach.push_back({keep[g], a.value});
    }
    return first;
}

std::vector<plan::Answer> Planner::best_in_each(const std::vector<plan::Bounds>& spaces, double xp,
                                                const std::vector<Goal>& keep, const plan::Answer& envelope) {
    std::vector<plan::Answer> out(spaces.size());
    // Half of them on a second core: each plan stands alone.
    const auto every_other = [&](std::size_t first) {
        for (std::size_t k = first; k < spaces.size(); k += 2) out[k] = best(spaces[k], xp, keep, envelope);
    };
    std::future<void> other;
    if (spaces.size() > 1) other = plan::beside(every_other, 1);
    every_other(0);
    if (other.valid()) other.get();
    return out;
}

const plan::Answer& Planner::envelope(const Bases& lo, const Bases& hi, const std::vector<Point>& points,
                                      std::size_t i) {
    if (envelopes_.size() < points.size()) envelopes_.resize(points.size());
    if (!envelopes_[i]) {
        // Every milestone asks the same space for its first keep: what one
        // proves of a value's cheapest build serves all the others.
        if (!curve_)
            curve_ = std::make_unique<plan::Envelope>(start_, plan::Bounds{lo, hi}, keep_first_, points.back().xp);
        // The planner gives a search out of time a second more to polish
        // its build: past the limit, none is started.
        envelopes_[i] =
            clock_.out_of_time() ? plan::Answer{} : curve_->at(points[i].xp, clock_.left(), options_.cancelled);
        done();
    }
    return *envelopes_[i];
}

// The milestone builds, one chain of raises: out of the envelope's builds,
// the builds within each milestone below the envelope's next ones (from
// FROM, and from the two best chains so far) and the best builds above
// those chains' last, the chain whose kept values summed over the
// milestones are the most. Out of time, the chain ends at the last milestone
// a build joined: the walk goes on from there.
std::vector<Bases> Planner::chain(const Bases& lo, const Bases& hi, const std::vector<Point>& points,
                                  const std::vector<Goal>& keep) {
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
        nodes[i].push_back({a.bases, kept_of(*a.sheet, keep), {}, -1});
    };
    const std::vector<Node> origin{{lo, {}, Score(keep.size(), 0), -1}};
    std::size_t chained = 0;
    for (std::size_t i = 0; i < points.size() && !clock_.cancelled() && !clock_.out_of_time(); ++i) {
        const std::vector<Node>& before = i == 0 ? origin : nodes[i - 1];
        std::vector<std::size_t> leads;
        for (std::size_t k = 0; k < before.size(); ++k)
            if (before[k].came >= 0 || i == 0) leads.push_back(k);
        std::sort(leads.begin(), leads.end(),
                  [&](std::size_t a, std::size_t b) { return before[a].score > before[b].score; });
        if (leads.size() > kLeads) leads.resize(kLeads);
        const plan::Answer& here = envelope(lo, hi, points, i);
        add(i, here);
        // Bounds that hold the envelope's own build have it for their best,
        // where the first keep is all there is to it.
        std::vector<plan::Bounds> spaces;
        const auto candidate = [&](const plan::Bounds& bounds) {
            if (keep.size() == 1 && here.sheet && at_least(here.bases, bounds.lo) && at_least(bounds.hi, here.bases))
                return;
            spaces.push_back(bounds);
        };
        for (std::size_t j = i + 1; j < points.size() && j <= i + kLookahead; ++j)
            if (const plan::Answer& e = envelope(lo, hi, points, j); e.sheet) candidate(plan::Bounds{lo, e.bases});
        for (const std::size_t lead : leads) {
            const Bases& from = before[lead].bases;
            for (std::size_t j = i + 1; j < points.size() && j <= i + kLookahead; ++j) {
                const plan::Answer& e = envelope(lo, hi, points, j);
                if (!e.sheet) continue;
                Bases top = e.bases;
                for (int r = 0; r < kRows; ++r) top[at(r)] = std::max(top[at(r)], from[at(r)]);
                candidate(plan::Bounds{from, top});
            }
            candidate(plan::Bounds{from, hi});
        }
        for (const plan::Answer& a : best_in_each(spaces, points[i].xp, keep, here)) add(i, a);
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
        // Out of time before any build of the milestone joined the chain.
        if (std::none_of(nodes[i].begin(), nodes[i].end(), [](const Node& n) { return n.came >= 0; })) break;
        done();
        chained = i + 1;
    }
    std::vector<Bases> stops;
    if (chained == 0 || clock_.cancelled()) return stops;
    int k = -1;
    const std::vector<Node>& last = nodes[chained - 1];
    for (std::size_t j = 0; j < last.size(); ++j)
        if (last[j].came >= 0 && (k < 0 || last[j].score > last[at(k)].score)) k = static_cast<int>(j);
    for (std::size_t i = chained; i-- > 0 && k >= 0;) {
        stops.push_back(nodes[i][at(k)].bases);
        k = i > 0 ? nodes[i][at(k)].came : -1;
    }
    std::reverse(stops.begin(), stops.end());
    return stops;
}

}  // namespace quorvel::route::detail
