#include "plan/search.h"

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
    if (bless_matters) {
        for (int r : outer_)
            if (r == 21 || r == kWis || r == kInt) ++head_size_;
        if (head_size_ == outer_.size()) head_size_ = 0;
    }
    // Wisdom enumerated last of the rows that feed the bless, with no target
    // that reads its total: only the bless bonus it gives matters below it.
    bool wis_read = g_.own[kWis] != kNone;
    for (int i = 7; i < kBonusRows; ++i) {
        const Triple& t = triple(i);
        if (involved(i) && (t.a == kWis || t.b == kWis || t.c == kWis)) wis_read = true;
    }
    if (b21_outer_ && !wis_read) {
        for (std::size_t d = 0; d < outer_.size(); ++d) {
            const int r = outer_[d];
            if (r == kWis) bless_only_ = d;
            if (r == kInt || r == 21) bless_only_ = static_cast<std::size_t>(-1);
        }
    }
    if (g_.armor != kNone && m_.mage_armor)
        spell_need_ = least(0, 1 << 20, [&](int sum) { return Arith::spell_armor(sum) >= g_.armor; });
    stat_need_used_ = (g_.speed != kNone && !m_.speed_skill) || g_.own[kAgi] != kNone || g_.own[kStr] != kNone;
    for (int i = 0; i < kRows; ++i)
        if (!is_outer(i)) inner_lo_ += m_.c(i, m_.lo(i));
    // The exact inner part's key (extra): a stat part per triple read, a flag
    // per stat target, the speed base and what the rows see of Bless.
    const auto add_triple = [](std::vector<Triple>& v, const Triple& t) {
        for (const Triple& u : v)
            if (u.a == t.a && u.b == t.b && u.c == t.c) return;
        v.push_back(t);
    };
    for (int i = 7; i < kBonusRows; ++i)
        if (involved(i)) add_triple(part_triples_, triple(i));
    std::size_t width = part_triples_.size();
    for (int k = kWis; k <= kStr; ++k)
        if (g_.own[at(k)] != kNone) ++width;
    if (g_.speed != kNone) ++width;
    if (b21_outer_ && involved(21)) ++width;
    memo_exact_.reset(width);
    plan_groups();
    rest_lo_.assign(outer_.size() + 1, 0);
    for (std::size_t d = outer_.size(); d-- > 0;) rest_lo_[d] = rest_lo_[d + 1] + m_.c(outer_[d], m_.lo(outer_[d]));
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
            for (int i : rows) {
                const double p = stat_part(total, total, total);
                const int f = least(m_.lo(i), m_.hi(i), [&](int b) { return ar_.final_of(i, b, p) >= g_.own[at(i)]; });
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
    if (now >= l_.deadline || (l_.cancelled && l_.cancelled->load(std::memory_order_relaxed))) {
        stopped_ = true;
        stop_bound_ = open_bound();
    }
    if (l_.progress && now >= next_progress_) {
        next_progress_ = now + std::chrono::milliseconds(200);
        l_.progress({std::chrono::duration<double>(now - l_.started).count(), found_ ? incumbent_ : -1, open_bound()});
    }
}

// The scanned bound costs a few hundred inner bounds; where it seldom cuts at
// a depth it is tried only now and then there, until it cuts again. Which
// bound cuts changes the time, never the answer: each is a bound.
bool Search::scan_now(std::size_t depth) {
    if (scan_credit_.size() <= depth) scan_credit_.resize(depth + 1);
    Credit& k = scan_credit_[depth];
    return k.credit > 0 || ++k.skipped % 64 == 0;
}

void Search::scan_done(std::size_t depth, bool cut) {
    Credit& k = scan_credit_[depth];
    k.credit = cut ? std::min(k.credit + 8, 256) : k.credit - 1;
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

// What the later rows see of the head: heads of one key leave them the same
// choices at the same costs.
Key Search::head_key() const {
    const double quarter = bless_quarter(ar_.bless(s_, b21_));
    const Totals t = ar_.totals_at(s_, quarter);
    Key key{};
    const auto put = [&key](double v) { key.v[key.n++] = static_cast<std::int64_t>(v); };
    // The later stats' totals depend on the first part only through the bless
    // bonus, Int(bless / 4).
    put(quarter);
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
    if (involved(21)) put(bless_seen(ar_.final_of(21, b21_, Arith::part(t, 21)), Arith::part(t, 21)));
    return key;
}

bool Search::dominated_head(double fixed, bool keep) {
    head_key_ = head_key();
    const Key& key = head_key_;
    const Head now{fixed, {s_[kWis], s_[kInt], b21_}};
    const auto it = heads_.find(key);
    if (it == heads_.end()) {
        if (keep) heads_.emplace(key, now);
        return false;
    }
    const Head& seen = it->second;
    if (seen.cost < now.cost || (seen.cost == now.cost && seen.bases <= now.bases)) return true;
    if (keep) it->second = now;
    return false;
}

constexpr std::size_t kMostHeads = 1 << 16;

void Search::descend(std::size_t depth, double fixed, double inner_lb) {
    if (stopped_) return;
    if (depth == outer_.size()) {
        leaf(fixed);
        return;
    }
    if (depth + 1 == outer_.size() && depth != bless_only_ && depth + 1 != head_size_) {
        last_row(depth, fixed);
        return;
    }
    if (depth + 2 == outer_.size() && depth >= head_size_ && depth != bless_only_ && depth + 1 != bless_only_) {
        last_two(depth, fixed);
        return;
    }
    const int row = outer_[depth];
    const double rest = rest_lo_[depth + 1];
    const double parent = path_bounds_.back();
    // The builds with this row at v or above, in this subtree: each costs at
    // least the rows so far, this row at v, the later rows at their cheapest
    // and the inner bound of the parent (or root_need, before Agility and
    // Strength); and at least the parent's bound.
    const auto from = [&](int v) {
        if (v > m_.hi(row)) return kInf;
        const double c = fixed + m_.c(row, v);
        double b = std::max(parent, c + rest + inner_lb);
        if (depth < head_need_) b = std::max(b, c + rest + inner_lo_ + root_need_);
        return b;
    };
    open_.push_back(from(m_.lo(row)));
    double last_bonus = kNone;
    struct Pop {
        std::vector<double>& v;
        ~Pop() { v.pop_back(); }
    } pop{open_};
    for (int v = m_.lo(row); v <= m_.hi(row); ++v) {
        open_[depth] = from(v);
        tick();
        if (stopped_) return;
        open_[depth] = from(v + 1);
        const double c = fixed + m_.c(row, v);
        if (c + rest + inner_lb > std::min(incumbent_, l_.budget)) break;
        // Before Agility and Strength, c holds nothing root_need counts, and
        // root_need holds for every Bless, Wisdom and Intuition (it took their
        // tops): every build below costs at least c, the later rows at their
        // cheapest, the inner rows at theirs and root_need. A dearer v only adds.
        if (depth < head_need_ && c + rest + inner_lo_ + root_need_ > std::min(incumbent_, l_.budget)) break;
        int& slot = row == 21 ? b21_ : s_[at(row)];
        slot = v;
        if (depth == bless_only_) {
            // This row reaches the later rows only through the bless bonus,
            // and every other row that feeds the bless is set: a base that
            // gives the bonus of a lower one leaves the later rows the same
            // choices, costs more and comes later in row order.
            const auto bonus_at = [&](int x) {
                slot = x;
                return bless_quarter(ar_.bless(s_, b21_));
            };
            const double bonus = bonus_at(v);
            if (v > m_.lo(row) && bonus == last_bonus) {
                // The bonus never falls as the base rises: on to the next that raises it.
                v = least(v, m_.hi(row), [&](int x) { return bonus_at(x) > last_bonus; }) - 1;
                continue;
            }
            last_bonus = bonus;
        }
        // A head that looks to the later rows like a cheaper one seen before
        // (searched, or cut by its bound, which this one's builds only exceed)
        // is left before its bound is worked out. Heads cut by their bound are
        // kept to compare with only while the table is small.
        if (depth + 1 == head_size_ && dominated_head(c, heads_.size() < kMostHeads)) continue;
        if (depth + 1 == head_size_ &&
            c + rest + head_scan(depth, std::min(incumbent_, l_.budget) - c - rest) > std::min(incumbent_, l_.budget))
            continue;
        // Before the head's last row, the head rows after this one counted
        // with the stats after the head (head_boxes). It may stop the search:
        // till it is done, this base's builds are still open.
        if (depth + 1 < head_size_) {
            open_[depth] = from(v);
            const double lim = std::min(incumbent_, l_.budget);
            const bool cut = c + rest + head_boxes(depth, lim - c - rest) > lim;
            open_[depth] = from(v + 1);
            if (stopped_) return;
            if (cut) continue;
        }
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
            if (bound <= std::min(incumbent_, l_.budget) && scan_now(depth)) {
                const double scan = c + rest + scanned(depth, std::min(incumbent_, l_.budget) - c - rest);
                scan_done(depth, scan > std::min(incumbent_, l_.budget));
                bound = std::max(bound, scan);
            }
            if (bound > std::min(incumbent_, l_.budget)) {
                for (std::size_t d = depth + 1; d < outer_.size(); ++d) {
                    const int r = outer_[d];
                    (r == 21 ? b21_ : s_[at(r)]) = m_.lo(r);
                }
                continue;
            }
            if (depth + 1 == head_size_) dominated_head(c, true);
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

// The last enumerated row, in halves: a part [lo, hi] of its bases costs at
// least the row at lo plus the inner bound at hi (the bound never rises as a
// total rises and holds for every base from the current one to hi), so a part
// whose term exceeds the incumbent holds no cheaper build. Parts are worked
// lowest first, so every base not yet searched lies at or above the current
// part's lo, which is what a stop reports. Without this every base of the last
// row was recalculated exactly at each node above it.
void Search::last_row(std::size_t depth, double fixed) {
    const int row = outer_[depth];
    int& slot = row == 21 ? b21_ : s_[at(row)];
    const double parent = path_bounds_.back();
    const auto from = [&](int v, double term) {
        if (v > m_.hi(row)) return kInf;
        return std::max({parent, term, fixed + m_.c(row, v) + inner_lo_ + (depth < head_need_ ? root_need_ : 0)});
    };
    open_.push_back(from(m_.lo(row), 0));
    struct Pop {
        std::vector<double>& v;
        ~Pop() { v.pop_back(); }
    } pop{open_};
    const auto part = [&](const auto& self, int lo, int hi) -> void {
        tick();
        if (stopped_) return;
        const double limit = std::min(incumbent_, l_.budget);
        const double c = fixed + m_.c(row, lo);
        if (c + inner_lo_ > limit) return;
        if (hi - lo < 4) {
            for (int v = lo; v <= hi && !stopped_; ++v) {
                open_[depth] = from(v, 0);
                slot = v;
                leaf(fixed + m_.c(row, v));
            }
            return;
        }
        slot = lo;
        std::array<int, 7> s_hi = s_;
        int b21_hi = b21_;
        (row == 21 ? b21_hi : s_hi[at(row)]) = hi;
        const double term = c + extra(s_hi, b21_hi, false, nullptr);
        if (term > limit) return;
        open_[depth] = from(lo, term);
        const int mid = lo + (hi - lo) / 2;
        self(self, lo, mid);
        if (stopped_) return;
        open_[depth] = from(mid + 1, 0);
        self(self, mid + 1, hi);
    };
    part(part, m_.lo(row), m_.hi(row));
    slot = m_.lo(row);
}

// The last two enumerated rows together, in boxes: a box of their bases
// [a0, a1] x [b0, b1] holds builds that pay at least both rows at its low
// corner, and whose inner part costs at least the inner bound at its high
// corner, with the low totals at the low corner (the bound never rises as a
// total rises and holds for every completion between the two corners). A box
// whose term exceeds the incumbent holds no cheaper build; the others are
// halved, the longer side first, down to single builds, which are weighed
// exactly. Neighbouring bases of the first row are cut together, where one
// at a time each paid for its own bound of the second. A stop here reports
// the node's own bound: the boxes left are not in one row's order.
void Search::last_two(std::size_t depth, double fixed) {
    const int r1 = outer_[depth], r2 = outer_[depth + 1];
    const auto slot = [&](int r) -> int& { return r == 21 ? b21_ : s_[at(r)]; };
    const double floor_c = inner_lo_ + (depth < head_need_ ? root_need_ : 0);
    open_.push_back(path_bounds_.back());
    struct Pop {
        std::vector<double>& v;
        ~Pop() { v.pop_back(); }
    } pop{open_};
    const auto box = [&](const auto& self, int a0, int a1, int b0, int b1) -> void {
        tick();
        if (stopped_) return;
        const double lim = std::min(incumbent_, l_.budget);
        const double c = fixed + m_.c(r1, a0) + m_.c(r2, b0);
        if (c + floor_c > lim) return;
        slot(r1) = a0;
        slot(r2) = b0;
        if (a0 == a1 && b0 == b1) {
            leaf(c);
            return;
        }
        std::array<int, 7> s_hi = s_;
        int b21_hi = b21_;
        (r1 == 21 ? b21_hi : s_hi[at(r1)]) = a1;
        (r2 == 21 ? b21_hi : s_hi[at(r2)]) = b1;
        if (c + extra(s_hi, b21_hi, false, nullptr) > lim) return;
        if (a1 - a0 >= b1 - b0) {
            const int m = a0 + (a1 - a0) / 2;
            self(self, a0, m, b0, b1);
            self(self, m + 1, a1, b0, b1);
        } else {
            const int m = b0 + (b1 - b0) / 2;
            self(self, a0, a1, b0, m);
            self(self, a0, a1, m + 1, b1);
        }
    };
    box(box, m_.lo(r1), m_.hi(r1), m_.lo(r2), m_.hi(r2));
    slot(r1) = m_.lo(r1);
    slot(r2) = m_.lo(r2);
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
    const auto keep_if_better = [&]() {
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

Found Search::run() {
    next_progress_ = l_.started + std::chrono::seconds(1);
    double fixed = 0;
    for (int k = kWis; k <= kStr; ++k) fixed += m_.c(k, s_[at(k)]);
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
    // Polished to its end (within the second the stop allows) before the
    // search, so that a search stopped later starts from the same incumbent as
    // one stopped sooner, whatever the load of the machine.
    if (!l_.first_found) polish(fixed, l_.deadline + std::chrono::seconds(1));
    if (!stopped_) descend(0, fixed, root_inner);
    // Out of time, the answer is at least a local optimum: a second more for it.
    if (stopped_ && !l_.first_found) polish(fixed, l_.deadline + std::chrono::seconds(1));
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
    if (source.bless == kMaxedBless)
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
