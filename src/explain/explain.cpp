/*
 * Rebuilds the derived figures of a sheet term by term with the shared value rules, and marks for
 * each whether it agrees with what the sheet holds. The gear bonuses come first, then the bless,
 * the stats, and the pools and skills that need them, and last the weapon, speed and armor. The
 * sheet is only read, so the figures agree only if get_mods has run since its last change. A final
 * step gathers gear, levels and experience that bring nothing, and two lookups turn names into
 * items and back.
 */
#include "explain/explain.h"

#include <algorithm>

#include "derived/value_rules.h"
#include "experience/experience.h"
#include "sheet/convert.h"

namespace quorvel::explain {
namespace {

// Every figure is recomputed with the engine's own operations in the engine's
// own order, captions read back where the engine reads them back, so that the
// comparison with the captions is exact rather than nearly so.
double number(const std::string& text) { return to_number(text).value_or(0.0); }
// What is left of a figure once it has been written as a caption and read back; any rounding by
// to_text thus reaches the later steps.
double through_caption(double v) { return number(to_text(v)); }

const Row& row_of(const Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)]; }
// Through number() an unreadable text counts as 0 here, while get_mods would have repaired it
// first.
double base_of(const Sheet& s, int i) { return number(row_of(s, i).base); }
double gear_of(const Sheet& s, int i) { return number(row_of(s, i).gear); }
double final_of(const Sheet& s, int i) { return number(row_of(s, i).mods); }

// With factor 0.5 and base 21 the cap is 10, so a gear of 14 gives a bonus of 10 and 4 wasted. The
// bonus starts from the gear held to 16 bits, the waste from the gear as typed.
GearTerms gear_terms(double gear, double factor, double base) {
    GearTerms t;
    t.gear = gear;
    t.factor = factor;
    t.cap = gear_cap(factor, base);
    t.bonus = gear_bonus(clamp_int16(gear), factor, base).bonus;
    t.wasted = gear > t.cap ? gear - t.cap : 0;
    return t;
}

// Takes the value before the gear bonus, which the limit does not touch. Base 6 has limit 21, so a
// value of 25 loses 4; base 10 has limit 30.
LimitTerms limit_terms(double base, double before) {
    LimitTerms l;
    l.below_8 = base < kFlatLimitBelow;
    l.value = skill_limit(base);
    l.before = before;
    l.lost = before > l.value ? before - l.value : 0;
    return l;
}

// Step 6 of get_mods for one stat, from the gear's share and the bless quarter.
double stat_bonus(const ClassRules& rules, double gear_share, double quarter, double base) {
    // The qualified name is needed: this helper hides the shared rule of the same name.
    return quorvel::stat_bonus(rules.bless_capped_apart, gear_share, quarter, base, rules.gear_cap_factor).bonus;
}

// Needs the bonuses from gear alone. They cannot be taken from s.bonus, where the stat rows
// already include the bless once get_mods is done.
BlessTerms bless_terms(const Sheet& s, const std::array<double, 7>& subtotal,
                       const std::array<std::int16_t, kRows>& gear_bonus) {
    BlessTerms b;
    b.value = s.bless;
    if (s.maxbless == 1) {
        b.source = BlessSource::maxing;
        b.agrees = s.bless == kMaxedBless;
        return b;
    }
    if (!s.rules().bless_from_row) {
        b.source = BlessSource::none;
        b.agrees = s.bless == 0;
        return b;
    }
    b.source = BlessSource::own;
    b.base = base_of(s, kBlessRow);
    // These two sums are the terms of the stat part, in which Intuition counts twice: 40 and 35
    // give Int((40 + 35 + 35) / 5) = 22.
    b.wisdom = subtotal[kWisdom] + gear_bonus[kWisdom];
    b.intuition = subtotal[kIntuition] + gear_bonus[kIntuition];
    b.part = bless_stat_part(subtotal[kWisdom], subtotal[kIntuition], gear_bonus[kWisdom], gear_bonus[kIntuition]);
    b.limit = limit_terms(b.base, b.base + b.part);
    b.bonus = gear_bonus[kBlessRow];
    b.own = skill_value(b.base, b.part, b.bonus);
    // The own value is worked out without caption rounding between its steps; only the result goes
    // through shown_value, as when the engine stores it.
    b.agrees = s.bless == shown_value(b.own);
    return b;
}

void explain_weapon(const Sheet& s, Explanation& e) {
    WeaponTerms& w = e.weapon;
    for (int j = kFirstWeapon; j <= kLastWeapon; ++j) w.finals[static_cast<std::size_t>(j - 7)] = final_of(s, j);
    // On a tie the earlier row stays: finals of 50, 62 and 62 in rows 7 to 9, with less below
    // them, pick row 8.
    w.row = weapon_row([&](int j) { return final_of(s, j); });
    w.body_control = final_of(s, kBodyControl);
    w.body_control_counts = s.rules().body_control_counts;
    if (w.row == kHandToHand && w.body_control_counts) {
        w.hand_formula = true;
        w.hand_tens = hand_tens(base_of(s, kHandToHand));
    }
    // Hand to Hand with base 57 and Body Control 100, where that counts: 75 - (50 + 25) = 0. The
    // value is then 50 + 0 + 25 = 75, as the constant takes back the tens and the quarter added
    // beside it.
    w.constant = weapon_constant(w.row, base_of(s, kHandToHand), w.body_control, w.body_control_counts);
    w.base = base_of(s, w.row);
    w.tens = base_tens(w.base);
    if (w.body_control_counts) w.quarter = body_control_quarter(w.body_control);
    w.value = weapon_value(w.row, w.base, base_of(s, kHandToHand), w.body_control, w.body_control_counts);
    w.shown = s.wv;
    w.agrees = s.wv == "Weapon: " + to_text(w.value);
}

void explain_speed(const Sheet& s, Explanation& e) {
    SpeedTerms& v = e.speed;
    v.agility = final_of(s, kAgility);
    v.strength = final_of(s, kStrength);
    v.stats = stats_speed(v.agility, v.strength);
    v.athl = s.athl;
    v.athlete = athlete_speed(s.athl);
    v.speed_skill_counts = s.rules().speed_skill_counts;
    if (v.speed_skill_counts) {
        v.speed_skill = final_of(s, kSpeedSkill);
        v.speed_part = speed_skill_part(v.speed_skill);
    }
    // Agility 50 and Strength 40 give 28, two athlete points 6 and a counted Speed Skill of 31
    // gives 15, in all 49. Where the skill does not count, speed_value ignores the argument.
    v.value = speed_value(speed_base(v.agility, v.strength, v.athl), v.speed_skill, v.speed_skill_counts);
    v.shown = s.spd;
    v.agrees = s.spd == "Speed: " + to_text(v.value);
}

void explain_armor(const Sheet& s, Explanation& e) {
    ArmorTerms& a = e.armor;
    a.from_spells = s.rules().armor_from_spells;
    if (a.from_spells) {
        for (int i = kFirstSpell; i <= kLastSpell; ++i) {
            // Each spell is cut to a whole number before the sum, so 20.6 and 20.6 add 40, not 41.
            a.spells[static_cast<std::size_t>(i - kFirstSpell)] = int_part(final_of(s, i));
            a.spell_sum += int_part(final_of(s, i));
        }
        // A sum of 200 gives Int(437.6) = 437 and an armor of 21.85; the division is not cut.
        a.product = spell_armor_product(a.spell_sum);
        a.value = spell_armor(a.spell_sum);
    } else {
        a.armor_base = base_of(s, kArmorSkill);
        a.tens = base_tens(a.armor_base);
        a.body_control = final_of(s, kBodyControl);
        // The quarter also takes what the tens leave of the base: base 57 and Body Control 45 give
        // (45 + 57 - 50) / 4 = 13, and the armor is 13 + 14 + 50 = 77.
        a.quarter = armor_quarter(a.body_control, a.armor_base, a.tens);
        a.value = skill_armor(a.armor_base, a.body_control);
    }
    a.shown = s.arm;
    a.agrees = s.arm == "Armor: " + to_text(a.value);
}

// Must run after the rows and the weapon are filled in, as it reads the limits, the waste and the
// chosen weapon row.
void find_waste(const Sheet& s, Explanation& e) {
    for (int i = 0; i < kRows; ++i) {
        const RowTerms& r = e.rows[static_cast<std::size_t>(i)];
        if (r.hidden) {
            const double gear = gear_of(s, i);
            // A hidden row is reported as a whole, for levels above its start or for gear, and is
            // left out of the other two lists. The last field tells whether it still wields the
            // weapon, since weapon_row does not look at hiding.
            if (r.base > s.start[static_cast<std::size_t>(i)] || gear != 0) {
                e.waste.hidden.push_back({i, r.base, static_cast<double>(s.start[static_cast<std::size_t>(i)]),
                                          spent_on_row(s, i), gear, e.weapon.row == i});
            }
            continue;
        }
        if (i < kBonusRows && r.gear.wasted > 0) e.waste.gear.push_back({i, r.gear});
        if (r.limit && r.limit->lost > 0) e.waste.limits.push_back({i, r.base, *r.limit});
    }
}

}  // namespace

Explanation explain(const Sheet& s) {
    Explanation e;
    e.id = s.id();
    e.level = s.level;
    e.xp = s.xp;
    e.hc = s.hc;
    e.maxbless = s.maxbless;
    const ClassRules& rules = s.rules();
    const double f = rules.gear_cap_factor;

    std::array<std::int16_t, kRows> gear_bonus{};
    for (int i = 0; i < kRows; ++i) {
        RowTerms& r = e.rows[static_cast<std::size_t>(i)];
        r.row = i;
        r.hidden = is_hidden_row(s.id(), i);
        r.base = base_of(s, i);
        if (i == kProfession) {
            r.kind = RowKind::profession;
            r.gear.gear = gear_of(s, i);
            continue;
        }
        r.kind = i <= 2 ? RowKind::pool : i <= kStrength ? RowKind::stat : RowKind::skill;
        r.gear = gear_terms(gear_of(s, i), f, r.base);
        // The cast loses nothing, because gear_bonus already holds its result to 16 bits.
        gear_bonus[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(r.gear.bonus);
        r.shown = row_of(s, i).mods;
    }

    // This gear enters the subtotals directly, so no cap applies to it.
    const double each_stat = gear_of(s, kProfession);
    std::array<double, 7> subtotal{};
    for (int k = kWisdom; k <= kStrength; ++k)
        subtotal[static_cast<std::size_t>(k)] = stat_subtotal(base_of(s, k), each_stat);
    e.bless = bless_terms(s, subtotal, gear_bonus);

    // Taken from the sheet's bless value, not the rebuilt one, so a disagreement there does not
    // spread to the stats.
    const double quarter = bless_quarter(s.bless);
    std::array<double, 7> total{};
    for (int k = kWisdom; k <= kStrength; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        RowTerms& r = e.rows[kk];
        r.each_stat = each_stat;
        BlessShare b;
        b.quarter = quarter;
        b.capped_apart = rules.bless_capped_apart;
        // Capped apart, this is the limit of the bless alone; otherwise it is the one cap that
        // gear and bless share.
        b.cap = rules.bless_capped_apart ? bless_half_cap(r.base) : r.gear.cap;
        r.bonus = stat_bonus(rules, r.gear.bonus, quarter, r.base);
        // Under a shared cap of 20, gear 12 and a quarter of 15 give a bonus of 20: the bless adds
        // 8 and 7 of it is cut.
        b.share = r.bonus - r.gear.bonus;
        b.cut = quarter > b.share ? quarter - b.share : 0;
        r.bless = b;
        // Gear under one cap with the bless: what of it the stat would miss
        // without it. A Seyan'Du's Wisdom and Intuition gear counts in the own
        // Bless value as well, so only the part above the cap is lost there.
        const bool feeds_bless = e.bless.source == BlessSource::own && (k == kWisdom || k == kIntuition);
        if (!rules.bless_capped_apart && !feeds_bless && r.gear.gear > 0) {
            const double without = stat_bonus(rules, gear_terms(0, f, r.base).bonus, quarter, r.base);
            // In the same case the stat would have 15 without the gear, which therefore adds only
            // 5 of its 12 and wastes 7. Gear that merely exceeds the cap gives the same figure as
            // before and is not marked as crowded out.
            const double wasted = r.gear.gear - (r.bonus - without);
            if (wasted > r.gear.wasted) {
                r.gear.wasted = wasted;
                r.gear.crowded_out = true;
            }
        }
        total[kk] = stat_total(subtotal[kk], r.bonus);
        r.value = total[kk];
        r.agrees = r.bonus == s.bonus[kk] && r.shown == to_text(r.value);
    }

    // A second pass, because a skill may read any of the four stat totals.
    for (int i = 0; i < kBonusRows; ++i) {
        RowTerms& r = e.rows[static_cast<std::size_t>(i)];
        if (r.kind == RowKind::stat) continue;
        r.bonus = r.gear.bonus;
        if (r.kind == RowKind::pool) {
            r.value = pool_value(r.base, r.bonus);
        } else {
            StatPartTerms p;
            const SkillStats& t = skill_stats(i);
            p.stats = {t.a, t.b, t.c};
            for (std::size_t n = 0; n < 3; ++n) p.totals[n] = total[static_cast<std::size_t>(p.stats[n])];
            p.part = stat_part(p.totals[0], p.totals[1], p.totals[2]);
            r.stat_part = p;
            r.limit = limit_terms(r.base, through_caption(r.base + p.part));
            // Base 20 with totals 45, 50 and 52 has a part of 29; 49 is under the limit of 60, and
            // a bonus of 10 makes 59.
            r.value = skill_value(r.base, p.part, r.bonus, through_caption);
        }
        r.agrees = r.bonus == s.bonus[static_cast<std::size_t>(i)] && r.shown == to_text(r.value);
    }

    // These three read the final values from the captions, so a row that disagrees does not make
    // them disagree too.
    explain_weapon(s, e);
    explain_speed(s, e);
    explain_armor(s, e);
    e.athlete.athl = s.athl;
    e.athlete.shown = s.ath;
    e.athlete.agrees = s.ath == "Athlete: " + to_text(s.athl);
    find_waste(s, e);
    return e;
}

// Hidden rows are named as well, since their figures still enter the others.
std::vector<std::string> Explanation::disagreements() const {
    std::vector<std::string> names;
    if (!bless.agrees) names.emplace_back("the bless value");
    for (const RowTerms& r : rows) {
        if (!r.agrees) names.emplace_back(row_caption(r.row));
    }
    if (!weapon.agrees) names.emplace_back("Weapon");
    if (!armor.agrees) names.emplace_back("Armor");
    if (!speed.agrees) names.emplace_back("Speed");
    if (!athlete.agrees) names.emplace_back("Athlete");
    return names;
}

bool Explanation::agrees() const { return disagreements().empty(); }

std::optional<Item> find_item(std::string_view name) {
    // Digits are tried as a row number first, so "7" and "07" both mean row 7. Two characters at
    // most keep stoi in range.
    if (!name.empty() && name.size() <= 2 &&
        std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        const int i = std::stoi(std::string(name));
        if (i < kRows) return Item{i};
        return std::nullopt;
    }
    const std::string wanted = lower(name);
    for (int i = 0; i < kRows; ++i) {
        // Row captions are compared before the summary words and would win if both matched; case
        // does not matter.
        if (lower(row_caption(i)) == wanted) return Item{i};
    }
    const std::pair<const char*, Summary> summaries[] = {{"weapon", Summary::weapon},
                                                         {"armor", Summary::armor},
                                                         {"speed", Summary::speed},
                                                         {"athlete", Summary::athlete}};
    for (const auto& [word, summary] : summaries) {
        if (wanted == word) return Item{summary};
    }
    return std::nullopt;
}

std::string item_name(Item item) {
    if (const int* row = std::get_if<int>(&item)) return std::string(row_caption(*row));
    switch (std::get<Summary>(item)) {
        case Summary::weapon: return "Weapon";
        case Summary::armor: return "Armor";
        case Summary::speed: return "Speed";
        case Summary::athlete: return "Athlete";
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

}  // namespace quorvel::explain
