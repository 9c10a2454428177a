// The lower bounds that cut the search, each argued beside it.

#include <algorithm>
#include <map>

#include "plan/tree.h"

namespace quorvel::plan::detail {

// Every build is searched, or in an open part of the path, or costs more than
// an incumbent found before (so more than the incumbent now). The least of
// those bounds only rises: a part searched leaves the set, a part split gives
// children whose bounds are at least its own, and a new incumbent comes from
// an open part whose bound lies at or below it. The running maximum keeps that
// exact where a child's bound was worked out with less room.
double Search::open_bound() {
    double b = incumbent_;
    for (double x : open_) b = std::min(b, x);
    reported_ = std::max(reported_, b);
    return reported_;
}

// The bound of the rows after `depth` with their own cost counted: the inner
// bound leaves every later row at its top for free, so a row whose total the
// targets need much of costs nothing there. A box of bases [a0, a1] of a later
// row (and [b0, b1] of a second) holds builds that pay at least what the rows
// cost at a0 (and b0) above their lowest, and whose rest costs at least the
// inner bound at a1 (and b1) with every other later row at its top: that
// bound never rises as a base rises and holds for every completion between the
// cheapest and those bases. So the least such term over boxes that cover the
// rows' ranges bounds every build of the subtree that costs no more than the
// incumbent (the tops are what it leaves room for). Where one or two rows
// remain, the boxes are split, the larger side first, until each term exceeds
// `spare` (the room the incumbent leaves) or the work allowed is spent; with
// more, each row is counted alone over a grid and the largest bound is kept.
// Without this, a target on a row like Stealth, whose final value grows with
// Agility, has the search walk every Bless and Intuition.
double Search::scanned(std::size_t depth, double spare) {
    std::array<int, 7> s_hi = s_;
    int b21_hi = b21_;
    const auto slot = [&](int r) -> int& { return r == 21 ? b21_hi : s_hi[at(r)]; };
    const auto top_of = [&](int r) {
        const double base_c = m_.c(r, m_.lo(r));
        return least(m_.lo(r), m_.hi(r), [&](int x) { return m_.c(r, x) - base_c > spare; }) - 1;
    };
    for (std::size_t d = depth + 1; d < outer_.size(); ++d) slot(outer_[d]) = top_of(outer_[d]);
    const std::size_t later = outer_.size() - depth - 1;
    if (later <= 2) {
        const int r1 = outer_[depth + 1], r2 = later == 2 ? outer_[depth + 2] : -1;
        const double c1 = m_.c(r1, m_.lo(r1)), c2 = r2 < 0 ? 0 : m_.c(r2, m_.lo(r2));
        const int t1 = slot(r1), t2 = r2 < 0 ? 0 : slot(r2);
        int work = 256;
        const auto term = [&](int a0, int a1, int b0, int b1) {
            slot(r1) = a1;
            double pay = m_.c(r1, a0) - c1;
            if (r2 >= 0) {
                slot(r2) = b1;
                pay += m_.c(r2, b0) - c2;
            }
            --work;
            return pay + extra(s_hi, b21_hi, false, nullptr);
        };
        const auto refine = [&](const auto& self, int a0, int a1, int b0, int b1) -> double {
            const double t = term(a0, a1, b0, b1);
            if (t > spare || work <= 0 || (a0 == a1 && b0 == b1)) return t;
            if (a1 - a0 >= b1 - b0) {
                const int m = a0 + (a1 - a0) / 2;
                return std::min(self(self, a0, m, b0, b1), self(self, m + 1, a1, b0, b1));
            }
            const int m = b0 + (b1 - b0) / 2;
            return std::min(self(self, a0, a1, b0, m), self(self, a0, a1, m + 1, b1));
        };
        if (t1 < m_.lo(r1) || (r2 >= 0 && t2 < m_.lo(r2))) return kInf;
        return refine(refine, m_.lo(r1), t1, r2 < 0 ? 0 : m_.lo(r2), t2);
    }
    double best = 0;
    constexpr int kPoints = 24;
    for (std::size_t d = depth + 1; d < outer_.size(); ++d) {
        const int r = outer_[d];
        const int lo = m_.lo(r), top = slot(r);
        if (top <= lo) continue;
        const double base_c = m_.c(r, lo);
        const auto g = [&](int i) { return lo + static_cast<int>(static_cast<long>(top - lo) * i / kPoints); };
        const auto inner_at = [&](int v) {
            const int keep = slot(r);
            slot(r) = v;
            const double e = extra(s_hi, b21_hi, false, nullptr);
            slot(r) = keep;
            return e;
        };
        double least_term = m_.c(r, top) - base_c + inner_at(top);
        for (int i = 0; i < kPoints; ++i) {
            const int a = g(i), b = g(i + 1);
            if (a == b) continue;
            least_term = std::min(least_term, m_.c(r, a) - base_c + inner_at(b));
        }
        best = std::max(best, least_term);
    }
    return best;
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
    const double b = bless_quarter(ar_.bless(s, b21));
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
            return t6 >= g_.own[kStr] && (!speed || stats_speed(t5, t6) + athlete_speed(m_.athl) >= g_.speed);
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

// The bound of the (at most two) rows after the head over their whole
// ranges, as scanned() splits boxes but not only up to the tops the room
// leaves: a box's term bounds every completion in it, so the least term of
// boxes that cover the ranges bounds every completion of the head. What the
// later rows see of the head is its key (dominated_head) and a term's low
// totals are the later rows at their lowest, so heads of one key share the
// boxes: they are kept, and a head with more room only splits further those
// whose term it does not exceed. Splitting never lowers the least term (a
// part's low corner costs no less, its high corner leaves no more), and where
// the least box is a single point the value is the exact least, for any room.
double Search::head_scan(std::size_t depth, double spare) {
    const std::size_t later = outer_.size() - depth - 1;
    if (later == 0 || later > 2) return 0;
    const int r1 = outer_[depth + 1], r2 = later == 2 ? outer_[depth + 2] : -1;
    // Only a cache: past this many boxes or keys it starts again, rather than grow.
    constexpr std::size_t kMostKept = std::size_t{1} << 21, kMostKeys = std::size_t{1} << 17;
    if (head_boxes_ > kMostKept || head_scans_.size() > kMostKeys) {
        head_scans_.clear();
        head_boxes_ = 0;
    }
    auto [it, fresh] = head_scans_.try_emplace(head_key_);
    HeadScan& h = it->second;
    if (!fresh && (h.exact || h.value > spare)) return h.value;
    std::array<int, 7> s_hi = s_;
    int b21_hi = b21_;
    const auto slot = [&](int r) -> int& { return r == 21 ? b21_hi : s_hi[at(r)]; };
    const double c1 = m_.c(r1, m_.lo(r1)), c2 = r2 < 0 ? 0 : m_.c(r2, m_.lo(r2));
    const auto term = [&](HeadScan::Box& b) {
        slot(r1) = b.a1;
        double pay = m_.c(r1, b.a0) - c1;
        if (r2 >= 0) {
            slot(r2) = b.b1;
            pay += m_.c(r2, b.b0) - c2;
        }
        b.t = pay + extra(s_hi, b21_hi, false, nullptr);
    };
    // The boxes are a heap on their terms, the least on top (a single point
    // first among equal terms): the least is split until it exceeds the room,
    // is a point, or the work allowed is spent.
    constexpr std::size_t kMostBoxes = 4096;
    const auto point = [](const HeadScan::Box& b) { return b.a0 == b.a1 && b.b0 == b.b1; };
    const auto later_in_heap = [&](const HeadScan::Box& x, const HeadScan::Box& y) {
        return x.t > y.t || (x.t == y.t && !point(x) && point(y));
    };
    std::vector<HeadScan::Box>& heap = h.open;
    const std::size_t before = heap.size();
    const auto push = [&](const HeadScan::Box& b) {
        heap.push_back(b);
        std::push_heap(heap.begin(), heap.end(), later_in_heap);
    };
    if (fresh) {
        HeadScan::Box whole{m_.lo(r1), m_.hi(r1), r2 < 0 ? 0 : m_.lo(r2), r2 < 0 ? 0 : m_.hi(r2), 0};
        term(whole);
        push(whole);
    }
    for (int work = 4096; work > 0 && heap.size() < kMostBoxes;) {
        const HeadScan::Box b = heap.front();
        if (b.t > spare || point(b)) break;
        std::pop_heap(heap.begin(), heap.end(), later_in_heap);
        heap.pop_back();
        HeadScan::Box lo = b, hi = b;
        if (b.a1 - b.a0 >= b.b1 - b.b0) {
            lo.a1 = b.a0 + (b.a1 - b.a0) / 2;
            hi.a0 = lo.a1 + 1;
        } else {
            lo.b1 = b.b0 + (b.b1 - b.b0) / 2;
            hi.b0 = lo.b1 + 1;
        }
        term(lo);
        term(hi);
        work -= 2;
        push(lo);
        push(hi);
    }
    head_boxes_ += heap.size() - before;
    h.value = heap.front().t;
    h.exact = point(heap.front());
    return h.value;
}

// The bound of a Bless or an Intuition node that counts the head rows after
// it (one or two) with the stats after the head. A box of their bases [a0, a1]
// (and [b0, b1]) holds heads that pay at least what those rows cost at a0 (and
// b0) above their lowest; and the least any completion of a head costs with
// the weapon row relaxed (extra, not exact) never rises as a head base rises,
// since the bless bonus, every total, stat part and final value only rise
// with them. So each head in the box costs, beyond the rows so far and the
// later rows at their lowest, at least that pay plus head_scan of the head at
// a1 (and b1), which bounds that head's relaxed least. The least term over
// boxes that cover the rows' ranges bounds every build below the node; boxes
// are split, the larger side first, until each term exceeds `spare` or the
// work allowed is spent. Without it, each Bless and Intuition walks every
// Wisdom only to find each head cut by head_scan.
double Search::head_boxes(std::size_t depth, double spare) {
    const std::size_t last = head_size_ - 1;
    const int r1 = outer_[depth + 1], r2 = depth + 2 <= last ? outer_[depth + 2] : -1;
    const std::array<int, 7> keep_s = s_;
    const int keep21 = b21_;
    const Key keep_key = head_key_;
    const auto slot = [&](int r) -> int& { return r == 21 ? b21_ : s_[at(r)]; };
    const double c1 = m_.c(r1, m_.lo(r1)), c2 = r2 < 0 ? 0 : m_.c(r2, m_.lo(r2));
    // Two rows (a Bless node) need more boxes than one, and are far fewer.
    int work = r2 >= 0 ? 4096 : 512;
    const auto term = [&](int a0, int a1, int b0, int b1) {
        slot(r1) = a1;
        double pay = m_.c(r1, a0) - c1;
        if (r2 >= 0) {
            slot(r2) = b1;
            pay += m_.c(r2, b0) - c2;
        }
        --work;
        tick();
        if (pay > spare) return pay;
        head_key_ = head_key();
        return pay + head_scan(last, spare - pay);
    };
    const auto refine = [&](const auto& self, int a0, int a1, int b0, int b1) -> double {
        const double t = term(a0, a1, b0, b1);
        if (t > spare || work <= 0 || stopped_ || (a0 == a1 && b0 == b1)) return t;
        if (a1 - a0 >= b1 - b0) {
            const int m = a0 + (a1 - a0) / 2;
            return std::min(self(self, a0, m, b0, b1), self(self, m + 1, a1, b0, b1));
        }
        const int m = b0 + (b1 - b0) / 2;
        return std::min(self(self, a0, a1, b0, m), self(self, a0, a1, m + 1, b1));
    };
    const double out = refine(refine, m_.lo(r1), m_.hi(r1), r2 < 0 ? 0 : m_.lo(r2), r2 < 0 ? 0 : m_.hi(r2));
    s_ = keep_s;
    b21_ = keep21;
    head_key_ = keep_key;
    return out;
}

}  // namespace quorvel::plan::detail
