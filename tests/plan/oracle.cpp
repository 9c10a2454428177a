/*
 * Settles planning questions by trying every combination of bases within the bounds. each_build
 * enumerates them, show recalculates each one on its own copy of the source, and value_of and
 * meets read the resulting numbers. brute_force keeps a single winner, while sweep keeps one build
 * per shown value. The work is the product of all free ranges, with a full recalculation each
 * time, so bounds have to stay narrow.
 */
#include "oracle.h"

#include <algorithm>
#include <map>
#include <string>

#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::plan::oracle {
namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

double after_prefix(const std::string& caption) {
    const auto colon = caption.find(": ");
    return to_number(caption.substr(colon + 2)).value();
}

// Every build of the bounds in turn, the last row counting fastest.
template <class F>
void each_build(const Bounds& b, F&& f) {
    // Works like an odometer: rows at hi fall back to lo and carry to the row before. With ranges
    // 1..2 and 5..6 it visits (1,5), (1,6), (2,5), (2,6). Held rows have lo equal to hi, so the
    // carry passes through them. The carry tests for equality, so no lo may exceed its hi.
    Bases cur = b.lo;
    for (;;) {
        f(cur);
        int i = kRows - 1;
        while (i >= 0 && cur[at(i)] == b.hi[at(i)]) {
            cur[at(i)] = b.lo[at(i)];
            --i;
        }
        if (i < 0) return;
        ++cur[at(i)];
    }
}

// Strict, so a build never displaces an identical one; equal experience is settled by row order.
bool cheaper(double xp, const Bases& b, double than_xp, const Bases& than) {
    return xp < than_xp || (xp == than_xp && earlier(b, than));
}

}  // namespace

Bounds held_except(const Sheet& source, const std::vector<Free>& free) {
    Bounds b;
    for (int i = 0; i < kRows; ++i)
        b.lo[at(i)] = static_cast<int>(int_part(to_number(source.rows[at(i)].base).value_or(source.start[at(i)])));
    b.hi = b.lo;
    for (const Free& f : free) {
        b.lo[at(f.row)] = f.lo;
        b.hi[at(f.row)] = f.hi;
    }
    return b;
}

Shown show(const Sheet& source, const Bases& bases) {
    Sheet s = source;
    for (int i = 0; i < kRows; ++i) s.rows[at(i)].base = std::to_string(bases[at(i)]);
    calculate_Click(s);
    Shown out;
    out.xp = s.xp;
    for (int i = 0; i < kBonusRows; ++i) out.final[at(i)] = to_number(s.rows[at(i)].mods).value();
    out.weapon = after_prefix(s.wv);
    out.armor = after_prefix(s.arm);
    out.speed = after_prefix(s.spd);
    return out;
}

double value_of(const Shown& s, const Goal& g) {
    switch (g.measure) {
        case Measure::row: return s.final[at(g.row)];
        case Measure::weapon: return s.weapon;
        case Measure::armor: return s.armor;
        case Measure::speed: return s.speed;
    }
    return 0;
}

// An empty list of targets is met by every build.
bool meets(const Shown& s, const std::vector<Target>& reach) {
    return std::all_of(reach.begin(), reach.end(), [&](const Target& t) { return value_of(s, t.goal) >= t.value; });
}

std::string describe(const Bases& bases, const Bounds& bounds) {
    std::string out;
    for (int i = 0; i < kRows; ++i)
        if (bounds.lo[at(i)] != bounds.hi[at(i)]) out += std::to_string(i) + ":" + std::to_string(bases[at(i)]) + " ";
    return out;
}

bool earlier(const Bases& a, const Bases& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

std::vector<Step> sweep(const Sheet& source, const Bounds& bounds, const Goal& goal) {
    std::map<double, Step> best;  // by value: the cheapest build that shows exactly it
    each_build(bounds, [&](const Bases& b) {
        const Shown s = show(source, b);
        const double v = value_of(s, goal);
        const auto [it, fresh] = best.try_emplace(v, Step{v, b, s.xp});
        if (!fresh && cheaper(s.xp, b, it->second.xp, it->second.bases)) it->second = {v, b, s.xp};
    });
    // From the top down, a value is met by every build that shows it or more.
    std::vector<Step> out;
    for (auto it = best.rbegin(); it != best.rend(); ++it) {
        Step st = it->second;
        // A dearer step takes over the build of the step above but keeps its own value: if 10
        // costs 50 and 12 costs 40, the step for 10 gets the build that shows 12.
        if (!out.empty() && cheaper(out.back().xp, out.back().bases, st.xp, st.bases)) {
            st.bases = out.back().bases;
            st.xp = out.back().xp;
        }
        out.push_back(st);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

Oracle brute_force(const Sheet& source, const Bounds& bounds, const std::vector<Target>& reach,
                   std::optional<Goal> maximize, double budget) {
    Oracle o;
    o.most.assign(reach.size(), -1e300);
    each_build(bounds, [&](const Bases& b) {
        const Shown s = show(source, b);
        // Raised before the target check, so builds that fail count too; each maximum is separate
        // and may come from a different build.
        for (std::size_t k = 0; k < reach.size(); ++k) o.most[k] = std::max(o.most[k], value_of(s, reach[k].goal));
        if (!meets(s, reach)) return;
        if (maximize) {
            if (budget >= 0 && s.xp > budget) return;
            const double v = value_of(s, *maximize);
            const bool better = !o.found || v > o.value || (v == o.value && cheaper(s.xp, b, o.xp, o.bases));
            // The whole struct is replaced, so the maxima gathered so far must be passed along or
            // they would be lost.
            if (better) o = {true, b, s.xp, v, o.most};
        } else if (!o.found || cheaper(s.xp, b, o.xp, o.bases)) {
            o = {true, b, s.xp, 0, o.most};
        }
    });
    return o;
}

}  // namespace quorvel::plan::oracle
