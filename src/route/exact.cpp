// The exact method: every build between FROM and GOAL with the engine's
// figures, and the best order of raises over all of them.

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

Space::Space(Sheet start, const Bases& lo, const Bases& hi, const std::vector<Goal>& keep, double reach,
             Weighing weighing)
    : start_(std::move(start)), lo_(lo), hi_(hi), keep_(keep), reach_(reach), weighing_(weighing) {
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

bool Space::weigh(const Clock& clock, double most) {
    state_.assign(n_, unreached);
    xp_.assign(n_, 0);
    kept_.assign(n_ * keep_.size(), 0);
    Sheet sheet = start_;
    // Without a Sheet where the weigher gives the engine's figures at FROM;
    // it does for every build then.
    const plan::Weigher weigher(start_, {lo_, hi_});
    const bool by_weigher = weighing_ == Weighing::fast && weigher.agrees(start_, lo_, keep_, keep_.size());
    const std::size_t width = keep_.size();
    std::size_t weighed = 0;
    for (std::size_t index = 0; index < n_; ++index) {
        if (index % kBetweenLooks == 0 && (clock.cancelled() || clock.out_of_time())) return false;
        const Bases b = bases_at(index);
        // Experience only grows with a base: a build no raise from within the
        // reach comes to is never stood at.
        bool reached = index == 0;
        for (std::size_t k = 0; !reached && k < rows_.size(); ++k)
            reached = b[at(rows_[k])] > lo_[at(rows_[k])] && state_[index - stride_[k]] == within;
        if (!reached) continue;
        if (static_cast<double>(++weighed) > most) return false;
        double* const kept = kept_.data() + index * width;
        if (by_weigher) {
            xp_[index] = weigher.xp(b);
            for (std::size_t g = 0; g < width; ++g) kept[g] = weigher.value(b, keep_[g]);
        } else {
            // A row at FROM's base keeps FROM's text, as a player leaves it.
            for (int row : rows_)
                sheet.rows[at(row)].base = b[at(row)] == lo_[at(row)] ? start_.rows[at(row)].base : to_text(b[at(row)]);
            calculate_Click(sheet);
            xp_[index] = sheet.xp;
            const std::vector<double> v = kept_of(sheet, keep_);
            std::copy(v.begin(), v.end(), kept);
        }
        state_[index] = xp_[index] <= reach_ ? within : past;
    }
    return true;
}

// The builds where the route stands at each milestone, the best order of all:
// the most of the kept values summed over the milestones (then the most of the
// first one for the experience spent at each build), over every path of single
// raises, found by a pass over every build in order of its bases.
std::vector<Bases> Space::stops(const std::vector<Point>& points, std::size_t order, const Clock& clock) const {
    // The milestones settled while the route stands at a build: those the next
    // raise's experience passes (the points come in order of experience).
    const auto first_from = [&](double xp) {
        return std::partition_point(points.begin(), points.end(), [xp](const Point& p) { return p.xp < xp; });
    };
    const auto passed = [&](double here, double next) {
        return next <= here ? 0.0 : static_cast<double>(first_from(next) - first_from(here));
    };
    const std::size_t width = order + 1;
    std::vector<double> best(n_ * width, 0);
    std::vector<std::size_t> came(n_, n_);
    const auto score_of = [&](std::size_t index) {
        return Score(best.begin() + static_cast<std::ptrdiff_t>(index * width),
                     best.begin() + static_cast<std::ptrdiff_t>((index + 1) * width));
    };
    // The score on the raise from p to index.
    const auto through = [&](std::size_t p, std::size_t index) {
        Score score = score_of(p);
        const double times = passed(xp_[p], xp_[index]);
        for (std::size_t g = 0; g < order; ++g) score[g] += times * kept(p, g);
        // Between milestones: the most value for the experience spent at it.
        score.back() += kept(p, 0) * (xp_[index] - xp_[p]);
        return score;
    };
    // The best way on past the reach: from a build within it to one past it.
    std::size_t last = n_, over = n_;
    Score last_score;
    for (std::size_t index = 1; index < n_; ++index) {
        if (index % kBetweenLooks == 0 && (clock.cancelled() || clock.out_of_time())) return {};
        if (state_[index] == unreached) continue;
        const Bases b = bases_at(index);
        bool first = true;
        Score top;
        std::size_t from = n_;
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            if (b[at(rows_[k])] == lo_[at(rows_[k])]) continue;
            const std::size_t p = index - stride_[k];
            if (state_[p] != within) continue;
            Score score = through(p, index);
            if (state_[index] == past) {
                if (last == n_ || score > last_score) last = p, over = index, last_score = std::move(score);
                continue;
            }
            if (first || score > top) top = std::move(score), from = p, first = false;
        }
        if (state_[index] == within) {
            std::copy(top.begin(), top.end(), best.begin() + static_cast<std::ptrdiff_t>(index * width));
            came[index] = from;
        }
    }
    std::vector<std::size_t> path;
    if (state_[0] != within) {
        return {};
    } else if (state_[n_ - 1] == within) {
        path.push_back(n_ - 1);
    } else if (over < n_) {
        path = {over, last};
    } else {
        return {};
    }
    while (path.back() != 0) path.push_back(came[path.back()]);
    std::reverse(path.begin(), path.end());
    std::vector<Bases> out;
    for (std::size_t index : path) out.push_back(bases_at(index));
    return out;
}

}  // namespace quorvel::route::detail
