#pragma once
// The engine's arithmetic on whole numbers, for the search: the stats each
// skill reads, the stat totals, the final values and the summary values of a
// build, without a Sheet. A property test holds it to the engine's figures.

#include <algorithm>
#include <array>
#include <cmath>

#include "derived/value_rules.h"
#include "plan/search.h"
#include "sheet/convert.h"

namespace quorvel::plan::detail {

inline constexpr int kWis = kWisdom, kInt = kIntuition, kAgi = kAgility, kStr = kStrength;

// The engine's own table, under the planner's name.
using Triple = SkillStats;
inline const Triple& triple(int row) { return skill_stats(row); }

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Stat totals, as steps 3 to 7 of get_mods make them.
struct Totals {
    std::array<double, 7> t{};
};

class Arith {
public:
    explicit Arith(const Model& m) : m_(m) {}

    double bonus(int row, double v) const { return gear_bonus(m_.gear[at(row)], m_.f, v).bonus; }

    double bless(const std::array<int, 7>& s, int b21) const {
        if (m_.bless == Model::Bless::maxed) return kMaxedBless;
        if (m_.bless == Model::Bless::none) return 0;
        const double w = stat_subtotal(s[kWis], m_.g35), i = stat_subtotal(s[kInt], m_.g35);
        const double v =
            skill_value(b21, bless_stat_part(w, i, bonus(kWis, s[kWis]), bonus(kInt, s[kInt])), bonus(kBlessRow, b21));
        // Whole and small unless gear(35) is absurd: then as a caption holds it.
        return std::fabs(v) < 1e15 ? v : shown_value(v);
    }

    // One stat's total for a given bless quarter b.
    double stat_total(int k, int v, double b) const {
        return quorvel::stat_total(stat_subtotal(v, m_.g35),
                                   stat_bonus(m_.capped_apart, bonus(k, v), b, v, m_.f).bonus);
    }

    // The totals of bases s and Bless b21. The search asks for bases that
    // differ from the last in a row or two, so the bless quarter and each
    // stat's total are kept from the last call and worked out again only
    // where their inputs changed.
    Totals totals(const std::array<int, 7>& s, int b21) const {
        Last& l = last_;
        if (!l.valid || s[kWis] != l.wis || s[kInt] != l.intu || b21 != l.b21) {
            l.quarter = bless_quarter(bless(s, b21));
            l.wis = s[kWis];
            l.intu = s[kInt];
            l.b21 = b21;
            l.valid = false;
        }
        if (!l.valid) {
            for (int k = kWis; k <= kStr; ++k) l.stat[at(k)] = -1;
            l.valid = true;
        }
        Totals out;
        for (int k = kWis; k <= kStr; ++k) {
            if (l.stat[at(k)] != s[at(k)]) {
                l.stat[at(k)] = s[at(k)];
                l.total[at(k)] = stat_total(k, s[at(k)], l.quarter);
            }
            out.t[at(k)] = l.total[at(k)];
        }
        return out;
    }
    // The totals for the bless quarter b those bases give.
    Totals totals_at(const std::array<int, 7>& s, double b) const {
        Totals out;
        for (int k = kWis; k <= kStr; ++k) out.t[at(k)] = stat_total(k, s[at(k)], b);
        return out;
    }

    static double part(const Totals& t, int row) {
        const Triple& tr = triple(row);
        return stat_part(t.t[at(tr.a)], t.t[at(tr.b)], t.t[at(tr.c)]);
    }

    double final_of(int row, double v, double part) const {
        if (row <= 2) return pool_value(v, bonus(row, v));
        return skill_value(v, part, bonus(row, v));
    }

    double speed_base(const Totals& t) const { return quorvel::speed_base(t.t[kAgi], t.t[kStr], m_.athl); }
    double speed(double base, double f20) const { return speed_value(base, f20, m_.speed_skill); }

    static double armor_of(double b13, double bc) { return skill_armor(b13, bc); }
    static double spell_armor(double sum) { return quorvel::spell_armor(sum); }

    double weapon_of(int w, double bw, double b8, double bc) const { return weapon_value(w, bw, b8, bc, m_.fighter); }

private:
    const Model& m_;
    struct Last {
        bool valid = false;
        int wis = 0, intu = 0, b21 = 0;
        double quarter = 0;
        std::array<int, 7> stat{};  // the base each kept total is of (-1: none)
        std::array<double, 7> total{};
    };
    mutable Last last_;
};

// The least v in [lo, hi] for which pred holds (pred false then true), or hi + 1.
template <class Pred>
int least(int lo, int hi, Pred pred) {
    if (lo > hi) return hi + 1;
    if (pred(lo)) return lo;
    if (!pred(hi)) return hi + 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

inline bool lex_less(const Bases& a, const Bases& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace quorvel::plan::detail
