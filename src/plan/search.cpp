#include "plan/search.h"

#include <new>

#include "experience/experience.h"
#include "plan/tree.h"

namespace quorvel::plan::detail {

void Search::plan_outer() {
    // Rows whose base the inner part may choose for a target.
    for (int i = 0; i < kBonusRows; ++i)
        if (g_.own[at(i)] != kNone) involved_[at(i)] = true;
    if (g_.weapon != kNone) {
        for (int i = kFirstWeapon; i <= kLastWeapon; ++i) involved_[at(i)] = true;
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
    if (!b21_outer_) settle_lone_stats();
    if (g_.armor != kNone && m_.mage_armor)
        spell_need_ = least(0, 1 << 20, [&](int sum) { return Arith::spell_armor(sum) >= g_.armor; });
    for (int i = 0; i < kRows; ++i)
        if (!is_outer(i)) inner_lo_ += m_.c(i, m_.lo(i));
    // The exact inner part's key (extra): a stat part per triple read, a flag
    // per stat target, the speed base and what the rows see of Bless.
    for (int i = 7; i < kBonusRows; ++i)
        if (involved(i)) add_triple(part_triples_, triple(i));
    std::size_t width = part_triples_.size();
    for (int k = kWis; k <= kStr; ++k)
        if (g_.own[at(k)] != kNone) ++width;
    if (g_.speed != kNone) ++width;
    if (b21_outer_ && involved(21)) ++width;
    memo_exact_.reset(width);
    plan_groups();
    plan_lines();
}

// Where the bless does not hang on the bases, each stat's total hangs on its
// own base alone. A stat that no target reads together with another stat
// (only its own target, and rows like Meditate that read it three times)
// then adds to the cost a term of its own base alone, which nothing else
// reads: it is set once to its cheapest base (the lowest of equal cost, as the
// tie rule asks, the stats coming before every row they feed) and not
// enumerated. Without that, a Mage with Maxing Bless walked every Wisdom for
// a Meditate target under every Intuition.
void Search::settle_lone_stats() {
    const double quarter = bless_quarter(ar_.bless(s_, b21_));
    for (std::size_t d = 0; d < outer_.size();) {
        const int k = outer_[d];
        bool alone = !(g_.speed != kNone && (k == kAgi || k == kStr));
        std::vector<int> rows;  // the rows that read this stat alone
        for (int i = 7; i < kBonusRows && alone; ++i) {
            if (!involved(i)) continue;
            const Triple& t = triple(i);
            const bool reads = t.a == k || t.b == k || t.c == k;
            if (reads && (t.a != k || t.b != k || t.c != k)) alone = false;
            if (reads) rows.push_back(i);
        }
        if (!alone) {
            ++d;
            continue;
        }
        double best = kInf;
        int best_v = m_.lo(k);
        for (int v = m_.lo(k); v <= m_.hi(k) && m_.c(k, v) <= best; ++v) {
            const double total = ar_.stat_total(k, v, quarter);
            if (total < g_.own[at(k)]) continue;
            double c = m_.c(k, v);
            const double p = stat_part(total, total, total);
            for (int i : rows) {
                const int f = own_floor(i, p);
                c = f > m_.hi(i) ? kInf : c + m_.c(i, f) - m_.c(i, m_.lo(i));
            }
            if (c < best) {
                best = c;
                best_v = v;
            }
        }
        if (best == kInf) {
            ++d;  // no base will do: left to the search to find so
            continue;
        }
        s_[at(k)] = best_v;
        outer_.erase(outer_.begin() + static_cast<long>(d));
    }
}

void Search::tick() {
    if (++nodes_ % 256 != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= l_.deadline || (l_.box_limit >= 0 && nodes_ >= l_.box_limit) ||
        (l_.cancelled && l_.cancelled->load(std::memory_order_relaxed))) {
        stopped_ = true;
        stop_bound_ = open_bound();
    }
    if (l_.progress && now >= next_progress_) {
        next_progress_ = now + std::chrono::milliseconds(200);
        l_.progress({std::chrono::duration<double>(now - l_.started).count(), found_ ? incumbent_ : -1, open_bound()});
    }
}

void Search::leaf(double fixed) {
    // The spells' table is dear; their bound alone settles most leaves.
    if (g_.armor != kNone && m_.mage_armor && fixed + extra(s_, b21_, false, nullptr) > std::min(incumbent_, l_.budget))
        return;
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

// The branch and bound over the enumerated rows, in boxes: a box of their
// bases holds builds that pay at least every row at its low corner, and whose
// inner part costs at least the inner bound at its high corner, with the low
// totals at the low corner (the bound never rises as a total rises and holds
// for every completion between the two corners). A box whose term exceeds the
// incumbent holds no cheaper build. A build whose row lies above the most the
// room leaves over the box's low corner costs more than the limit too, so the
// box first shrinks to those tops, a few rounds over (the inner bound at the
// shrunk corner is higher, the room less). What is left is halved, the longest
// side first, down to single builds, which are weighed exactly.
//
// open_ holds a bound for each part of the space not yet searched: a box owns
// the last entry (its parent's term, raised to its own), and the low half
// pushes one of its own, so that once it is done the entry covers the high
// half alone (raised to the high half's own term: its low corner costs more).
// The first levels are not searched depth first: their halves go to
// frontier_, each with its term, and the least is taken next. So the least
// entry of the two bounds every build not yet searched, and it rises as the
// search goes on.
//
// The levels of boxes searched best first (at most 2^16 boxes, and no more
// than the list holds): the bound they report rises some four times as fast
// on the slow questions, for a tenth more time to a proof.
constexpr int kFirstDepth = 16;
// Only once a search has run for this many boxes: a short search is faster
// depth first, and reports no bound anyone waits for.
constexpr long kFirstNodes = 1 << 14;
// A search for a first build reports no bound: it goes depth first, and keeps
// no list.
constexpr std::size_t kMostPending = std::size_t{1} << 15;
void Search::pend(const Pending& p) {
    frontier_.push_back(p);
    std::push_heap(frontier_.begin(), frontier_.end(), later);
}

void Search::descend(double fixed) {
    const std::size_t k = outer_.size();
    if (k == 0) {
        leaf(fixed);
        return;
    }
    const auto slot = [&](int r) -> int& { return r == 21 ? b21_ : s_[at(r)]; };
    std::array<int, 5> lo{}, hi{};
    for (std::size_t i = 0; i < k; ++i) {
        lo[i] = m_.lo(outer_[i]);
        hi[i] = m_.hi(outer_[i]);
    }
    const auto box = [&](const auto& self, std::array<int, 5> a, std::array<int, 5> b, int depth) -> void {
        tick();
        if (stopped_) return;
        const double lim = std::min(incumbent_, l_.budget);
        // root_need counts Agility and Strength above their lowest, with the
        // inner rows: beside it only the other rows' cost goes.
        double c = fixed, c_need = fixed;
        for (std::size_t i = 0; i < k; ++i) {
            const int r = outer_[i];
            c += m_.c(r, a[i]);
            c_need += m_.c(r, r == kAgi || r == kStr ? m_.lo(r) : a[i]);
        }
        if (c + inner_lo_ > lim || c_need + inner_lo_ + root_need_ > lim) return;
        open_.back() = std::max({open_.back(), c + inner_lo_, c_need + inner_lo_ + root_need_});
        for (std::size_t i = 0; i < k; ++i) slot(outer_[i]) = a[i];
        const auto point = [&] {
            for (std::size_t i = 0; i < k; ++i)
                if (a[i] != b[i]) return false;
            return true;
        };
        if (point()) {
            leaf(c);
            return;
        }
        std::array<int, 7> s_hi = s_;
        int b21_hi = b21_;
        double inner = inner_lo_;
        for (int round = 0; round < 3; ++round) {
            const double room = lim - c - inner;
            for (std::size_t i = 0; i < k; ++i) {
                const int r = outer_[i];
                const double base_c = m_.c(r, a[i]);
                b[i] = least(a[i], b[i], [&](int x) { return m_.c(r, x) - base_c > room; }) - 1;
                (r == 21 ? b21_hi : s_hi[at(r)]) = b[i];
            }
            const double e = extra(s_hi, b21_hi, false, nullptr);
            if (c + e > lim) return;
            if (e <= inner) break;
            inner = e;
        }
        open_.back() = std::max(open_.back(), c + inner);
        if (point()) {
            leaf(c);
            return;
        }
        // The stats traded against the groups (traded()): a box that passes
        // may still be shrunk at both ends of a row, then searched as the box
        // it leaves. Where the trade seldom cuts (low targets, cheap stats),
        // it is tried on one box in sixteen only, so that it costs little.
        if (trades_ < 256 || 32 * trade_cuts_ >= trades_ || nodes_ % 16 == 0) {
            std::array<int, 5> a2 = a, b2 = b;
            const double tr = traded(a2, b2, s_hi, b21_hi, fixed, lim, depth);
            ++trades_;
            if (tr > lim) {
                ++trade_cuts_;
                return;
            }
            open_.back() = std::max(open_.back(), tr);
            if (a2 != a || b2 != b) {
                ++trade_cuts_;
                for (std::size_t i = 0; i < k; ++i)
                    if (a2[i] > b2[i]) return;
                self(self, a2, b2, depth);
                return;
            }
        }
        std::size_t widest = 0;
        const auto span = [&](std::size_t i) { return m_.c(outer_[i], b[i]) - m_.c(outer_[i], a[i]); };
        for (std::size_t i = 1; i < k; ++i)
            if (b[widest] == a[widest] || (b[i] > a[i] && span(i) > span(widest))) widest = i;
        const int m = a[widest] + (b[widest] - a[widest]) / 2;
        std::array<int, 5> b_low = b, a_high = a;
        b_low[widest] = m;
        a_high[widest] = m + 1;
        // The high half's low corner costs more, with the same high corner.
        const double c_high = c + m_.c(outer_[widest], m + 1) - m_.c(outer_[widest], a[widest]);
        const double high = c_high + inner;
        if (depth < kFirstDepth && nodes_ > kFirstNodes && !l_.first_found && frontier_.size() + 2 <= kMostPending) {
            // Room for the whole list at once: a push never allocates, so
            // running out of memory never loses half a box.
            frontier_.reserve(kMostPending);
            const double own = open_.back();
            pend({own, a, b_low, depth + 1});
            pend({std::max(own, high), a_high, b, depth + 1});
            return;
        }
        // The parent's entry now covers the high half alone.
        open_.push_back(open_.back());
        open_[open_.size() - 2] = std::max(open_[open_.size() - 2], high);
        self(self, a, b_low, depth + 1);
        open_.pop_back();
        if (stopped_) return;
        self(self, a_high, b, depth + 1);
    };
    // The first levels best first, the least bound first, so that the bound
    // reported rises as the search goes on; below them (or with the list
    // full) depth first, which keeps no list.
    pend({root_, lo, hi, 0});
    while (!frontier_.empty() && !stopped_) {
        std::pop_heap(frontier_.begin(), frontier_.end(), later);
        const Pending p = frontier_.back();
        frontier_.pop_back();
        if (p.term > std::min(incumbent_, l_.budget)) {
            frontier_.clear();  // every box left is dearer
            break;
        }
        open_.push_back(p.term);
        box(box, p.a, p.b, p.depth);
        open_.pop_back();
    }
    for (std::size_t i = 0; i < k; ++i) slot(outer_[i]) = lo[i];
}

// Offers the enumerated bases `s` (and Bless `b21`) as a leaf, leaving the
// search's own position as it was.
void Search::try_bases(const std::array<int, 7>& s, int b21, double fixed) {
    const std::array<int, 7> keep = s_;
    const int keep21 = b21_;
    s_ = s;
    b21_ = b21;
    double c = fixed;
    for (int r : outer_) c += m_.c(r, r == 21 ? b21_ : s_[at(r)]);
    leaf(c);
    s_ = keep;
    b21_ = keep21;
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
    first_build_ = true;
    double best = total();
    first_build_ = false;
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
    try_bases(s, b21, fixed);
}

// The best build so far, improved by moves of its enumerated bases while one
// lowers its cost: one row up or down, or one row up and another down, by steps
// of 1 to 64. The other rows follow exactly (extra), so a move of theirs alone
// never helps. Only ever lowers the incumbent, so it cannot cut an optimum.
void Search::polish(double fixed, std::chrono::steady_clock::time_point until) {
    if (!found_ || outer_.empty()) return;
    std::array<int, 7> s = s_;
    int b21 = b21_;
    for (int k = kWis; k <= kStr; ++k) s[at(k)] = best_[at(k)];
    if (b21_outer_) b21 = best_[21];
    const auto slot = [&](int r) -> int& { return r == 21 ? b21 : s[at(r)]; };
    const auto total = [&] {
        double c = fixed;
        for (int r : outer_) {
            if (slot(r) < m_.lo(r) || slot(r) > m_.hi(r)) return kInf;
            c += m_.c(r, slot(r));
        }
        return c + extra(s, b21, true, nullptr);
    };
    double best = total();
    int moves = 0;
    bool out_of_time = false;
    const auto keep_if_better = [&]() {
        if (++moves % 64 == 0) out_of_time = out_of_time || std::chrono::steady_clock::now() >= until;
        if (out_of_time) return false;
        const double c = total();
        if (c >= best) return false;
        best = c;
        return true;
    };
    constexpr int kSteps[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64};
    const auto cancelled = [this] { return l_.cancelled && l_.cancelled->load(std::memory_order_relaxed); };
    for (bool better = true; better && std::chrono::steady_clock::now() < until && !cancelled();) {
        better = false;
        for (int r : outer_)
            for (int step : kSteps)
                for (int sign : {-1, 1}) {
                    slot(r) += sign * step;
                    if (keep_if_better())
                        better = true;
                    else
                        slot(r) -= sign * step;
                }
        for (int up : outer_)
            for (int down : outer_) {
                if (up == down) continue;
                for (int a : kSteps)
                    for (int b : kSteps) {
                        slot(up) += a;
                        slot(down) -= b;
                        if (keep_if_better()) {
                            better = true;
                        } else {
                            slot(up) -= a;
                            slot(down) += b;
                        }
                    }
            }
    }
    try_bases(s, b21, fixed);
}

// Out of memory, the search stops as at its time limit, with the bound of what
// it had not searched yet, and gives back what its tables held. Every table
// is a cache, and the state of the search changes only after what may fail
// has been allocated: the open bounds are those at the failure (descend never
// allocates), the incumbent a whole build.
void Search::out_of_memory() {
    if (!stopped_) stop_bound_ = open_.empty() ? std::min(root_, incumbent_) : open_bound();
    stopped_ = true;
    out_of_memory_ = true;
    open_.clear();
    memo_exact_.release();
    for (Group& g : groups_) g.memo.release();
    spell_tables_.clear();
    spell_hulls_.clear();
    body_controls_.clear();
    table_bytes_ = hull_bytes_ = 0;
}

// A search out of time polishes its build for a second more at most, but
// makes new spell tables (the dear part of a Mage's polish) only for a
// quarter of its limit more: a tiny limit stays tiny.
std::chrono::steady_clock::time_point Search::polish_until(bool tables) const {
    using Clock = std::chrono::steady_clock;
    if (l_.deadline >= Clock::time_point::max() - std::chrono::seconds(1)) return Clock::time_point::max();
    const Clock::duration limit = std::max(Clock::duration::zero(), l_.deadline - l_.started);
    return l_.deadline +
           (tables ? std::min<Clock::duration>(std::chrono::seconds(1), limit / 4) : std::chrono::seconds(1));
}

Found Search::run() {
    next_progress_ = l_.started + std::chrono::seconds(1);
    // The rows the inner part does not choose and the search does not
    // enumerate: the stats at their set bases, Bless at its lowest.
    double fixed = 0;
    const auto enumerated = [&](int r) { return std::find(outer_.begin(), outer_.end(), r) != outer_.end(); };
    for (int k = kWis; k <= kStr; ++k)
        if (!enumerated(k)) fixed += m_.c(k, s_[at(k)]);
    if (b21_outer_ && !enumerated(21)) fixed += m_.c(21, m_.lo(21));
    double lowest = fixed;  // with every enumerated row at its lowest
    for (int r : outer_) lowest += m_.c(r, m_.lo(r));
    // Root bound: every enumerated row at the top of its range for free.
    std::array<int, 7> s_hi = s_;
    int b21_hi = b21_;
    for (int r : outer_) (r == 21 ? b21_hi : s_hi[at(r)]) = m_.hi(r);
    const double root_inner = extra(s_hi, b21_hi, false, nullptr);
    // root_need bounds the stats and the inner part together. A search for
    // the first build within a budget (the steps of a maximize) reports no
    // bound, so it is spared the work.
    const double need = l_.first_found ? 0 : root_need();
    root_need_ = need == kInf ? 0 : need;
    root_ = std::max(lowest + root_inner, lowest + inner_lo_ + need);
    Found f;
    if (root_ == kInf) {
        f.complete = true;
        f.bound = kInf;
        return f;
    }
    open_.reserve(256);    // deeper than any box split: no allocation in descend
    frontier_.reserve(1);  // the root's
    try {
        warm_start(fixed);
        if (l_.hint) {
            std::array<int, 7> s = s_;
            int b21 = b21_;
            for (int r : outer_) (r == 21 ? b21 : s[at(r)]) = (*l_.hint)[at(r)];
            try_bases(s, b21, fixed);
        }
        // Polished to its end (within the grace the stop allows) before the
        // search, so that a search stopped later starts from the same
        // incumbent as one stopped sooner, whatever the load of the machine.
        if (!l_.first_found) polish(fixed, polish_until());
        if (!stopped_) descend(fixed);
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    // Stopped, the answer is at least a local optimum: the grace for it.
    if (stopped_ && !l_.first_found) {
        try {
            polish(fixed, polish_until());
        } catch (const std::bad_alloc&) {
            out_of_memory();
        }
    }
    f.out_of_memory = out_of_memory_;
    f.found = found_;
    f.bases = best_;
    f.cost = incumbent_;
    f.complete = !stopped_ || (l_.first_found && found_);
    f.bound = f.complete ? (found_ ? incumbent_ : kInf) : stop_bound_;
    return f;
}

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
    // As the engine reads it: an own value can come out at the maxed one.
    if (source.bless == kMaxedBless && source.maxbless == 1)
        m.bless = Model::Bless::maxed;
    else
        m.bless = r.bless_from_row ? Model::Bless::from_row : Model::Bless::none;
    m.g35 = to_number(source.rows[kProfession].gear).value_or(0);
    m.athl = source.athl;
    for (int i = 0; i < kBonusRows; ++i) m.gear[at(i)] = clamp_int16(to_number(source.rows[at(i)].gear).value_or(0));
    m.bounds = bounds;
    for (int i = 0; i < kRows; ++i) {
        auto& c = m.cost[at(i)];
        for (int v = bounds.lo[at(i)]; v <= bounds.hi[at(i)]; ++v) c.push_back(row_experience(source, i, v));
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
    const int w = weapon_row([&](int j) { return fg.final[at(j)]; });
    fg.weapon = ar.weapon_of(w, b[at(w)], b[kHandToHand], fg.final[kBodyControl]);
    fg.speed = ar.speed(ar.speed_base(t), fg.final[kSpeedSkill]);
    if (m.mage_armor) {
        double sum = 0;
        for (int i = kFirstSpell; i <= kLastSpell; ++i) sum += int_part(fg.final[at(i)]);
        fg.armor = Arith::spell_armor(sum);
    } else {
        fg.armor = Arith::armor_of(b[13], fg.final[kBodyControl]);
    }
    for (int i = 0; i < kRows; ++i) fg.xp += m.c(i, b[at(i)]);
    return fg;
}

}  // namespace quorvel::plan::detail
