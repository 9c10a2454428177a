// The exact method: every build between FROM and GOAL worked out through the
// engine, and the best order of raises over all of them.

#include <algorithm>
#include <utility>

#include "recalc/recalc.h"
#include "route/methods.h"
#include "sheet/convert.h"

namespace quorvel::route::detail {

void add_to(Score& score, const std::vector<double>& kept, double times) {
    if (score.size() < kept.size()) score.resize(kept.size(), 0);
    for (std::size_t g = 0; g < kept.size(); ++g) score[g] += times * kept[g];
}

double space_size(const Bases& lo, const Bases& hi) {
    double n = 1;
    for (int i = 0; i < kRows; ++i) n *= hi[at(i)] - lo[at(i)] + 1;
    return n;
}

Space::Space(const Sheet& start, const Bases& lo, const Bases& hi, const std::vector<Goal>& keep)
    : start_(start), lo_(lo), hi_(hi), keep_(keep) {
    for (int i = 0; i < kRows; ++i)
        if (hi[at(i)] > lo[at(i)]) rows_.push_back(i);
    n_ = static_cast<std::size_t>(space_size(lo, hi));
    std::size_t s = 1;
    for (const int row : rows_) {
        stride_.push_back(s);
        s *= static_cast<std::size_t>(hi[at(row)] - lo[at(row)] + 1);
    }
}

Bases Space::bases_at(std::size_t index) const {
    Bases b = lo_;
    for (std::size_t k = rows_.size(); k-- > 0;) {
        b[at(rows_[k])] += static_cast<int>(index / stride_[k]);
        index %= stride_[k];
    }
    return b;
}

// How many builds pass between two looks at the clock: a few milliseconds.
constexpr std::size_t kBetweenLooks = 64;

bool Space::weigh(const Clock& clock) {
    xp_.assign(n_, 0);
    kept_.assign(n_, {});
    Sheet sheet = start_;
    for (std::size_t index = 0; index < n_; ++index) {
        if (index % kBetweenLooks == 0 && (clock.cancelled() || clock.out_of_time())) return false;
        const Bases b = bases_at(index);
        // A row at FROM's base keeps FROM's text, as a player leaves it.
        for (int row : rows_)
            sheet.rows[at(row)].base = b[at(row)] == lo_[at(row)] ? start_.rows[at(row)].base : to_text(b[at(row)]);
        calculate_Click(sheet);
        xp_[index] = sheet.xp;
        kept_[index] = kept_of(sheet, keep_);
    }
    return true;
}

// The builds where the route stands at each milestone, the best order of all:
// the most of the kept values summed over the milestones (then the most of the
// first one for the experience spent at each build), over every path of single
// raises, found by a pass over every build in order of its bases.
std::vector<Bases> Space::stops(const std::vector<Point>& points, std::size_t order, const Clock& clock) const {
    // The milestones settled while the route stands at a build: those the next
    // raise's experience passes.
    const auto passed = [&](double here, double next) {
        double count = 0;
        for (const Point& p : points) count += here <= p.xp && p.xp < next;
        return count;
    };
    const auto first = [&](std::size_t index) {
        return std::vector<double>(kept_[index].begin(), kept_[index].begin() + static_cast<std::ptrdiff_t>(order));
    };
    std::vector<Score> best(n_);
    std::vector<std::size_t> came(n_, n_);
    best[0] = Score(order + 1, 0);
    for (std::size_t index = 1; index < n_; ++index) {
        if (index % kBetweenLooks == 0 && (clock.cancelled() || clock.out_of_time())) return {};
        const Bases b = bases_at(index);
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            if (b[at(rows_[k])] == lo_[at(rows_[k])]) continue;
            const std::size_t p = index - stride_[k];
            Score score = best[p];
            add_to(score, first(p), passed(xp_[p], xp_[index]));
            // Between milestones: the most value for the experience spent at it.
            score.back() += kept_[p].front() * (xp_[index] - xp_[p]);
            if (came[index] == n_ || score > best[index]) {
                best[index] = std::move(score);
                came[index] = p;
            }
        }
    }
    std::vector<std::size_t> path{n_ - 1};
    while (path.back() != 0) path.push_back(came[path.back()]);
    std::reverse(path.begin(), path.end());
    std::vector<Bases> out;
    for (std::size_t index : path) out.push_back(bases_at(index));
    return out;
}

}  // namespace quorvel::route::detail
