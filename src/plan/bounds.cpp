// The lower bounds that cut the search, each argued beside it.

#include <algorithm>
#include <cmath>
#include <map>

#include "plan/tree.h"

namespace quorvel::plan::detail {

// Every build is searched, or in an open part of the space (a box on the
// list or on the way down from one), or costs more
// than an incumbent found before (so more than the incumbent now). The least of
// those bounds only rises: a part searched leaves the set, a part split gives
// children whose bounds are at least its own, and a new incumbent comes from
// an open part whose bound lies at or below it. The running maximum keeps that
// exact where a child's bound was worked out with less room.
double Search::open_bound() {
    double b = incumbent_;
    for (double x : open_) b = std::min(b, x);
    if (!frontier_.empty()) b = std::min(b, frontier_.front().term);
    reported_ = std::max(reported_, b);
    return reported_;
}

// A bound of the whole space that counts the stats' cost too (a box's bound
// takes its rows above the low corner for free): for each Agility and
// Strength, the least base of each row a target needs, with Bless, Wisdom and
// Intuition at their tops. The bless bonus and every stat total only rise with
// those rows and with the stat's own base, so no build with that Agility and
// Strength has larger totals, stat parts or speed base; a row's final value
// rises with its base and its stat part, the speed with the Speed Skill's
// final value, and the weapon value never exceeds weapon_most_of the Body
// Control final value. So every build costs at least what its Agility and
// Strength cost, plus the least bases found here over each row's cheapest
// (each row counted once), plus every other row at its cheapest. Worked out
// once: for each box it would cost more time than it cuts.
double Search::root_need() const {
    const bool speed = g_.speed != kNone;
    const bool weapon = g_.weapon != kNone && m_.fighter;
    std::vector<int> rows;  // inner rows with an own target that reads the stats
    for (int i = 7; i < kBonusRows; ++i)
        if (!is_outer(i) && g_.own[at(i)] != kNone) rows.push_back(i);
    if (!speed && !weapon && rows.empty() && g_.own[kAgi] == kNone && g_.own[kStr] == kNone) return 0;
    std::array<int, 7> s = s_;
    int b21 = b21_;
    bool free_k[7] = {};
    for (int r : outer_) {
        if (r == kAgi || r == kStr) free_k[r] = true;
        if (r == 21) b21 = m_.hi(21);
        if (r == kWis || r == kInt) s[at(r)] = m_.hi(r);
    }
    const double b = bless_quarter(ar_.bless(s, b21));
    Totals t;
    for (int k : {kWis, kInt}) t.t[at(k)] = ar_.stat_total(k, s[at(k)], b);
    const int lo5 = free_k[kAgi] ? m_.lo(kAgi) : s_[kAgi], hi5 = free_k[kAgi] ? m_.hi(kAgi) : s_[kAgi];
    const int lo6 = free_k[kStr] ? m_.lo(kStr) : s_[kStr], hi6 = free_k[kStr] ? m_.hi(kStr) : s_[kStr];
    // Rows 7..11 count their base only up to kTensCap and Hand to Hand's constant
    // falls by what its base adds: at most this for a Body Control final value.
    const auto weapon_most_of = [&](double bc) {
        double most = ar_.weapon_of(kHandToHand, 0, 0, bc);
        for (int w : {7, 9, 10, 11}) most = std::max(most, ar_.weapon_of(w, kTensCap, 0, bc));
        return most;
    };
    std::array<int, kRows> need{};
    std::map<double, int> body_control;  // the least base by stat part
    const auto raise = [&](int row, int v) { need[at(row)] = std::max(need[at(row)], v); };
    // What the target rows must cost above their cheapest with these two
    // stats; it never rises as either rises (every need falls with the totals).
    const auto rows_cost = [&](int v5, int v6) {
        t.t[kAgi] = ar_.stat_total(kAgi, v5, b);
        t.t[kStr] = ar_.stat_total(kStr, v6, b);
        if (t.t[kAgi] < g_.own[kAgi] || t.t[kStr] < g_.own[kStr]) return kInf;
        const double sbase = ar_.speed_base(t);
        if (speed && !m_.speed_skill && sbase < g_.speed) return kInf;
        bool ok = true;
        for (int i : rows) {
            const double p = Arith::part(t, i);
            need[at(i)] = own_floor(i, p);
            ok = ok && need[at(i)] <= m_.hi(i);
        }
        if (speed && m_.speed_skill) {
            if (g_.own[kSpeedSkill] == kNone) need[kSpeedSkill] = m_.lo(kSpeedSkill);
            raise(kSpeedSkill, speed_floor(m_.lo(kSpeedSkill), sbase, Arith::part(t, kSpeedSkill)));
            ok = ok && need[kSpeedSkill] <= m_.hi(kSpeedSkill);
        }
        if (weapon) {
            if (g_.own[kBodyControl] == kNone) need[kBodyControl] = m_.lo(kBodyControl);
            const double p = Arith::part(t, kBodyControl);
            auto [it, fresh] = body_control.try_emplace(p, 0);
            if (fresh)
                it->second = least(m_.lo(kBodyControl), m_.hi(kBodyControl), [&](int v) {
                    return weapon_most_of(ar_.final_of(kBodyControl, v, p)) >= g_.weapon;
                });
            raise(kBodyControl, it->second);
            ok = ok && need[kBodyControl] <= m_.hi(kBodyControl);
        }
        if (!ok) return kInf;
        double e = 0;
        for (int i : rows) e += m_.c(i, need[at(i)]) - m_.c(i, m_.lo(i));
        if (speed && m_.speed_skill && g_.own[kSpeedSkill] == kNone)
            e += m_.c(kSpeedSkill, need[kSpeedSkill]) - m_.c(kSpeedSkill, m_.lo(kSpeedSkill));
        if (weapon && g_.own[kBodyControl] == kNone)
            e += m_.c(kBodyControl, need[kBodyControl]) - m_.c(kBodyControl, m_.lo(kBodyControl));
        return e;
    };
    // With the rows' cost at the top Strength as the floor of a whole column
    // (and at both tops of everything), most cells are never worked out.
    const double floor_all = rows_cost(hi5, hi6);
    if (floor_all == kInf) return kInf;
    double best = kInf;
    for (int v5 = lo5; v5 <= hi5; ++v5) {
        const double e5 = m_.c(kAgi, v5) - m_.c(kAgi, lo5);
        if (e5 + floor_all >= best) break;
        const double floor_col = rows_cost(v5, hi6);
        if (floor_col == kInf || e5 + floor_col >= best) continue;
        for (int v6 = lo6; v6 <= hi6; ++v6) {
            const double e56 = e5 + m_.c(kStr, v6) - m_.c(kStr, lo6);
            if (e56 + floor_col >= best) break;
            best = std::min(best, e56 + rows_cost(v5, v6));
        }
    }
    return best;
}

// Each group whose cost hangs, at least, on one whole value that only rises
// with the totals (a line): a row alone on its stat part; the Speed Skill on
// twice the stats' speed share plus its stat part, since the speed reaches
// its target only if the skill's base and bonus make up twice what the base
// lacks less the part (the half is taken whole, the skill limit only lowers
// it); Body Control on its stat part, with the cheapest weapon row by tens
// of its base (the only way the base counts) and without the rows' own
// floors, the beating of the others or the armor, which only add. Each
// enumerated row's cost gets its lower convex hull, so that a trade of its
// base against the totals is a search on the hull's slopes.
void Search::plan_lines() {
    for (Group& g : groups_) {
        if (g.kind == Group::Kind::row && g.row >= 7) g.line = Group::Line::part;
        if (g.kind == Group::Kind::speed && m_.speed_skill) g.line = Group::Line::speed;
        if (g.kind == Group::Kind::weapon && g_.weapon != kNone && m_.fighter) g.line = Group::Line::weapon;
        if (g.line != Group::Line::weapon) continue;
        // Each weapon row at the least base of each tens step, with the least
        // whole Body Control final value it then needs (the weapon value only
        // rises with it, so a value below that one less does not do); kept by
        // cost, each needing less than every cheaper one.
        std::vector<std::array<double, 2>> all;
        for (int w = kFirstWeapon; w <= kLastWeapon; ++w) {
            std::vector<int> candidates{m_.lo(w)};
            for (int x = 10 * (m_.lo(w) / 10 + 1); x <= kTensCap && x <= m_.hi(w); x += 10) candidates.push_back(x);
            for (int bw : candidates) {
                const double b8 = w == kHandToHand ? bw : m_.lo(kHandToHand);
                const int need =
                    least(-(1 << 20), 1 << 20, [&](int f) { return ar_.weapon_of(w, bw, b8, f) >= g_.weapon; });
                if (need <= 1 << 20) all.push_back({m_.c(w, bw) - m_.c(w, m_.lo(w)), static_cast<double>(need)});
            }
        }
        std::sort(all.begin(), all.end());
        for (const auto& p : all)
            if (g.picks.empty() || p[1] < g.picks.back()[1]) g.picks.push_back(p);
    }
    for (int r : outer_) {
        std::vector<int> idx;  // the hull's vertices
        for (int v = m_.lo(r); v <= m_.hi(r); ++v) {
            while (idx.size() >= 2) {
                const int p = idx[idx.size() - 2], q = idx.back();
                // Drop q where it lies on or above the line from p to v.
                if ((m_.c(r, q) - m_.c(r, p)) * (v - p) >= (m_.c(r, v) - m_.c(r, p)) * (q - p))
                    idx.pop_back();
                else
                    break;
            }
            idx.push_back(v);
        }
        std::vector<double>& h = hull_[at(r)];
        h.assign(at(m_.hi(r) - m_.lo(r) + 1), 0);
        for (std::size_t i = 0; i + 1 < idx.size(); ++i) {
            const int p = idx[i], q = idx[i + 1];
            for (int v = p; v < q; ++v)
                h[at(v - m_.lo(r))] = m_.c(r, p) + (m_.c(r, q) - m_.c(r, p)) * (v - p) / (q - p);
        }
        h.back() = m_.c(r, m_.hi(r));
    }
}

double Search::line_cost(Group& g, int z) const {
    if (at(z) >= g.on_line.size()) g.on_line.resize(at(z) + 1, std::nan(""));
    double& kept = g.on_line[at(z)];
    if (!std::isnan(kept)) return kept;
    double c = kInf;
    switch (g.line) {
        case Group::Line::part: {
            const int f = own_floor(g.row, z);
            if (f <= m_.hi(g.row)) c = m_.c(g.row, f) - m_.c(g.row, m_.lo(g.row));
            break;
        }
        case Group::Line::speed: {
            const double need = 2 * g_.speed - 2 * athlete_speed(m_.athl) - z;
            const int lo = m_.lo(kSpeedSkill), hi = m_.hi(kSpeedSkill);
            const int v = least(lo, hi, [&](int x) { return x + ar_.bonus(kSpeedSkill, x) >= need; });
            if (v <= hi) c = m_.c(kSpeedSkill, v) - m_.c(kSpeedSkill, lo);
            break;
        }
        case Group::Line::weapon: {
            const int lo19 = m_.lo(kBodyControl), hi19 = m_.hi(kBodyControl);
            for (const std::array<double, 2>& pick : g.picks) {
                if (pick[0] >= c) break;
                const double need = pick[1];
                const int v = least(lo19, hi19, [&](int x) { return ar_.final_of(kBodyControl, x, z) > need - 1; });
                if (v <= hi19) c = std::min(c, pick[0] + m_.c(kBodyControl, v) - m_.c(kBodyControl, lo19));
            }
            break;
        }
        case Group::Line::none: break;
    }
    kept = c;
    return c;
}

// A second bound of a box, which trades what its low corner saves on the
// stats against what the groups then cost more. Each lined group costs at
// least H(z) at its line's value z (above), and H only falls as z rises; nu,
// the least slope of H from any z of the box down to the high corner's, gives
// H(z) >= H(z_hi) + nu (z_hi - z) for every build of the box. The line falls
// with the totals: a stat part by a fifth of its three totals' fall, less the
// high corner's remainder over five (2 where a total may be negative or not
// whole). A total falls with its own base at least one for one; where the
// high corner's bonus is at the gear cap (or the bless at its half cap, kept
// apart), also by the cap's share of the base less the share's fraction at
// the high corner, since the bonus never exceeds the cap; where it is below,
// by all the bless quarter loses, which is at least a quarter of the bless
// value's fall less its remainder (the bless value falls at least as its base
// does, and stays whole and not negative). So the groups
// cost at least a linear sum over the enumerated bases' falls below the high
// corner, each row's weight its share of the slopes; with every row's cost
// at least its hull, each row's least of hull plus weighted fall over its
// range, and their sum, bound the box. Inexact sums are covered by a margin.
double Search::traded(std::array<int, 5>& a, std::array<int, 5>& b, const std::array<int, 7>& s_hi, int b21_hi,
                      double fixed, double lim, int depth) {
    const Totals th = ar_.totals(s_hi, b21_hi);
    const Totals tl = ar_totals_low_.totals(s_, b21_);
    bool whole = true;
    for (int k = kWis; k <= kStr; ++k) whole = whole && tl.t[at(k)] >= 0 && tl.t[at(k)] == std::floor(tl.t[at(k)]);
    lined_.clear();
    double c0 = fixed + inner_lo_;
    for (Group& g : groups_) {
        Lined l;
        l.g = &g;
        // A whole part int(x / 5) of a sum x falls by at least the sum's fall
        // less its remainder at the high corner, over five.
        const auto fifth = [&](double x_hi, double times) {
            l.drop += times * (whole ? (x_hi - 5 * std::floor(x_hi / 5)) / 5 : 2);
        };
        const auto part_of = [&](int row, double each) {
            const Triple& tr = triple(row);
            for (int k : {tr.a, tr.b, tr.c}) l.alpha[at(k)] += each / 5;
            l.z_hi += static_cast<int>(Arith::part(th, row));
            l.z_lo += static_cast<int>(Arith::part(tl, row));
            fifth(th.t[at(tr.a)] + th.t[at(tr.b)] + th.t[at(tr.c)], each);
        };
        switch (g.line) {
            case Group::Line::none: break;
            case Group::Line::part: part_of(g.row, 1); break;
            case Group::Line::weapon: part_of(kBodyControl, 1); break;
            case Group::Line::speed:
                part_of(kSpeedSkill, 1);
                l.z_hi += 2 * static_cast<int>(stats_speed(th.t[kAgi], th.t[kStr]));
                l.z_lo += 2 * static_cast<int>(stats_speed(tl.t[kAgi], tl.t[kStr]));
                l.alpha[kAgi] += 4.0 / 5;
                l.alpha[kStr] += 2.0 / 5;
                fifth(2 * th.t[kAgi] + th.t[kStr], 2);
                break;
        }
        l.h_hi = g.line == Group::Line::none || l.z_lo < 0 ? kInf : line_cost(g, l.z_hi);
        if (l.h_hi == kInf) {
            c0 += g.last;
            continue;
        }
        // H is not convex (the weapon's tens steps, the skill limit): every
        // z of the box counts.
        double nu = kInf, top = 0;
        for (int z = l.z_hi - 1; z >= l.z_lo; --z) {
            const double h = line_cost(g, z);
            if (h == kInf) {
                l.cliff = true;
                continue;
            }
            const double slope = (h - l.h_hi) / (l.z_hi - z);
            nu = std::min(nu, slope);
            top = std::max(top, slope);
        }
        l.least = l.nu = nu == kInf ? 0 : nu;
        l.top = top;
        l.h = l.h_hi;
        lined_.push_back(l);
    }
    const double bless_hi = ar_.bless(s_hi, b21_hi);
    const double q = bless_quarter(bless_hi);
    // The quarter falls by at least the bless value's fall less its remainder.
    const double q_rest = (bless_hi - 4 * q) / 4;
    const bool by_bless = b21_outer_ && m_.gear[21] >= 0 && ar_.bless(s_, b21_) >= 0 && bless_hi < 1e15 &&
                          bless_hi == std::floor(bless_hi);
    const std::size_t n = outer_.size();
    std::array<int, 7> outer_at{};  // each stat's place in outer_, or -1
    outer_at.fill(-1);
    for (std::size_t i = 0; i < n; ++i)
        if (outer_[i] != 21) outer_at[at(outer_[i])] = static_cast<int>(i);
    struct Terms {
        double c = -kInf;
        std::array<double, 7> weight{};  // per unit of each base's fall
        double w21 = 0;
        std::array<int, 5> least_at{};
        std::array<double, 5> least_of{};
    };
    const auto term = [&](const Terms& t, std::size_t i, int x) {
        const int r = outer_[i];
        const double w = r == 21 ? t.w21 : t.weight[at(r)];
        return hull_[at(r)][at(x - m_.lo(r))] + w * (b[i] - x);
    };
    // The bound at each group's nu and its term h (below).
    const auto bound_at = [&](Terms& t) {
        std::array<double, 7> lambda{};
        double c = c0, size = std::fabs(c0);  // size: what the sum's rounding is relative to
        for (const Lined& l : lined_) {
            c += l.h - l.nu * l.drop;
            size += std::fabs(l.h) + l.nu * l.drop;
            for (int k = kWis; k <= kStr; ++k) lambda[at(k)] += l.nu * l.alpha[at(k)];
        }
        t.weight = {};
        double by_quarter = 0;  // the slopes of the totals the quarter raises
        for (int k = kWis; k <= kStr; ++k) {
            const int v = s_hi[at(k)];
            const double gb = ar_.bonus(k, v);
            const double share = m_.capped_apart ? 0.5 : m_.f;
            const double cap = m_.capped_apart ? bless_half_cap(v) : gear_cap(m_.f, v);
            const bool capped = m_.capped_apart ? q >= cap : clamped16(gb + q) >= cap;
            const int i = outer_at[at(k)];
            t.weight[at(k)] = i >= 0 ? lambda[at(k)] : 0;
            if (capped && i >= 0) {
                // The cap's share pays only over a fall of a few bases.
                if (share * (b[at(i)] - a[at(i)]) > 2) {
                    t.weight[at(k)] += lambda[at(k)] * share;
                    c -= lambda[at(k)] * (share * v - cap);
                    size += std::fabs(lambda[at(k)] * (share * v - cap));
                }
            } else if (!capped && by_bless && std::fabs(gb + q) <= 32767) {
                by_quarter += lambda[at(k)];
            }
        }
        // The bless value's stat part falls with Wisdom and Intuition too, where
        // the skill limit holds back no build of the box (the part at most twice
        // the least Bless): by a fifth of their subtotals' fall (one and two
        // times; the gear bonuses only fall with them) less the remainder.
        t.w21 = by_quarter / 4;
        c -= by_quarter * q_rest;
        size += by_quarter * std::fabs(q_rest);
        if (by_quarter > 0 && b21_ >= kFlatLimitBelow) {
            const double sw = stat_subtotal(s_hi[kWis], m_.g35), si = stat_subtotal(s_hi[kInt], m_.g35);
            const double sum = sw + 2 * si + ar_.bonus(kWis, s_hi[kWis]) + 2 * ar_.bonus(kInt, s_hi[kInt]);
            const double lo_sum = stat_subtotal(s_[kWis], m_.g35) + 2 * stat_subtotal(s_[kInt], m_.g35) +
                                  ar_.bonus(kWis, s_[kWis]) + 2 * ar_.bonus(kInt, s_[kInt]);
            const double p21 = int_part(sum / 5);
            if (lo_sum >= 0 && sum == std::floor(sum) && p21 <= 2 * b21_) {
                t.weight[kWis] += by_quarter / 20;
                t.weight[kInt] += by_quarter / 10;
                c -= by_quarter * (sum - 5 * p21) / 20;
                size += by_quarter * (sum - 5 * p21) / 20;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            t.least_at[i] = least(a[i], b[i] - 1, [&](int x) { return term(t, i, x + 1) - term(t, i, x) >= 0; });
            t.least_of[i] = term(t, i, t.least_at[i]);
            c += t.least_of[i];
            const int r = outer_[i];
            size += std::fabs(t.least_of[i]) + (r == 21 ? t.w21 : t.weight[at(r)]) * (b[i] - a[i]);
        }
        t.c = c - (1e-9 * size + 1);
    };
    Terms best;
    bound_at(best);
    // Any nu >= 0 gives a bound, with H(z) >= h + nu (z_hi - z) where h, the
    // group's term, is the least of H(z) - nu (z_hi - z) over the box's z (at
    // the least slope, H(z_hi) itself). Near a z below which H cannot be met
    // at all (Body Control at its cap for the weapon), or where H steepens,
    // a larger nu trades more. The bound is concave in each group's nu (h is
    // a least of lines in it, each row's term too, the rest is linear), so a
    // golden section over it, on a log scale from a thousandth of H's
    // steepest slope over the box to 64 times it, finds a better one, group
    // by group, until it cuts. It is searched only in the first levels of
    // boxes, where a cut saves a large part of the space: down to twelve for
    // a group whose H cannot be met somewhere in the box (there the trade
    // gains most: the weapon probes 16 times faster), to four for the others
    // (deeper, on the plan benchmarks, it cost a fifth more time for few
    // cuts).
    constexpr int kCliffDepth = 12, kAnyDepth = 4;
    constexpr double kGold = 0.381966;
    constexpr int kSteps = 12;
    for (std::size_t j = 0; j < lined_.size() && best.c <= lim; ++j) {
        Lined& l = lined_[j];
        if (l.top <= l.nu || depth >= (l.cliff ? kCliffDepth : kAnyDepth)) continue;
        const double keep_nu = l.nu, keep_h = l.h;
        const auto at_log = [&](double x, Terms& t) {
            l.nu = std::exp(x);
            l.h = l.h_hi;
            for (int z = l.z_hi - 1; z >= l.z_lo; --z) l.h = std::min(l.h, line_cost(*l.g, z) - l.nu * (l.z_hi - z));
            bound_at(t);
            return std::array<double, 2>{l.nu, l.h};
        };
        std::array<double, 2> found{keep_nu, keep_h};
        double lo = std::log(std::max(l.least, l.top / 1000)), hi = std::log(64 * l.top);
        double x1 = lo + kGold * (hi - lo), x2 = hi - kGold * (hi - lo);
        Terms t1, t2;
        std::array<double, 2> f1 = at_log(x1, t1), f2 = at_log(x2, t2);
        const auto keep = [&](const Terms& t, const std::array<double, 2>& f) {
            if (t.c > best.c) {
                best = t;
                found = f;
            }
        };
        keep(t1, f1);
        keep(t2, f2);
        for (int step = 0; step < kSteps && best.c <= lim; ++step) {
            if (t1.c >= t2.c) {
                hi = x2;
                x2 = x1;
                t2 = t1;
                x1 = lo + kGold * (hi - lo);
                f1 = at_log(x1, t1);
                keep(t1, f1);
            } else {
                lo = x1;
                x1 = x2;
                t1 = t2;
                x2 = hi - kGold * (hi - lo);
                f2 = at_log(x2, t2);
                keep(t2, f2);
            }
        }
        l.nu = found[0];
        l.h = found[1];
    }
    const double c = best.c;
    if (c > lim) return c;
    // Each row's term is convex: the bases whose term leaves the sum above the
    // limit lie at both ends of its range, and no build there is wanted.
    for (std::size_t i = 0; i < n; ++i) {
        const double room = lim - (c - best.least_of[i]);
        a[i] = least(a[i], best.least_at[i], [&](int x) { return term(best, i, x) <= room; });
        b[i] = least(best.least_at[i], b[i], [&](int x) { return term(best, i, x) > room; }) - 1;
    }
    return c;
}
}  // namespace quorvel::plan::detail
