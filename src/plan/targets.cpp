// The rows that follow a choice of the enumerated ones: each target row at
// the least base that reaches it, the Speed Skill for the speed, the seven
// spells for a Mage's armor, and the weapon rows with Body Control and Armor
// Skill for the weapon and armor values; memoised on what they read.

#include "plan/tree.h"

namespace quorvel::plan::detail {

// A lower bound of the spells' least cost, far cheaper than the table: the
// least cost of the sum over the convex hulls of each spell's (points, cost)
// choices. A spell's real choices lie on or above its hull, so any choice of
// bases giving e points costs at least the least of the hulls' sum at e, which
// is their segments taken in order of slope (the cheapest point first) up to
// e. Options stop at the first base that gives `cap` points alone (cap at
// least every e asked), as the table's do: a dearer base of a spell that alone
// reaches e is never chosen. Kept per key of the table; rounding is covered by
// a margin below.
double Search::spells_bound(const Key& key, int first, const std::array<int, 7>& lo, const std::array<int, 7>& hi,
                            const std::array<double, 7>& p, int cap, int e_need) const {
    if (hull_bytes_ > kHullBytes) {  // only a cache
        spell_hulls_.clear();
        hull_bytes_ = 0;
    }
    SpellHull& h = spell_hulls_[key];
    if (h.points.empty() || h.cap < cap) {
        h = SpellHull{};
        h.cap = cap;
        struct Seg {
            double dx, dc;
        };
        std::vector<Seg> segs;
        for (int j = first; j < 7; ++j) {
            const int row = 21 + j;
            const double base_f = int_part(ar_.final_of(row, lo[at(j)], p[at(j)]));
            const double base_c = m_.c(row, lo[at(j)]);
            std::vector<std::array<double, 2>> hull{{0, 0}};
            for (int b = lo[at(j)] + 1; b <= hi[at(j)]; ++b) {
                const std::array<double, 2> o{int_part(ar_.final_of(row, b, p[at(j)])) - base_f, m_.c(row, b) - base_c};
                if (o[0] <= hull.back()[0]) continue;  // no more points, more cost
                while (hull.size() >= 2) {
                    const auto& a = hull[hull.size() - 2];
                    const auto& m = hull.back();
                    // Drop m where it lies on or above the line from a to o.
                    if ((m[1] - a[1]) * (o[0] - a[0]) >= (o[1] - a[1]) * (m[0] - a[0]))
                        hull.pop_back();
                    else
                        break;
                }
                hull.push_back(o);
                if (o[0] >= cap) break;
            }
            for (std::size_t i = 1; i < hull.size(); ++i)
                segs.push_back({hull[i][0] - hull[i - 1][0], hull[i][1] - hull[i - 1][1]});
        }
        std::sort(segs.begin(), segs.end(), [](const Seg& x, const Seg& y) { return x.dc * y.dx < y.dc * x.dx; });
        h.points.push_back({0, 0});
        for (const Seg& g : segs) h.points.push_back({h.points.back()[0] + g.dx, h.points.back()[1] + g.dc});
        hull_bytes_ += sizeof(Key) + 64 + h.points.size() * sizeof(h.points[0]);
    }
    const auto& pts = h.points;
    if (pts.back()[0] < e_need) return kInf;
    const auto it = std::lower_bound(pts.begin(), pts.end(), static_cast<double>(e_need),
                                     [](const std::array<double, 2>& q, double e) { return q[0] < e; });
    double v = (*it)[1];
    if (it != pts.begin() && (*it)[0] > e_need) {
        const auto& a = *(it - 1);
        v = a[1] + ((*it)[1] - a[1]) * (e_need - a[0]) / ((*it)[0] - a[0]);
    }
    return std::max(0.0, v - 1e-9 * v - 1);
}

double Search::spells(const Totals& t, int b21, std::array<int, kRows>& floor, Bases& out, bool exact) const {
    // Least sum of the seven spells' final values that gives the armor.
    const double need_sum = spell_need_;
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
    const int cap = std::max(e_need, static_cast<int>(std::max(0.0, need_sum - free_sum)));
    if (!exact) return spells_bound(key, first, lo, hi, p, cap, e_need);
    if (table_bytes_ > kTableBytes) {  // only a cache
        spell_tables_.clear();
        table_bytes_ = 0;
    }
    SpellTable& tab = spell_tables_[key];
    if (tab.width == 0 || static_cast<std::size_t>(e_need) >= tab.width) {
        // A table is dear and a search out of time makes one for every step
        // of its first build and its polish: past the end of that, none is
        // made but the first build's own.
        if (!first_build_ && std::chrono::steady_clock::now() >= hard_end_) {
            gave_up_ = true;
            return kInf;
        }
        // Options of each spell: (extra final value, extra cost), bases ascending.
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
        table_bytes_ += sizeof(Key) + 64 + tab.d.size() * sizeof(double);
        for (const auto& o : tab.opts) table_bytes_ += o.size() * sizeof(SpellTable::Opt);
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
    // Body Control's final values from f19 on, and the armor's picks: they
    // read Body Control's stat part and the two floors alone, so they are
    // kept for those (the weapon asks for them for every row and tens step,
    // and boxes of many other totals share them).
    if (body_controls_.size() > 4096) body_controls_.clear();  // only a cache
    Key key{};
    key.n = 3;
    key.v = {static_cast<std::int64_t>(p19), f19, f13};
    BodyControl& kept = body_controls_[key];
    const auto f19_at = [&](int b) {
        if (kept.finals.empty()) {
            for (int v = f19; v <= m_.hi(kBodyControl); ++v) kept.finals.push_back(ar_.final_of(kBodyControl, v, p19));
        }
        return kept.finals[at(b - f19)];
    };

    // Body Control from `from` on, with the Armor Skill base the armor then
    // needs: the cheapest, then the least Armor Skill, then the least Body
    // Control; worked out from the top for every base at once.
    using Pick = ArmorPick;
    const auto armor_pick = [&](int from) {
        const int start = std::max(from, f19);
        if (start > m_.hi(kBodyControl)) return Pick{};
        if (!armor) return Pick{m_.c(kBodyControl, start) + m_.c(13, f13), f13, start};
        std::vector<Pick>& from_here = kept.picks;  // from_here[b - f19]: the pick from b on
        if (from_here.empty()) {
            from_here.resize(static_cast<std::size_t>(m_.hi(kBodyControl) - f19 + 1));
            Pick best;
            // The armor rises with both bases: the Armor Skill it needs only
            // rises as Body Control comes down.
            int b13 = f13;
            for (int b19 = m_.hi(kBodyControl); b19 >= f19; --b19) {
                const double bc = f19_at(b19);
                while (b13 <= m_.hi(13) && Arith::armor_of(b13, bc) < g_.armor) ++b13;
                if (b13 <= m_.hi(13)) {
                    const double c = m_.c(kBodyControl, b19) + m_.c(13, b13);
                    if (c < best.cost || (c == best.cost && b13 <= best.b13)) best = {c, b13, b19};
                }
                from_here[at(b19 - f19)] = best;
            }
        }
        return from_here[at(start - f19)];
    };

    double floors_cost = 0;
    for (int j = kFirstWeapon; j <= kLastWeapon; ++j) floors_cost += m_.c(j, floor[at(j)]);
    if (g_.weapon == kNone) {
        const Pick p = armor_pick(f19);
        if (p.cost == kInf) return kInf;
        out[13] = p.b13;
        out[kBodyControl] = p.b19;
        for (int j = kFirstWeapon; j <= kLastWeapon; ++j) out[at(j)] = floor[at(j)];
        return floors_cost + p.cost;
    }

    double best = kInf;
    std::array<int, 12> best_group{};  // bases of 7..11, then 13 at [0], 19 at [1]
    const auto group_less = [](const std::array<int, 12>& a, const std::array<int, 12>& b) {
        for (int j = kFirstWeapon; j <= kLastWeapon; ++j)
            if (a[at(j)] != b[at(j)]) return a[at(j)] < b[at(j)];
        if (a[0] != b[0]) return a[0] < b[0];
        return a[1] < b[1];
    };
    for (int w = kFirstWeapon; w <= kLastWeapon; ++w) {
        const double pw = Arith::part(t, w);
        // The least base with which the weapon row beats the others (a lower
        // row index wins a tie).
        int bmin = floor[at(w)];
        for (int j = kFirstWeapon; j <= kLastWeapon && bmin <= m_.hi(w); ++j) {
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
        for (int x = 10 * (bmin / 10 + 1); x <= kTensCap && x <= m_.hi(w); x += 10) candidates.push_back(x);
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
            for (int j = kFirstWeapon; j <= kLastWeapon; ++j) group[at(j)] = floor[at(j)];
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
    for (int j = kFirstWeapon; j <= kLastWeapon; ++j) out[at(j)] = best_group[at(j)];
    out[13] = best_group[0];
    out[kBodyControl] = best_group[1];
    return best;
}

Inner Search::inner(const Totals& t, int b21) const {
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
        floor[at(i)] = own_floor(i, p);
        if (floor[at(i)] > m_.hi(i)) return r;
    }
    if (b21_outer_ && g_.own[21] != kNone && ar_.final_of(21, b21, Arith::part(t, 21)) < g_.own[21]) return r;
    if (g_.speed != kNone && m_.speed_skill) {
        floor[kSpeedSkill] = speed_floor(floor[kSpeedSkill], sbase, Arith::part(t, kSpeedSkill));
        if (floor[kSpeedSkill] > m_.hi(kSpeedSkill)) return r;
    }
    for (int i = 0; i < kRows; ++i) out[at(i)] = floor[at(i)];
    if (g_.armor != kNone && m_.mage_armor && spells(t, b21_outer_ ? b21 : -1, floor, out, true) == kInf) return r;
    if (weapon_group(t, floor, nullptr, out) == kInf) return r;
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
    if (!exact) {
        // Only the weapon rows' bound reads the low totals.
        if (g_.weapon == kNone) return relaxed(t, b21, t);
        return relaxed(t, b21, ar_totals_low_.totals(s_, b21_));
    }
    std::array<std::int64_t, 32> key{};
    std::size_t n = 0;
    const auto put = [&](double v) { key[n++] = static_cast<std::int64_t>(v); };
    // Rows that read the same three stats have the same stat part.
    for (const Triple& tr : part_triples_) put(stat_part(t.t[at(tr.a)], t.t[at(tr.b)], t.t[at(tr.c)]));
    for (int k = kWis; k <= kStr; ++k)
        if (g_.own[at(k)] != kNone) put(t.t[at(k)] >= g_.own[at(k)] ? 1 : 0);
    if (g_.speed != kNone) put(ar_.speed_base(t));
    if (b21_outer_ && involved(21)) put(bless_seen(ar_.final_of(21, b21, Arith::part(t, 21)), Arith::part(t, 21)));
    const std::uint64_t h = FlatMemo<Inner>::hash(key.data(), n);
    Inner in;
    if (!memo_exact_.find(key.data(), h, in)) {
        in = inner(t, b21);
        if (gave_up_) {
            // Not known, so not kept: taken as no build, which only ever
            // keeps a worse one out.
            gave_up_ = false;
            if (!stopped_) {
                stopped_ = true;
                stop_bound_ = open_.empty() ? std::min(root_, incumbent_) : open_bound();
            }
            if (out) *out = Inner{};
            return kInf;
        }
        memo_exact_.add(key.data(), h, in);
    }
    if (out) *out = in;
    return in.ok ? in.cost : kInf;
}

void Search::plan_groups() {
    const auto add = [&](Group::Kind kind, int row, std::initializer_list<int> rows) {
        Group g;
        g.kind = kind;
        g.row = row;
        for (int i : rows) {
            if (i < 7 || !involved(i)) continue;
            // The armor reads Armor Skill's base alone, not its stat part.
            if (i == 13 && kind == Group::Kind::weapon && g_.own[13] == kNone) continue;
            add_triple(g.reads, triple(i));
            // The weapon rows' bound weighs them against each other at the low totals.
            if (kind == Group::Kind::weapon && g_.weapon != kNone && i >= kFirstWeapon && i <= kLastWeapon)
                add_triple(g.low_reads, triple(i));
        }
        std::size_t width = g.reads.size() + g.low_reads.size();
        if (kind == Group::Kind::spells && b21_outer_) ++width;  // what it sees of Bless
        if (kind == Group::Kind::speed) ++width;                 // the speed base
        g.memo.reset(width, std::size_t{8} << 20);
        groups_.push_back(std::move(g));
    };
    std::array<bool, kRows> grouped{};
    const bool weapon = g_.weapon != kNone || (g_.armor != kNone && !m_.mage_armor);
    if (weapon || involved(7) || involved(8) || involved(9) || involved(10) || involved(11) || involved(13) ||
        involved(kBodyControl)) {
        add(Group::Kind::weapon, -1, {7, 8, 9, 10, 11, 13, kBodyControl});
        for (int i : {7, 8, 9, 10, 11, 13, kBodyControl}) grouped[at(i)] = true;
    }
    if (g_.armor != kNone && m_.mage_armor) {
        add(Group::Kind::spells, -1, {21, 22, 23, 24, 25, 26, 27});
        for (int i = 21; i <= 27; ++i) grouped[at(i)] = true;
    }
    if (g_.speed != kNone && m_.speed_skill) {
        add(Group::Kind::speed, -1, {kSpeedSkill});
        grouped[kSpeedSkill] = true;
    }
    for (int i = 0; i < kBonusRows; ++i) {
        if (grouped[at(i)] || is_outer(i) || (i >= kWis && i <= kStr) || g_.own[at(i)] == kNone) continue;
        add(Group::Kind::row, i, {i});
    }
}

// What a group's rows cost above their lowest, as inner() chooses them (a
// bound where inner() gives one: the weapon rows against the low totals, the
// spells' hulls).
double Search::group_cost(const Group& g, const Totals& t, int b21, const Totals& low) const {
    std::array<int, kRows> floor{};
    for (int i = 0; i < kRows; ++i) floor[at(i)] = m_.lo(i);
    const auto floor_of = [&](int i) { return own_floor(i, i >= 7 ? Arith::part(t, i) : 0); };
    const auto above = [&](std::initializer_list<int> rows, const Bases& b) {
        double c = 0;
        for (int i : rows)
            if (!is_outer(i)) c += m_.c(i, b[at(i)]) - m_.c(i, m_.lo(i));
        return c;
    };
    Bases out{};
    switch (g.kind) {
        case Group::Kind::row: {
            const int f = floor_of(g.row);
            return f > m_.hi(g.row) ? kInf : m_.c(g.row, f) - m_.c(g.row, m_.lo(g.row));
        }
        case Group::Kind::speed: {
            const int f = speed_floor(floor_of(kSpeedSkill), ar_.speed_base(t), Arith::part(t, kSpeedSkill));
            return f > m_.hi(kSpeedSkill) ? kInf : m_.c(kSpeedSkill, f) - m_.c(kSpeedSkill, m_.lo(kSpeedSkill));
        }
        case Group::Kind::spells: {
            for (int i = 21; i <= 27; ++i) {
                if (is_outer(i)) continue;
                floor[at(i)] = floor_of(i);
                if (floor[at(i)] > m_.hi(i)) return kInf;
                out[at(i)] = floor[at(i)];
            }
            const double rest = spells(t, b21_outer_ ? b21 : -1, floor, out, false);
            return rest == kInf ? kInf : above({21, 22, 23, 24, 25, 26, 27}, out) + rest;
        }
        case Group::Kind::weapon: {
            for (int i : {7, 8, 9, 10, 11, 13, kBodyControl}) {
                floor[at(i)] = floor_of(i);
                if (floor[at(i)] > m_.hi(i)) return kInf;
            }
            if (weapon_group(t, floor, &low, out) == kInf) return kInf;
            return above({7, 8, 9, 10, 11, 13, kBodyControl}, out);
        }
    }
    return kInf;
}

// inner()'s bound, the groups' costs each kept on what it reads.
double Search::relaxed(const Totals& t, int b21, const Totals& low) {
    for (int k = kWis; k <= kStr; ++k)
        if (t.t[at(k)] < g_.own[at(k)]) return kInf;
    if (g_.speed != kNone && !m_.speed_skill && ar_.speed_base(t) < g_.speed) return kInf;
    const double p21 = Arith::part(t, 21);
    const double final21 = b21_outer_ ? ar_.final_of(21, b21, p21) : 0;
    if (b21_outer_ && g_.own[21] != kNone && final21 < g_.own[21]) return kInf;
    double cost = inner_lo_;
    for (Group& g : groups_) {
        std::array<std::int64_t, 16> key{};
        std::size_t n = 0;
        for (const Triple& tr : g.reads)
            key[n++] = static_cast<std::int64_t>(stat_part(t.t[at(tr.a)], t.t[at(tr.b)], t.t[at(tr.c)]));
        if (g.kind == Group::Kind::spells && b21_outer_) key[n++] = static_cast<std::int64_t>(bless_seen(final21, p21));
        if (g.kind == Group::Kind::speed) key[n++] = static_cast<std::int64_t>(ar_.speed_base(t));
        for (const Triple& tr : g.low_reads)
            key[n++] = static_cast<std::int64_t>(stat_part(low.t[at(tr.a)], low.t[at(tr.b)], low.t[at(tr.c)]));
        const std::uint64_t h = FlatMemo<double>::hash(key.data(), n);
        double c;
        if (!g.memo.find(key.data(), h, c)) {
            c = group_cost(g, t, b21, low);
            g.memo.add(key.data(), h, c);
        }
        g.last = c;
        if (c == kInf) return kInf;
        cost += c;
    }
    return cost;
}

}  // namespace quorvel::plan::detail
