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

}  // namespace quorvel::route::detail
