#pragma once
// The branch and bound's state, shared by the files that make it up: the
// search over the enumerated rows (search.cpp), the rows that follow each
// choice of them (targets.cpp) and the bounds of the whole space (bounds.cpp).

#include <unordered_map>
#include <vector>

#include "plan/memo.h"
#include "plan/model.h"

namespace quorvel::plan::detail {

// What the rows other than the enumerated ones cost, and their bases, for
// given stat totals.
struct Inner {
    bool ok = false;
    double cost = kInf;
    Bases bases{};
};

// A key of the kept tables of the spells and of Body Control: the stat parts
// and bases they read.
struct Key {
    std::array<std::int64_t, 24> v{};  // at most three for each of seven spells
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

// Adds t to v unless v has it: the stat triples a set of rows reads.
inline void add_triple(std::vector<Triple>& v, const Triple& t) {
    for (const Triple& u : v)
        if (u.a == t.a && u.b == t.b && u.c == t.c) return;
    v.push_back(t);
}

class Search {
public:
    Search(const Model& m, const Goals& g, const Limits& l) : m_(m), g_(g), l_(l), ar_(m), ar_totals_low_(m) {
        b21_outer_ = m_.bless == Model::Bless::from_row;
        hard_end_ = polish_until(true);
        plan_outer();
    }

    Found run();

private:
    bool is_outer(int row) const { return (row >= kWis && row <= kStr) || (row == 21 && b21_outer_); }
    void plan_outer();
    void settle_lone_stats();
    bool involved(int row) const { return involved_[at(row)]; }
    // The exact inner part for totals `t` (its bound is relaxed()).
    Inner inner(const Totals& t, int b21) const;
    // `out` receives the bases of the exact inner part; a bound has none.
    double extra(const std::array<int, 7>& s, int b21, bool exact, Inner* out);
    void descend(double fixed);
    void leaf(double fixed);
    void try_bases(const std::array<int, 7>& s, int b21, double fixed);
    void warm_start(double fixed);
    void polish(double fixed, std::chrono::steady_clock::time_point until);
    std::chrono::steady_clock::time_point polish_until(bool tables = false) const;
    void out_of_memory();
    bool out_of_memory_ = false;
    double root_need() const;
    double inner_lo_ = 0;   // every row the inner part chooses, at its least
    double root_need_ = 0;  // root_need, where it was worked out
    double root_ = 0;       // the bound of the whole space
    void tick();
    // The least base of `row` whose final value with stat part p reaches the
    // row's own target (its lowest where it has none), or hi + 1.
    int own_floor(int row, double p) const {
        return least(m_.lo(row), m_.hi(row), [&](int v) { return ar_.final_of(row, v, p) >= g_.own[at(row)]; });
    }
    // The least Speed Skill base from `from` on that gives the speed with
    // speed base sbase and Speed Skill's stat part p, or hi + 1.
    int speed_floor(int from, double sbase, double p) const {
        return least(from, m_.hi(kSpeedSkill),
                     [&](int v) { return ar_.speed(sbase, ar_.final_of(kSpeedSkill, v, p)) >= g_.speed; });
    }
    // The spells' least cost above their floors for a Mage's armor; with
    // `exact` false only a lower bound, and `floor` and `out` are left alone.
    double spells(const Totals& t, int b21, std::array<int, kRows>& floor, Bases& out, bool exact) const;
    double spells_bound(const Key& key, int first, const std::array<int, 7>& lo, const std::array<int, 7>& hi,
                        const std::array<double, 7>& p, int cap, int e_need) const;
    struct SpellHull {
        int cap = 0;
        std::vector<std::array<double, 2>> points;  // the hulls' sum: (points, cost) at each corner
    };
    mutable std::unordered_map<Key, SpellHull, KeyHash> spell_hulls_;
    // The kept tables' bytes, each kind emptied past its share, so that
    // memory stays bounded however long the search runs.
    static constexpr std::size_t kHullBytes = std::size_t{8} << 20, kTableBytes = std::size_t{24} << 20;
    mutable std::size_t hull_bytes_ = 0, table_bytes_ = 0;
    double weapon_group(const Totals& t, const std::array<int, kRows>& floor, const Totals* low, Bases& out) const;
    struct ArmorPick {
        double cost = kInf;
        int b13 = 0, b19 = 0;
    };
    struct BodyControl {
        std::vector<double> finals;    // from the floor on
        std::vector<ArmorPick> picks;  // from each base on, for the armor
    };
    // By Body Control's stat part and the floors of Body Control and Armor Skill.
    mutable std::unordered_map<Key, BodyControl, KeyHash> body_controls_;

    const Model& m_;
    const Goals& g_;
    const Limits& l_;
    Arith ar_;
    // For the low totals a bound reads (those of the search's own bases): an
    // Arith of their own, so that the two kinds of totals do not undo each
    // other's kept figures.
    Arith ar_totals_low_;
    bool b21_outer_ = false;
    std::array<bool, kRows> involved_{};
    std::vector<int> outer_;  // enumerated, in this order
    std::array<int, 7> s_{};  // current stat bases
    int b21_ = 0;
    double incumbent_ = kInf;
    Bases best_{};
    bool found_ = false;
    bool stopped_ = false;
    double stop_bound_ = 0;
    // A bound for each part of the space not yet searched (descend).
    std::vector<double> open_;
    // Boxes not yet searched with their bounds, least first (descend).
    struct Pending {
        double term;
        std::array<int, 5> a, b;
        int depth;
    };
    static bool later(const Pending& x, const Pending& y) { return x.term > y.term; }
    std::vector<Pending> frontier_;
    void pend(const Pending& p);
    double open_bound();
    double reported_ = 0;
    long nodes_ = 0;
    long trades_ = 0, trade_cuts_ = 0;  // boxes traded() was tried on, and those it cut or shrank
    std::chrono::steady_clock::time_point next_progress_;
    // The distinct stat triples the involved rows read.
    std::vector<Triple> part_triples_;
    // Inner rows that act on each other: the weapon rows with Armor Skill and
    // Body Control, the spells of a Mage's armor, the Speed Skill for the
    // speed, and each other target row alone. No row is in two groups and no
    // group reads another's bases, so the inner cost is every inner row at its
    // lowest plus each group's cost above that; a bound keeps each group's
    // cost on what that group alone reads, in a table small enough to stay
    // in the cache.
    struct Group {
        enum class Kind { row, weapon, spells, speed } kind = Kind::row;
        int row = -1;                   // of a row alone
        std::vector<Triple> reads;      // the triples whose stat parts it reads
        std::vector<Triple> low_reads;  // and those it reads at the low totals
        FlatMemo<double> memo;
        double last = 0;  // its cost in relaxed()'s last call
        // Its cost bounded on one line (traded()): none, a stat part, or
        // the Speed Skill's need or Body Control's for the weapon.
        enum class Line { none, part, speed, weapon } line = Line::none;
        std::vector<double> on_line;               // by the line's whole value; NaN: not worked out
        std::vector<std::array<double, 2>> picks;  // the weapon's: (rows' cost, Body Control's final value)
    };
    std::vector<Group> groups_;
    void plan_groups();
    double group_cost(const Group& g, const Totals& t, int b21, const Totals& low) const;
    double relaxed(const Totals& t, int b21, const Totals& low);
    // The box's bound with the stat totals traded against the groups' costs.
    // Above `lim`, the box is empty; else it is shrunk to the bases whose
    // builds may cost no more. In the first levels of boxes (`depth`), each
    // group's multiplier is searched for a better bound.
    double traded(std::array<int, 5>& a, std::array<int, 5>& b, const std::array<int, 7>& s_hi, int b21_hi,
                  double fixed, double lim, int depth);
    // A lined group in traded(): its line's values at the box's corners,
    // each stat's share of the line's fall, what the remainders take off it,
    // H at the high corner, the multiplier with the group's term, the least
    // and steepest slopes of H over the box, and whether H cannot be met at
    // some z of the box.
    struct Lined {
        Group* g = nullptr;
        int z_hi = 0, z_lo = 0;
        std::array<double, 7> alpha{};
        double drop = 0, h_hi = 0, nu = 0, h = 0, least = 0, top = 0;
        bool cliff = false;
    };
    std::vector<Lined> lined_;
    double line_cost(Group& g, int z) const;
    void plan_lines();
    std::array<std::vector<double>, kRows> hull_;  // a convex minorant of each enumerated row's cost
    FlatMemo<Inner> memo_exact_;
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
    // What the inner rows read of an enumerated Bless's final value: whether
    // it meets its own target and, for a Mage's armor, its whole part as one
    // term of the spells' sum, but only up to what the sum still lacks with
    // the other spells at their lowest bases (p21, the stat part all spells
    // share): from there on the armor asks nothing more of the other spells
    // (their bases only raise the sum), so every higher value leaves them the
    // same choices. Without that cut no two Bless values shared a key.
    double bless_seen(double final21, double p21) const {
        const double met = final21 >= g_.own[21] ? 1 : 0;
        if (g_.armor == kNone || !m_.mage_armor) return met;
        double lack = spell_need_;
        for (int row = 22; row <= 27; ++row) lack -= int_part(ar_.final_of(row, m_.lo(row), p21));
        return 2 * std::min(int_part(final21), std::max(lack, 0.0)) + met;
    }
    double spell_need_ = 0;  // the least sum of the spells' whole final values that gives the armor
    // When no spell table is made any more, and whether one
    // was refused since extra() last looked.
    std::chrono::steady_clock::time_point hard_end_ = std::chrono::steady_clock::time_point::max();
    mutable bool gave_up_ = false;
    bool first_build_ = false;  // the first build is worked out: tables all the same
};

}  // namespace quorvel::plan::detail
