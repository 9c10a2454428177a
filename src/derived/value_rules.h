#pragma once
// The rules of the derived values on plain numbers: the stats each skill reads,
// the gear and bless bonuses, the skill limit, the weapon value, the armor and
// the speed. The engine, the planner's whole-number model and the explanations
// all read them from here; inline, because the planner evaluates them millions
// of times a question.

#include <array>
#include <cstddef>

#include "sheet/convert.h"
#include "sheet/rules.h"

namespace quorvel {

// The three stat rows (3..6, one of them possibly two or three times) whose
// totals make up the stat part of skill row 7..34, in the order they are added.
struct SkillStats {
    int a, b, c;
};

namespace value_rules_detail {
inline constexpr SkillStats kInAgStr{kIntuition, kAgility, kStrength};
inline constexpr SkillStats kAgStrStr{kAgility, kStrength, kStrength};
inline constexpr SkillStats kWisIntInt{kWisdom, kIntuition, kIntuition};
}  // namespace value_rules_detail

inline constexpr std::array<SkillStats, kBonusRows - 7> kSkillStats = [] {
    using namespace value_rules_detail;
    return std::array<SkillStats, kBonusRows - 7>{{
        kInAgStr,                            // 7 Dagger
        kAgStrStr,                           // 8 Hand to Hand
        kInAgStr,                            // 9 Sword
        kAgStrStr,                           // 10 Two-Handed
        kAgStrStr,                           // 11 Staff
        {kIntuition, kStrength, kStrength},  // 12 Rage
        {kAgility, kAgility, kStrength},     // 13 Armor Skill
        kInAgStr,                            // 14 Attack
        kInAgStr,                            // 15 Parry
        kInAgStr,                            // 16 Warcry
        kInAgStr,                            // 17 Tactics
        kInAgStr,                            // 18 Surround Hit
        kInAgStr,                            // 19 Body Control
        kInAgStr,                            // 20 Speed Skill
        kWisIntInt,                          // 21 Bless
        kWisIntInt,                          // 22 Heal
        kWisIntInt,                          // 23 Freeze
        kWisIntInt,                          // 24 Magic Shield
        kWisIntInt,                          // 25 Lightning
        kWisIntInt,                          // 26 Fire
        kWisIntInt,                          // 27 Pulse
        {kWisdom, kIntuition, kStrength},    // 28 Duration
        kWisIntInt,                          // 29 Bartering
        kWisIntInt,                          // 30 Perception
        {kIntuition, kAgility, kAgility},    // 31 Stealth
        {kStrength, kStrength, kStrength},   // 32 Regenerate
        {kWisdom, kWisdom, kWisdom},         // 33 Meditate
        {kWisdom, kIntuition, kStrength},    // 34 Immunity
    }};
}();

constexpr const SkillStats& skill_stats(int row) { return kSkillStats[static_cast<std::size_t>(row - 7)]; }

// clamp_int16's value, without its rounding where the value is whole and in range.
inline double clamped16(double v) { return v >= -32768 && v <= 32767 && v == static_cast<int>(v) ? v : clamp_int16(v); }

// A bonus and whether a cap held it down.
struct Capped {
    double bonus;
    bool capped;
};

// The most gear a row's bonus takes: the class's factor times the base.
inline double gear_cap(double factor, double base) { return int_part(factor * base); }
// A row's gear bonus from its gear, already held to 16 bits.
inline Capped gear_bonus(double gear16, double factor, double base) {
    const double cap = gear_cap(factor, base);
    return gear16 >= cap ? Capped{clamped16(cap), true} : Capped{gear16, false};
}

// Maxing Bless stands for this bless value; the stats draw a quarter of it.
inline constexpr double kMaxedBless = 1000;
inline double bless_quarter(double bless) { return int_part(bless / 4); }
// The own Bless value's stat part, from the subtotals and gear bonuses of
// Wisdom and Intuition.
inline double bless_stat_part(double wisdom, double intuition, double gear_wisdom, double gear_intuition) {
    return int_part((wisdom + intuition + intuition + gear_wisdom + gear_intuition + gear_intuition) / 5);
}
// Where the bless is capped apart, the most it adds to a stat: half the base.
inline double bless_half_cap(double base) { return int_part(0.5 * base); }
// A stat's bonus from its gear bonus and the bless quarter: the bless capped
// apart, or both together under the gear cap.
inline Capped stat_bonus(bool capped_apart, double gear_bonus, double quarter, double base, double factor) {
    if (capped_apart) {
        const double h = bless_half_cap(base);
        return {clamped16(gear_bonus + (quarter >= h ? h : quarter)), false};
    }
    const double b = clamped16(gear_bonus + quarter);
    const double cap = gear_cap(factor, base);
    return b >= cap ? Capped{clamped16(cap), true} : Capped{b, false};
}

// A stat's subtotal: its whole base and the gear of row 35, which every stat
// takes in full.
inline double stat_subtotal(double base, double each_stat_gear) { return int_part(base) + each_stat_gear; }
// A stat's total, its final value: the subtotal and its bonus (gear and bless).
inline double stat_total(double subtotal, double bonus) { return subtotal + bonus; }

// The stat part of a skill from the totals of its three stats.
inline double stat_part(double a, double b, double c) { return int_part((a + b + c) / 5); }

// A pool's final value (Hitpoints, Endurance, Mana): no stat part, no limit.
inline double pool_value(double base, double bonus) { return base + bonus; }

// The most a skill row, and the own Bless value, can reach from base b: base +
// 15 below 8, three times the base from 8 on.
inline constexpr double kFlatLimitBelow = 8;
inline double skill_limit(double b) { return b < kFlatLimitBelow ? b + 15 : 3 * b; }
inline double skill_limited(double b, double value) {
    const double most = skill_limit(b);
    return value > most ? most : value;
}

// A skill's final value, and the own Bless value: the base and the stat part,
// held to the skill limit, then the gear bonus. The engine writes the first two
// steps into the row's caption and reads them back: `shown` is what that makes
// of a figure (nothing, where the figures stay whole and small).
template <class Shown>
double skill_value(double base, double part, double bonus, const Shown& shown) {
    const double before = shown(base + part);
    const double held = skill_limited(base, before);
    return (held != before ? shown(held) : held) + bonus;
}
inline double skill_value(double base, double part, double bonus) {
    return skill_value(base, part, bonus, [](double v) { return v; });
}

inline constexpr int kFirstWeapon = 7, kLastWeapon = 11;

// The row that wields the weapon: the first of rows 7..11 whose final value,
// in whole numbers, no later row beats. final_of(row) gives a final value.
template <class FinalOf>
int weapon_row(const FinalOf& final_of) {
    int row = kFirstWeapon;
    for (int j = kFirstWeapon; j <= kLastWeapon; ++j) {
        if (int_part(final_of(row)) < int_part(final_of(j))) row = j;
    }
    return row;
}

// A weapon row's base and the Armor Skill base count in tens, and only up to this.
inline constexpr double kTensCap = 110;
inline double capped_base(double b) { return b > kTensCap ? kTensCap : b; }
inline double base_tens(double b) { return 10 * int_part(capped_base(b) / 10); }

// Body Control final value up to which Hand to Hand's constant grows with it.
inline constexpr double kHandTurn = 180;
inline double hand_tens(double b8) { return 10 * int_part(b8 / 10); }
inline double body_control_quarter(double bc) { return int_part(bc / 4); }
inline constexpr double kHandRise = 0.75, kHandAbove = 90;
inline double hand_rise(double bc) { return int_part(kHandRise * bc); }

// The best constant of a row other than Hand to Hand: Two-Handed's.
inline constexpr double kBestWeaponConstant = 17;

// The constant the weapon row adds. Hand to Hand has one only where Body
// Control counts (fighter), from Body Control's final value and its own base.
inline double weapon_constant(int row, double b8, double bc, bool fighter) {
    switch (row) {
        case 7: return 11;
        case 9: return 14;
        case 10: return kBestWeaponConstant;
        case 11: return 12;
        default: break;
    }
    if (!fighter) return 0;
    const double t = hand_tens(b8);
    return bc <= kHandTurn ? hand_rise(bc) - (t + body_control_quarter(bc)) : kHandAbove - t;
}
// The weapon value from the weapon row, its base, Hand to Hand's base and Body
// Control's final value.
inline double weapon_value(int row, double base, double b8, double bc, bool fighter) {
    double value = base_tens(base) + weapon_constant(row, b8, bc, fighter);
    if (fighter) value += body_control_quarter(bc);
    return value;
}

// A Mage's armor: from the whole parts of the final values of the seven spells.
inline constexpr int kFirstSpell = 21, kLastSpell = 27;
inline constexpr double kSpellArmorFactor = 2.188, kSpellArmorDivisor = 20;
inline double spell_armor_product(double spell_sum) { return int_part(kSpellArmorFactor * spell_sum); }
inline double spell_armor(double spell_sum) { return spell_armor_product(spell_sum) / kSpellArmorDivisor; }

// The others' armor: from the Armor Skill base, counted in tens, and Body
// Control's final value.
inline constexpr double kArmorFloor = 14;
inline constexpr double kArmorQuarterDivisor = 4;
inline double armor_quarter(double bc, double b13, double tens) {
    return (bc + int_part(b13) - tens) / kArmorQuarterDivisor;
}
inline double skill_armor(double b13, double bc) {
    const double tens = base_tens(b13);
    return armor_quarter(bc, b13, tens) + kArmorFloor + tens;
}

// The speed: the stats' share, three for each athlete point, and where it
// counts half of Speed Skill's final value.
inline double stats_speed(double agility, double strength) { return int_part((2 * agility + strength) / 5); }
inline double athlete_speed(double athl) { return 3 * athl; }
inline double speed_skill_part(double speed_skill) { return int_part(speed_skill / 2); }
inline double speed_base(double agility, double strength, double athl) {
    return stats_speed(agility, strength) + athlete_speed(athl);
}
inline double speed_value(double base, double speed_skill, bool counts) {
    return counts ? base + speed_skill_part(speed_skill) : base;
}

}  // namespace quorvel
