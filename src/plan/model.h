#pragma once
// The engine's arithmetic on whole numbers, for the search: the stats each
// skill reads, the stat totals, the final values and the summary values of a
// build, without a Sheet. A property test holds it to the engine's figures.

#include <algorithm>
#include <array>
#include <cmath>

#include "convert.h"
#include "search.h"
#include "value_rules.h"

namespace quorvel::plan::detail {

inline constexpr int kWis = 3, kInt = 4, kAgi = 5, kStr = 6;
inline constexpr int kHandToHand = 8, kBodyControl = 19, kSpeedSkill = 20;

// The engine's own table, under the planner's name.
using Triple = SkillStats;
inline const Triple& triple(int row) { return skill_stats(row); }

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

// clamp_int16 without its rounding where the value is whole and in range.
inline double clamp16(double v) { return v >= -32768 && v <= 32767 && v == static_cast<int>(v) ? v : clamp_int16(v); }

// Stat totals, as steps 3 to 7 of get_mods make them.
struct Totals {
    std::array<double, 7> t{};
};

class Arith {
public:
    explicit Arith(const Model& m) : m_(m) {}

    double bonus(int row, double v) const {
        const double g = m_.gear[at(row)];
        const double cap = int_part(m_.f * v);
        return g >= cap ? clamp16(cap) : g;
    }

    double bless(const std::array<int, 7>& s, int b21) const {
        if (m_.bless == Model::Bless::maxed) return 1000;
        if (m_.bless == Model::Bless::none) return 0;
        const double w = s[kWis] + m_.g35, i = s[kInt] + m_.g35;
        double v = b21 + int_part((w + i + i + bonus(kWis, s[kWis]) + bonus(kInt, s[kInt]) + bonus(kInt, s[kInt])) / 5);
        v = skill_limited(b21, v);
        v += bonus(21, b21);
        // Whole and small unless gear(35) is absurd: then as a caption holds it.
        return std::fabs(v) < 1e15 ? v : shown_value(v);
    }

    // One stat's total for a given bless bonus b = Int(bless / 4).
    double stat_total(int k, int v, double b) const {
        const double bon = bonus(k, v);
        double x;
        if (m_.capped_apart) {
            const double h = int_part(0.5 * v);
            x = clamp16(bon + (b >= h ? h : b));
        } else {
            x = clamp16(bon + b);
            const double cap = int_part(m_.f * v);
            if (x >= cap) x = clamp16(cap);
        }
        return v + m_.g35 + x;
    }

    Totals totals(const std::array<int, 7>& s, int b21) const {
        std::array<double, 7> sub{}, bon{};
        for (int k = kWis; k <= kStr; ++k) {
            sub[at(k)] = s[at(k)] + m_.g35;
            bon[at(k)] = bonus(k, s[at(k)]);
        }
        const double b = int_part(bless(s, b21) / 4);
        Totals out;
        for (int k = kWis; k <= kStr; ++k) {
            double x;
            if (m_.capped_apart) {
                const double h = int_part(0.5 * s[at(k)]);
                x = clamp16(bon[at(k)] + (b >= h ? h : b));
            } else {
                x = clamp16(bon[at(k)] + b);
                const double cap = int_part(m_.f * s[at(k)]);
                if (x >= cap) x = clamp16(cap);
            }
            out.t[at(k)] = sub[at(k)] + x;
        }
        return out;
    }

    static double part(const Totals& t, int row) {
        const Triple& tr = triple(row);
        return stat_part(t.t[at(tr.a)], t.t[at(tr.b)], t.t[at(tr.c)]);
    }

    double final_of(int row, double v, double part) const {
        if (row <= 2) return v + bonus(row, v);
        return skill_limited(v, v + part) + bonus(row, v);
    }

    double speed_base(const Totals& t) const { return stats_speed(t.t[kAgi], t.t[kStr]) + athlete_speed(m_.athl); }
    double speed(double base, double f20) const { return m_.speed_skill ? base + speed_skill_part(f20) : base; }

    static double armor_of(double b13, double bc) { return skill_armor(b13, bc); }
    static double spell_armor(double sum) { return quorvel::spell_armor(sum); }

    double weapon_of(int w, double bw, double b8, double bc) const { return weapon_value(w, bw, b8, bc, m_.fighter); }

private:
    const Model& m_;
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
