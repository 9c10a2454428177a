#include "search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "convert.h"
#include "experience.h"

namespace quorvel::plan::detail {
namespace {

constexpr int kWis = 3, kInt = 4, kAgi = 5, kStr = 6;
constexpr int kHandToHand = 8, kBodyControl = 19, kSpeedSkill = 20;

struct Triple {
    int a, b, c;
};
constexpr Triple kIAS{kInt, kAgi, kStr}, kASS{kAgi, kStr, kStr}, kWII{kWis, kInt, kInt};
// The stats of each skill row 7..34, in the order the derived values add them.
constexpr std::array<Triple, 28> kTriples{{kIAS,
                                           kASS,
                                           kIAS,
                                           kASS,
                                           kASS,
                                           {kInt, kStr, kStr},
                                           {kAgi, kAgi, kStr},
                                           kIAS,
                                           kIAS,
                                           kIAS,
                                           kIAS,
                                           kIAS,
                                           kIAS,
                                           kIAS,
                                           kWII,
                                           kWII,
                                           kWII,
                                           kWII,
                                           kWII,
                                           kWII,
                                           kWII,
                                           {kWis, kInt, kStr},
                                           kWII,
                                           kWII,
                                           {kInt, kAgi, kAgi},
                                           {kStr, kStr, kStr},
                                           {kWis, kWis, kWis},
                                           {kWis, kInt, kStr}}};
const Triple& triple(int row) { return kTriples[static_cast<std::size_t>(row - 7)]; }

double limited(double b, double v) {
    if (b < 8) return v > b + 15 ? b + 15 : v;
    return v > 3 * b ? 3 * b : v;
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// clamp_int16 without its rounding where the value is whole and in range.
double clamp16(double v) { return v >= -32768 && v <= 32767 && v == static_cast<int>(v) ? v : clamp_int16(v); }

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
        v = limited(b21, v);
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
        return int_part((t.t[at(tr.a)] + t.t[at(tr.b)] + t.t[at(tr.c)]) / 5);
    }

    double final_of(int row, double v, double part) const {
        if (row <= 2) return v + bonus(row, v);
        return limited(v, v + part) + bonus(row, v);
    }

    double speed_base(const Totals& t) const { return int_part((2 * t.t[kAgi] + t.t[kStr]) / 5) + 3 * m_.athl; }
    double speed(double base, double f20) const { return m_.speed_skill ? base + int_part(f20 / 2) : base; }

    static double armor_of(double b13, double bc) {
        const double capped = b13 > 110 ? 110 : b13;
        const double t = 10 * int_part(capped / 10);
        return (bc + int_part(b13) - t) / 4 + 14 + t;
    }
    static double spell_armor(double sum) { return int_part(2.188 * sum) / 20; }

    double weapon_of(int w, double bw, double b8, double bc) const {
        double constant = 0;
        switch (w) {
            case 7: constant = 11; break;
            case 9: constant = 14; break;
            case 10: constant = 17; break;
            case 11: constant = 12; break;
            default:
                if (m_.fighter) {
                    const double t = 10 * int_part(b8 / 10);
                    constant = bc <= 180 ? int_part(0.75 * bc) - (t + int_part(bc / 4)) : 90 - t;
                }
                break;
        }
        const double capped = bw > 110 ? 110 : bw;
        double value = 10 * int_part(capped / 10) + constant;
        if (m_.fighter) value += int_part(bc / 4);
        return value;
    }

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

bool lex_less(const Bases& a, const Bases& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// What the rows other than the enumerated ones cost, and their bases, for
// given stat totals: exact, or relaxed (the weapon row need not be the one
// that wins) as a lower bound that never rises as the totals rise.
struct Inner {
    bool ok = false;
    double cost = kInf;
    Bases bases{};
};

// Everything an inner cost reads of the stat totals.
struct Key {
    std::array<std::int64_t, 48> v{};  // at most 28 stat parts and a few more
    std::size_t n = 0;
    bool operator==(const Key& o) const {
        return n == o.n && std::equal(v.begin(), v.begin() + static_cast<long>(n), o.v.begin());
    }
};
struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < k.n; ++i) h = (h ^ static_cast<std::uint64_t>(k.v[i])) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

class Search {
public:
    Search(const Model& m, const Goals& g, const Limits& l) : m_(m), g_(g), l_(l), ar_(m) {
        b21_outer_ = m_.bless == Model::Bless::from_row;
        plan_outer();
    }

    Found run();

private:
    bool is_outer(int row) const { return (row >= kWis && row <= kStr) || (row == 21 && b21_outer_); }
    void plan_outer();
    bool involved(int row) const { return involved_[at(row)]; }
    // `low` is null for the exact cost; else the totals of the cheapest
    // completion, for a bound over every completion up to `t`.
    Inner inner(const Totals& t, int b21, const Totals* low) const;
    double extra(const std::array<int, 7>& s, int b21, bool exact, Inner* out);
    void descend(std::size_t depth, double fixed, double inner_lb);
    void leaf(double fixed);
    void warm_start(double fixed);
    double stat_need(std::size_t from);
    bool stat_need_used_ = false;
    std::unordered_map<Key, double, KeyHash> stat_needs_;
    double root_need() const;
    double inner_lo_ = 0;        // every row the inner part chooses, at its least
    double root_need_ = 0;       // root_need, where it was worked out
    std::size_t head_need_ = 0;  // the depth of the first of Agility and Strength
    void tick();
    double spells(const Totals& t, int b21, std::array<int, kRows>& floor, Bases& out) const;
    double weapon_group(const Totals& t, const std::array<int, kRows>& floor, const Totals* low, Bases& out) const;

    const Model& m_;
    const Goals& g_;
    const Limits& l_;
    Arith ar_;
    bool b21_outer_ = false;
    std::array<bool, kRows> involved_{};
    std::vector<int> outer_;  // enumerated, in this order
    std::array<int, 7> s_{};  // current stat bases
    int b21_ = 0;
    std::vector<double> rest_lo_;  // cost of the outer rows from depth on, at lo
    double incumbent_ = kInf;
    Bases best_{};
    bool found_ = false;
    bool stopped_ = false;
    double stop_bound_ = 0;
    std::vector<double> path_bounds_;
    long nodes_ = 0;
    std::chrono::steady_clock::time_point next_progress_;
    std::unordered_map<Key, Inner, KeyHash> memo_exact_, memo_relaxed_;
    // The spells' least cost for each extra sum, by what the spells read.
    struct SpellTable {
        struct Opt {
            int b;
            int ext;
            double c;
        };
        std::array<std::vector<Opt>, 7> opts;
        std::vector<double> d;  // d[j * width + e]: spells j..27 giving e more
        std::size_t width = 0;
        double& at(int j, int e) { return d[static_cast<std::size_t>(j) * width + static_cast<std::size_t>(e)]; }
    };
    mutable std::unordered_map<Key, SpellTable, KeyHash> spell_tables_;
    // Bless, Wisdom and Intuition come first; what the later rows see of them
    // is the bless bonus and, where a target reads them, the two totals. Of
    // first parts that look the same to the rest, only the cheapest counts.
    std::size_t head_size_ = 0;
    struct Head {
        double cost;
        std::array<int, 3> bases;  // Wisdom, Intuition, Bless: the tie rule's order
    };
    std::unordered_map<Key, Head, KeyHash> heads_;
    bool dominated_head(double fixed);
};

void Search::plan_outer() {
    // Rows whose base the inner part may choose for a target.
    for (int i = 0; i < kBonusRows; ++i)
        if (g_.own[at(i)] != kNone) involved_[at(i)] = true;
    if (g_.weapon != kNone) {
        for (int i = 7; i <= 11; ++i) involved_[at(i)] = true;
        if (m_.fighter) involved_[kBodyControl] = true;
    }
    if (g_.armor != kNone) {
        if (m_.mage_armor) {
            for (int i = 21; i <= 27; ++i) involved_[at(i)] = true;
        } else {
            involved_[13] = involved_[kBodyControl] = true;
        }
    }
    if (g_.speed != kNone && m_.speed_skill) involved_[kSpeedSkill] = true;

    std::array<bool, 7> stat_matters{};
    bool any = false;
    for (int i = 7; i < kBonusRows; ++i) {
        if (!involved(i)) continue;
        const Triple& t = triple(i);
        stat_matters[at(t.a)] = stat_matters[at(t.b)] = stat_matters[at(t.c)] = true;
    }
    for (int k = kWis; k <= kStr; ++k)
        if (g_.own[at(k)] != kNone) stat_matters[at(k)] = true;
    if (g_.speed != kNone) stat_matters[kAgi] = stat_matters[kStr] = true;
    for (int k = kWis; k <= kStr; ++k) any = any || stat_matters[at(k)];
    // The own Bless value feeds every stat: then Wisdom, Intuition and Bless count too.
    const bool bless_matters = b21_outer_ && (any || involved(21));
    if (bless_matters) stat_matters[kWis] = stat_matters[kInt] = true;

    for (int k = kWis; k <= kStr; ++k) s_[at(k)] = m_.lo(k);
    b21_ = m_.lo(21);
    if (bless_matters && m_.lo(21) < m_.hi(21)) outer_.push_back(21);
    for (int k : {kInt, kWis, kAgi, kStr})
        if (stat_matters[at(k)] && m_.lo(k) < m_.hi(k)) outer_.push_back(k);
    if (bless_matters) {
        for (int r : outer_)
            if (r == 21 || r == kWis || r == kInt) ++head_size_;
        if (head_size_ == outer_.size()) head_size_ = 0;
    }
    stat_need_used_ = (g_.speed != kNone && !m_.speed_skill) || g_.own[kAgi] != kNone || g_.own[kStr] != kNone;
    for (int i = 0; i < kRows; ++i)
        if (!is_outer(i)) inner_lo_ += m_.c(i, m_.lo(i));
    rest_lo_.assign(outer_.size() + 1, 0);
    for (std::size_t d = outer_.size(); d-- > 0;) rest_lo_[d] = rest_lo_[d + 1] + m_.c(outer_[d], m_.lo(outer_[d]));
}

double Search::spells(const Totals& t, int b21, std::array<int, kRows>& floor, Bases& out) const {
    // Least sum of the seven spells' final values that gives the armor.
    const double need_sum =
        static_cast<double>(least(0, 1 << 20, [&](int s) { return Arith::spell_armor(s) >= g_.armor; }));
    // Bless is held when it is one of the enumerated rows; the table of the
    // others then serves every Bless value.
    const int first = b21 >= 0 ? 1 : 0;
    std::array<int, 7> lo{}, hi{};
    std::array<double, 7> p{};
    double free_sum = 0, fixed_sum = 0;
    Key key{};
    for (int j = 0; j < 7; ++j) {
        const int row = 21 + j;
        p[at(j)] = Arith::part(t, row);
        if (j < first) {
            fixed_sum += int_part(ar_.final_of(row, b21, p[at(j)]));
            continue;
        }
        lo[at(j)] = floor[at(row)];
        hi[at(j)] = m_.hi(row);
        free_sum += int_part(ar_.final_of(row, lo[at(j)], p[at(j)]));
        key.v[key.n++] = static_cast<std::int64_t>(p[at(j)]);
        key.v[key.n++] = lo[at(j)];
        key.v[key.n++] = hi[at(j)];
    }
    const int e_need = static_cast<int>(std::max(0.0, need_sum - free_sum - fixed_sum));
    if (e_need == 0) return 0;
    SpellTable& tab = spell_tables_[key];
    if (tab.width == 0 || static_cast<std::size_t>(e_need) >= tab.width) {
        // Options of each spell: (extra final value, extra cost), bases ascending.
        const int cap = std::max(e_need, static_cast<int>(std::max(0.0, need_sum - free_sum)));
        tab = SpellTable{};
        tab.width = static_cast<std::size_t>(cap) + 1;
        for (int j = first; j < 7; ++j) {
            const int row = 21 + j;
            const double base_f = int_part(ar_.final_of(row, lo[at(j)], p[at(j)]));
            const double base_c = m_.c(row, lo[at(j)]);
            for (int b = lo[at(j)]; b <= hi[at(j)]; ++b) {
                const int ext = static_cast<int>(int_part(ar_.final_of(row, b, p[at(j)])) - base_f);
                tab.opts[at(j)].push_back({b, ext, m_.c(row, b) - base_c});
                if (ext >= cap) break;
            }
        }
        tab.d.assign(8 * tab.width, kInf);
        tab.d[7 * tab.width] = 0;
        for (int j = 6; j >= first; --j) {
            for (int e = 0; e <= cap; ++e) {
                double best = kInf;
                for (const SpellTable::Opt& o : tab.opts[at(j)]) {
                    if (o.c > best) break;
                    const double v = o.c + tab.at(j + 1, std::max(0, e - o.ext));
                    if (v < best) best = v;
                }
                tab.at(j, e) = best;
            }
        }
    }
    const double total = tab.at(first, e_need);
    if (total == kInf) return kInf;
    int e = e_need;
    for (int j = first; j < 7; ++j) {
        for (const SpellTable::Opt& o : tab.opts[at(j)]) {
            const int rest = std::max(0, e - o.ext);
            if (o.c + tab.at(j + 1, rest) == tab.at(j, e)) {
                out[at(21 + j)] = o.b;
                floor[at(21 + j)] = o.b;
                e = rest;
                break;
            }
        }
    }
    return total;
}

double Search::weapon_group(const Totals& t, const std::array<int, kRows>& floor, const Totals* low, Bases& out) const {
    const double p19 = Arith::part(t, kBodyControl);
    const bool armor = g_.armor != kNone && !m_.mage_armor;
    const int f13 = floor[13], f19 = floor[kBodyControl];
    const auto f19_at = [&](int b) { return ar_.final_of(kBodyControl, b, p19); };

    // Body Control from `from` on, with the Armor Skill base the armor then needs.
    struct Pick {
        double cost = kInf;
        int b13 = 0, b19 = 0;
    };
    const auto armor_pick = [&](int from) {
        Pick best;
        for (int b19 = std::max(from, f19); b19 <= m_.hi(kBodyControl); ++b19) {
            if (m_.c(kBodyControl, b19) + m_.c(13, f13) > best.cost) break;
            int b13 = f13;
            if (armor) {
                const double bc = f19_at(b19);
                b13 = least(f13, m_.hi(13), [&](int v) { return Arith::armor_of(v, bc) >= g_.armor; });
                if (b13 > m_.hi(13)) continue;
            }
            const double c = m_.c(kBodyControl, b19) + m_.c(13, b13);
            if (c < best.cost || (c == best.cost && b13 < best.b13)) best = {c, b13, b19};
            if (!armor) break;
        }
        return best;
    };

    std::array<double, 12> fin{};
    double floors_cost = 0;
    for (int j = 7; j <= 11; ++j) {
        fin[at(j)] = ar_.final_of(j, floor[at(j)], Arith::part(t, j));
        floors_cost += m_.c(j, floor[at(j)]);
    }
    if (g_.weapon == kNone) {
        const Pick p = armor_pick(f19);
        if (p.cost == kInf) return kInf;
        out[13] = p.b13;
        out[kBodyControl] = p.b19;
        for (int j = 7; j <= 11; ++j) out[at(j)] = floor[at(j)];
        return floors_cost + p.cost;
    }

    double best = kInf;
    std::array<int, 12> best_group{};  // bases of 7..11, then 13 at [0], 19 at [1]
    const auto group_less = [](const std::array<int, 12>& a, const std::array<int, 12>& b) {
        for (int j = 7; j <= 11; ++j)
            if (a[at(j)] != b[at(j)]) return a[at(j)] < b[at(j)];
        if (a[0] != b[0]) return a[0] < b[0];
        return a[1] < b[1];
    };
    for (int w = 7; w <= 11; ++w) {
        const double pw = Arith::part(t, w);
        // The least base with which the weapon row beats the others (a lower
        // row index wins a tie).
        int bmin = floor[at(w)];
        for (int j = 7; j <= 11 && bmin <= m_.hi(w); ++j) {
            if (j == w) continue;
            const auto beats = [&](int v, double p_w, double p_j) {
                const double fw = ar_.final_of(w, v, p_w), fj = ar_.final_of(j, floor[at(j)], p_j);
                return j < w ? fw > fj : fw >= fj;
            };
            if (!low) {
                bmin = std::max(bmin,
                                least(floor[at(w)], m_.hi(w), [&](int v) { return beats(v, pw, Arith::part(t, j)); }));
                continue;
            }
            // A bound over every completion between the cheapest and `t`. With
            // the same stats, the row above the other gains on it as the stat
            // part grows (the other meets its limit first), the row below loses:
            // test those at the top and the bottom. With other stats, the other
            // row at its least against the weapon row at its most.
            const Triple& tw = triple(w);
            const Triple& tj = triple(j);
            int need;
            if (tw.a == tj.a && tw.b == tj.b && tw.c == tj.c) {
                const double plo = Arith::part(*low, w);
                const int split = std::max(floor[at(w)], floor[at(j)]);
                need = least(floor[at(w)], split - 1, [&](int v) { return beats(v, plo, plo); });
                if (need > split - 1) need = least(split, m_.hi(w), [&](int v) { return beats(v, pw, pw); });
            } else {
                const double pj = Arith::part(*low, j);
                need = least(floor[at(w)], m_.hi(w), [&](int v) { return beats(v, pw, pj); });
            }
            bmin = std::max(bmin, need);
        }
        if (bmin > m_.hi(w)) continue;
        std::vector<int> candidates{bmin};
        for (int x = 10 * (bmin / 10 + 1); x <= 110 && x <= m_.hi(w); x += 10) candidates.push_back(x);
        const double others = floors_cost - m_.c(w, floor[at(w)]);
        for (int bw : candidates) {
            const double b8 = w == kHandToHand ? bw : floor[kHandToHand];
            const int from = least(f19, m_.hi(kBodyControl),
                                   [&](int v) { return ar_.weapon_of(w, bw, b8, f19_at(v)) >= g_.weapon; });
            if (from > m_.hi(kBodyControl)) continue;
            const double head = others + m_.c(w, bw);
            if (head + m_.c(kBodyControl, from) + m_.c(13, f13) > best) continue;
            const Pick p = armor_pick(from);
            if (p.cost == kInf) continue;
            const double c = head + p.cost;
            std::array<int, 12> group{};
            for (int j = 7; j <= 11; ++j) group[at(j)] = floor[at(j)];
            group[at(w)] = bw;
            group[0] = p.b13;
            group[1] = p.b19;
            if (c < best || (c == best && group_less(group, best_group))) {
                best = c;
                best_group = group;
            }
        }
    }
    if (best == kInf) return kInf;
    for (int j = 7; j <= 11; ++j) out[at(j)] = best_group[at(j)];
    out[13] = best_group[0];
    out[kBodyControl] = best_group[1];
    return best;
}

Inner Search::inner(const Totals& t, int b21, const Totals* low) const {
    Inner r;
    for (int k = kWis; k <= kStr; ++k)
        if (t.t[at(k)] < g_.own[at(k)]) return r;
    const double sbase = ar_.speed_base(t);
    if (g_.speed != kNone && !m_.speed_skill && sbase < g_.speed) return r;

    std::array<int, kRows> floor{};
    Bases& out = r.bases;
    for (int i = 0; i < kRows; ++i) {
        if (is_outer(i)) continue;
        floor[at(i)] = m_.lo(i);
        if (i >= kBonusRows || (i >= kWis && i <= kStr) || g_.own[at(i)] == kNone) continue;
        const double p = i >= 7 ? Arith::part(t, i) : 0;
        floor[at(i)] = least(m_.lo(i), m_.hi(i), [&](int v) { return ar_.final_of(i, v, p) >= g_.own[at(i)]; });
        if (floor[at(i)] > m_.hi(i)) return r;
    }
    if (b21_outer_ && g_.own[21] != kNone && ar_.final_of(21, b21, Arith::part(t, 21)) < g_.own[21]) return r;
    if (g_.speed != kNone && m_.speed_skill) {
        const double p = Arith::part(t, kSpeedSkill);
        floor[kSpeedSkill] = least(floor[kSpeedSkill], m_.hi(kSpeedSkill), [&](int v) {
            return ar_.speed(sbase, ar_.final_of(kSpeedSkill, v, p)) >= g_.speed;
        });
        if (floor[kSpeedSkill] > m_.hi(kSpeedSkill)) return r;
    }
    for (int i = 0; i < kRows; ++i) out[at(i)] = floor[at(i)];
    if (g_.armor != kNone && m_.mage_armor) {
        if (spells(t, b21_outer_ ? b21 : -1, floor, out) == kInf) return r;
    }
    if (weapon_group(t, floor, low, out) == kInf) return r;
    double cost = 0;
    for (int i = 0; i < kRows; ++i)
        if (!is_outer(i)) cost += m_.c(i, out[at(i)]);
    r.ok = true;
    r.cost = cost;
    return r;
}

// The inner cost for the current outer bases, memoised on everything it reads.
double Search::extra(const std::array<int, 7>& s, int b21, bool exact, Inner* out) {
    const Totals t = ar_.totals(s, b21);
    const Totals low = exact ? t : ar_.totals(s_, b21_);
    Key key{};
    const auto put = [&key](double v) {
        if (key.n < key.v.size()) key.v[key.n++] = static_cast<std::int64_t>(v);
    };
    for (int i = 7; i < kBonusRows; ++i)
        if (involved(i)) put(Arith::part(t, i));
    for (int k = kWis; k <= kStr; ++k)
        if (g_.own[at(k)] != kNone) put(t.t[at(k)] >= g_.own[at(k)] ? 1 : 0);
    if (g_.speed != kNone) put(ar_.speed_base(t));
    if (b21_outer_ && involved(21)) put(ar_.final_of(21, b21, Arith::part(t, 21)));
    if (!exact && g_.weapon != kNone)
        for (int j = 7; j <= 11; ++j) put(Arith::part(low, j));
    auto& memo = exact ? memo_exact_ : memo_relaxed_;
    auto it = memo.find(key);
    if (it == memo.end()) it = memo.emplace(std::move(key), inner(t, b21, exact ? nullptr : &low)).first;
    if (out) *out = it->second;
    return it->second.ok ? it->second.cost : kInf;
}

void Search::tick() {
    if (++nodes_ % 256 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= l_.deadline || (l_.cancelled && l_.cancelled->load(std::memory_order_relaxed))) {
        stopped_ = true;
        stop_bound_ = incumbent_;
        for (double b : path_bounds_) stop_bound_ = std::min(stop_bound_, b);
    }
    if (l_.progress && now >= next_progress_) {
        next_progress_ = now + std::chrono::milliseconds(200);
        double bound = incumbent_;
        for (double b : path_bounds_) bound = std::min(bound, b);
        l_.progress({std::chrono::duration<double>(now - l_.started).count(), found_ ? incumbent_ : -1, bound});
    }
}

void Search::leaf(double fixed) {
    Inner in;
    const double e = extra(s_, b21_, true, &in);
    if (e == kInf) return;
    const double total = fixed + e;
    if (total > incumbent_ || total > l_.budget) return;
    Bases b = in.bases;
    for (int k = kWis; k <= kStr; ++k) b[at(k)] = s_[at(k)];
    if (b21_outer_) b[21] = b21_;
    if (!found_ || total < incumbent_ || lex_less(b, best_)) {
        incumbent_ = total;
        best_ = b;
        found_ = true;
    }
    if (l_.first_found) stopped_ = true;
}

bool Search::dominated_head(double fixed) {
    const Totals t = ar_.totals(s_, b21_);
    Key key{};
    const auto put = [&key](double v) { key.v[key.n++] = static_cast<std::int64_t>(v); };
    // The later stats' totals depend on the first part only through the bless
    // bonus, Int(bless / 4).
    put(int_part(ar_.bless(s_, b21_) / 4));
    // Each target row's stat part: whole where it reads Wisdom and Intuition
    // alone, else the share of the sum they give.
    for (int i = 7; i < kBonusRows; ++i) {
        if (!involved(i)) continue;
        const Triple& tr = triple(i);
        double head = 0;
        bool tail = false;
        for (int k : {tr.a, tr.b, tr.c}) {
            if (k == kWis || k == kInt)
                head += t.t[at(k)];
            else
                tail = true;
        }
        put(tail ? head : Arith::part(t, i));
    }
    for (int k : {kWis, kInt})
        if (g_.own[at(k)] != kNone) put(t.t[at(k)] >= g_.own[at(k)] ? 1 : 0);
    if (involved(21)) put(ar_.final_of(21, b21_, Arith::part(t, 21)));
    const Head now{fixed, {s_[kWis], s_[kInt], b21_}};
    auto [it, inserted] = heads_.try_emplace(key, now);
    if (inserted) return false;
    const Head& seen = it->second;
    if (seen.cost < now.cost || (seen.cost == now.cost && seen.bases <= now.bases)) return true;
    it->second = now;
    return false;
}

void Search::descend(std::size_t depth, double fixed, double inner_lb) {
    if (stopped_) return;
    if (depth > 0 && depth == head_size_ && dominated_head(fixed)) return;
    if (depth == outer_.size()) {
        leaf(fixed);
        return;
    }
    const int row = outer_[depth];
    const double rest = rest_lo_[depth + 1];
    for (int v = m_.lo(row); v <= m_.hi(row); ++v) {
        tick();
        if (stopped_) return;
        const double c = fixed + m_.c(row, v);
        if (c + rest + inner_lb > std::min(incumbent_, l_.budget)) break;
        // Before Agility and Strength, c holds nothing root_need counts, and
        // root_need holds for every Bless, Wisdom and Intuition (it took their
        // tops): every build below costs at least c, the later rows at their
        // cheapest, the inner rows at theirs and root_need. A dearer v only adds.
        if (depth < head_need_ && c + rest + inner_lo_ + root_need_ > std::min(incumbent_, l_.budget)) break;
        int& slot = row == 21 ? b21_ : s_[at(row)];
        slot = v;
        if (depth + 1 < outer_.size()) {
            // Lower bound: the later rows at their cheapest, their stats at the
            // most the incumbent leaves room for. Whatever the later rows do,
            // the rest costs at least that bound, which leaves less room: so
            // the tops come down and the bound goes up, a few rounds over.
            double below = inner_lb;
            const double stats = stat_need(depth + 1);
            double bound = c + rest + below + stats;
            for (int round = 0; round < 4 && bound <= std::min(incumbent_, l_.budget); ++round) {
                std::array<int, 7> s_hi = s_;
                int b21_hi = b21_;
                const double room = std::min(incumbent_, l_.budget) - c - rest - below;
                for (std::size_t d = depth + 1; d < outer_.size(); ++d) {
                    const int r = outer_[d];
                    const double base_c = m_.c(r, m_.lo(r));
                    const int top = least(m_.lo(r), m_.hi(r), [&](int x) { return m_.c(r, x) - base_c > room; }) - 1;
                    (r == 21 ? b21_hi : s_hi[at(r)]) = top;
                }
                const double e = extra(s_hi, b21_hi, false, nullptr);
                if (e <= below) break;
                below = e;
                bound = c + rest + below + stats;
            }
            if (bound > std::min(incumbent_, l_.budget)) {
                for (std::size_t d = depth + 1; d < outer_.size(); ++d) {
                    const int r = outer_[d];
                    (r == 21 ? b21_ : s_[at(r)]) = m_.lo(r);
                }
                continue;
            }
            // A subtree's builds are builds of its parent's: its parent's bound
            // holds for it too.
            path_bounds_.push_back(std::max(bound, path_bounds_.back()));
            descend(depth + 1, c, below);
            path_bounds_.pop_back();
            if (stopped_) return;
        } else {
            leaf(c);
            if (stopped_) return;
        }
    }
    (row == 21 ? b21_ : s_[at(row)]) = m_.lo(row);
}

// What Agility and Strength must cost above their cheapest to give their own
// targets and, for a Mage, the speed, at the most bless the first rows can give.
double Search::stat_need(std::size_t from) {
    if (!stat_need_used_) return 0;
    bool free_k[7] = {};
    std::array<int, 7> s = s_;
    int b21 = b21_;
    for (std::size_t d = from; d < outer_.size(); ++d) {
        const int r = outer_[d];
        if (r == kAgi || r == kStr) free_k[r] = true;
        if (r == 21) b21 = m_.hi(21);
        if (r == kWis || r == kInt) s[at(r)] = m_.hi(r);
    }
    const double b = int_part(ar_.bless(s, b21) / 4);
    Key key{};
    key.v[key.n++] = static_cast<std::int64_t>(b);
    key.v[key.n++] = free_k[kAgi] ? -1 : s_[kAgi];
    key.v[key.n++] = free_k[kStr] ? -1 : s_[kStr];
    const auto it = stat_needs_.find(key);
    if (it != stat_needs_.end()) return it->second;
    const int lo5 = free_k[kAgi] ? m_.lo(kAgi) : s_[kAgi], hi5 = free_k[kAgi] ? m_.hi(kAgi) : s_[kAgi];
    const int lo6 = free_k[kStr] ? m_.lo(kStr) : s_[kStr], hi6 = free_k[kStr] ? m_.hi(kStr) : s_[kStr];
    const bool speed = g_.speed != kNone && !m_.speed_skill;
    double best = kInf;
    for (int v5 = lo5; v5 <= hi5; ++v5) {
        const double e5 = m_.c(kAgi, v5) - m_.c(kAgi, lo5);
        if (e5 >= best) break;
        const double t5 = ar_.stat_total(kAgi, v5, b);
        if (t5 < g_.own[kAgi]) continue;
        const int v6 = least(lo6, hi6, [&](int v) {
            const double t6 = ar_.stat_total(kStr, v, b);
            return t6 >= g_.own[kStr] && (!speed || int_part((2 * t5 + t6) / 5) + 3 * m_.athl >= g_.speed);
        });
        if (v6 > hi6) continue;
        best = std::min(best, e5 + m_.c(kStr, v6) - m_.c(kStr, lo6));
    }
    stat_needs_.emplace(key, best);
    return best;
}

// A bound of the whole space that counts the stats' cost too (the subtree
// bounds take the later stats for free): for each Agility and Strength, the
// least base of each row a target needs, with Bless, Wisdom and Intuition at
// their tops. The bless bonus and every stat total only rise with those rows
// and with the stat's own base, so no build with that Agility and Strength has
// larger totals, stat parts or speed base; a row's final value rises with its
// base and its stat part, the speed with the Speed Skill's final value, and
// the weapon value never exceeds weapon_most_of the Body Control final value.
// So every build costs at least what its Agility and Strength cost, plus the
// least bases found here over each row's cheapest (each row counted once),
// plus every other row at its cheapest. Worked out once: deeper in the tree
// it costs more time than it cuts.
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
    const double b = int_part(ar_.bless(s, b21) / 4);
    Totals t;
    for (int k : {kWis, kInt}) t.t[at(k)] = ar_.stat_total(k, s[at(k)], b);
    const int lo5 = free_k[kAgi] ? m_.lo(kAgi) : s_[kAgi], hi5 = free_k[kAgi] ? m_.hi(kAgi) : s_[kAgi];
    const int lo6 = free_k[kStr] ? m_.lo(kStr) : s_[kStr], hi6 = free_k[kStr] ? m_.hi(kStr) : s_[kStr];
    // Rows 7..11 count their base only up to 110 and Hand to Hand's constant
    // falls by what its base adds: at most this for a Body Control final value.
    const auto weapon_most_of = [&](double bc) {
        double most = ar_.weapon_of(kHandToHand, 0, 0, bc);
        for (int w : {7, 9, 10, 11}) most = std::max(most, ar_.weapon_of(w, 110, 0, bc));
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
            need[at(i)] = least(m_.lo(i), m_.hi(i), [&](int v) { return ar_.final_of(i, v, p) >= g_.own[at(i)]; });
            ok = ok && need[at(i)] <= m_.hi(i);
        }
        if (speed && m_.speed_skill) {
            if (g_.own[kSpeedSkill] == kNone) need[kSpeedSkill] = m_.lo(kSpeedSkill);
            const double p = Arith::part(t, kSpeedSkill);
            raise(kSpeedSkill, least(m_.lo(kSpeedSkill), m_.hi(kSpeedSkill), [&](int v) {
                      return ar_.speed(sbase, ar_.final_of(kSpeedSkill, v, p)) >= g_.speed;
                  }));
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

// A first build to prune against: every enumerated row at the top, then each
// brought down in ever smaller steps while the build gets cheaper. Without it a
// target that needs high stats would have the search walk every low build first.
void Search::warm_start(double fixed) {
    std::array<int, 7> s = s_;
    int b21 = b21_;
    const auto slot = [&](int r) -> int& { return r == 21 ? b21 : s[at(r)]; };
    for (int r : outer_) slot(r) = m_.hi(r);
    const auto total = [&] {
        double c = fixed;
        for (int r : outer_) c += m_.c(r, slot(r));
        return c + extra(s, b21, true, nullptr);
    };
    double best = total();
    if (best == kInf) return;
    for (int step : {128, 32, 8, 2, 1}) {
        for (bool changed = true; changed;) {
            changed = false;
            for (int r : outer_) {
                while (slot(r) - step >= m_.lo(r)) {
                    slot(r) -= step;
                    const double c = total();
                    if (c < best) {
                        best = c;
                        changed = true;
                    } else {
                        slot(r) += step;
                        break;
                    }
                }
            }
        }
    }
    const std::array<int, 7> keep = s_;
    const int keep21 = b21_;
    s_ = s;
    b21_ = b21;
    double c = fixed;
    for (int r : outer_) c += m_.c(r, slot(r));
    leaf(c);
    s_ = keep;
    b21_ = keep21;
}

Found Search::run() {
    next_progress_ = l_.started + std::chrono::seconds(1);
    double fixed = 0;
    for (int k = kWis; k <= kStr; ++k) fixed += m_.c(k, m_.lo(k));
    if (b21_outer_) fixed += m_.c(21, m_.lo(21));
    fixed -= rest_lo_[0];
    // Root bound: every enumerated row at the top of its range for free.
    std::array<int, 7> s_hi = s_;
    int b21_hi = b21_;
    for (int r : outer_) (r == 21 ? b21_hi : s_hi[at(r)]) = m_.hi(r);
    const double root_inner = extra(s_hi, b21_hi, false, nullptr);
    // root_need bounds the stats and the inner part together: it strengthens
    // the bound of the whole space, not the inner bound the subtrees start from.
    // A search for the first build within a budget (the steps of a maximize)
    // reports no bound, so it is spared the work.
    const double need = l_.first_found ? 0 : root_need();
    root_need_ = need == kInf ? 0 : need;
    while (head_need_ < outer_.size() && outer_[head_need_] != kAgi && outer_[head_need_] != kStr) ++head_need_;
    const double root = std::max(fixed + rest_lo_[0] + root_inner, fixed + rest_lo_[0] + inner_lo_ + need);
    Found f;
    if (root == kInf) {
        f.complete = true;
        f.bound = kInf;
        return f;
    }
    path_bounds_.push_back(root);
    warm_start(fixed);
    if (!stopped_) descend(0, fixed, root_inner);
    f.found = found_;
    f.bases = best_;
    f.cost = incumbent_;
    f.complete = !stopped_ || (l_.first_found && found_);
    f.bound = f.complete ? (found_ ? incumbent_ : kInf) : stop_bound_;
    return f;
}

}  // namespace

void Goals::add(const Target& t) {
    switch (t.goal.measure) {
        case Measure::row: own[at(t.goal.row)] = std::max(own[at(t.goal.row)], t.value); break;
        case Measure::weapon: weapon = std::max(weapon, t.value); break;
        case Measure::armor: armor = std::max(armor, t.value); break;
        case Measure::speed: speed = std::max(speed, t.value); break;
    }
}

Model make_model(const Sheet& source, const Bounds& bounds) {
    Model m;
    const ClassRules& r = source.rules();
    m.id = source.id();
    m.f = r.gear_cap_factor;
    m.fighter = r.body_control_counts;
    m.speed_skill = r.speed_skill_counts;
    m.mage_armor = r.armor_from_spells;
    m.capped_apart = r.bless_capped_apart;
    if (source.bless == 1000)
        m.bless = Model::Bless::maxed;
    else
        m.bless = r.bless_from_row ? Model::Bless::from_row : Model::Bless::none;
    m.g35 = to_number(source.rows[kProfession].gear).value_or(0);
    m.athl = source.athl;
    for (int i = 0; i < kBonusRows; ++i) m.gear[at(i)] = clamp_int16(to_number(source.rows[at(i)].gear).value_or(0));
    m.bounds = bounds;
    Sheet scratch = source;
    for (int i = 0; i < kRows; ++i) {
        auto& c = m.cost[at(i)];
        for (int v = bounds.lo[at(i)]; v <= bounds.hi[at(i)]; ++v) {
            scratch.xp = 0;
            count_levels(scratch, i, v);
            c.push_back(scratch.xp);
        }
    }
    return m;
}

Found search(const Model& model, const Goals& goals, const Limits& limits) {
    Search s(model, goals, limits);
    return s.run();
}

Figures figures(const Model& m, const Bases& b) {
    Arith ar(m);
    std::array<int, 7> s{};
    for (int k = kWis; k <= kStr; ++k) s[at(k)] = b[at(k)];
    const Totals t = ar.totals(s, b[21]);
    Figures fg;
    for (int i = 0; i < kBonusRows; ++i) {
        if (i >= kWis && i <= kStr)
            fg.final[at(i)] = t.t[at(i)];
        else
            fg.final[at(i)] = ar.final_of(i, b[at(i)], i >= 7 ? Arith::part(t, i) : 0);
    }
    int w = 7;
    for (int j = 7; j <= 11; ++j)
        if (int_part(fg.final[at(w)]) < int_part(fg.final[at(j)])) w = j;
    fg.weapon = ar.weapon_of(w, b[at(w)], b[kHandToHand], fg.final[kBodyControl]);
    fg.speed = ar.speed(ar.speed_base(t), fg.final[kSpeedSkill]);
    if (m.mage_armor) {
        double sum = 0;
        for (int i = 21; i <= 27; ++i) sum += int_part(fg.final[at(i)]);
        fg.armor = Arith::spell_armor(sum);
    } else {
        fg.armor = Arith::armor_of(b[13], fg.final[kBodyControl]);
    }
    for (int i = 0; i < kRows; ++i) fg.xp += m.c(i, b[at(i)]);
    return fg;
}

}  // namespace quorvel::plan::detail
