// The lower bounds that cut the search, each argued beside it.

#include <algorithm>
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

}  // namespace quorvel::plan::detail
