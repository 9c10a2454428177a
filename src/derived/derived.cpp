#include "derived/derived.h"

#include <array>
#include <cassert>

#include "derived/value_rules.h"
#include "sheet/convert.h"

namespace quorvel {
namespace {

// A text read here has already been made readable: the base texts at the start
// of get_mods, the gear texts by the gear pass, the captions by get_mods itself.
double number(const std::string& text) {
    const auto value = to_number(text);
    assert(value && "get_mods reads a text it has not made readable");
    return value.value_or(0.0);
}

std::string& base_text(Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)].base; }
std::string& gear_text(Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)].gear; }
std::string& mods_text(Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)].mods; }
double base(const Sheet& s, int i) { return number(s.rows[static_cast<std::size_t>(i)].base); }
double gear(const Sheet& s, int i) { return number(s.rows[static_cast<std::size_t>(i)].gear); }
double final_value(const Sheet& s, int i) { return number(s.rows[static_cast<std::size_t>(i)].mods); }
std::int16_t& bonus(Sheet& s, int i) { return s.bonus[static_cast<std::size_t>(i)]; }
void set_colour(Sheet& s, int i, TextColor c) { s.rows[static_cast<std::size_t>(i)].gear_color = c; }

struct Stats {
    std::array<double, 7> subtotal{};
    std::array<double, 7> total{};
};

void gear_pass(Sheet& s) {
    for (int i = 0; i < kRows; ++i) {
        auto v = to_number(gear_text(s, i));
        if (!v) {
            gear_text(s, i) = "0";
            v = 0.0;
        }
        gear_text(s, i) = to_text(*v);
    }
    gear_text(s, kProfession) = to_text(int_part(gear(s, kProfession)));
}

void row_pass(Sheet& s) {
    const double f = s.rules().gear_cap_factor;
    for (int i = 0; i < kBonusRows; ++i) {
        gear_text(s, i) = to_text(int_part(gear(s, i)));
        base_text(s, i) = to_text(int_part(base(s, i)));
        const Capped b = gear_bonus(clamp_int16(gear(s, i)), f, base(s, i));
        bonus(s, i) = clamp_int16(b.bonus);
        set_colour(s, i, b.capped && gear(s, i) > 0 ? TextColor::red : TextColor::black);
    }
}

void bless_value(Sheet& s, const Stats& st) {
    // kMaxedBless stands for the tick, but an own Bless value can come out at it too
    // and must not then stay as if Maxing Bless were ticked.
    if (s.bless == kMaxedBless && s.maxbless == 1) return;
    if (!s.rules().bless_from_row) {
        s.bless = 0;
        return;
    }
    const double part =
        bless_stat_part(st.subtotal[kWisdom], st.subtotal[kIntuition], bonus(s, kWisdom), bonus(s, kIntuition));
    const double v = skill_value(base(s, kBlessRow), part, bonus(s, kBlessRow));
    // Kept to what a caption can show, so an absurd gear(35) cannot leave an
    // infinite bless value behind for the next run.
    s.bless = shown_value(v);
}

void bless_bonus(Sheet& s) {
    const double quarter = bless_quarter(s.bless);
    const ClassRules& r = s.rules();
    for (int k = kWisdom; k <= kStrength; ++k) {
        const Capped b = stat_bonus(r.bless_capped_apart, bonus(s, k), quarter, base(s, k), r.gear_cap_factor);
        bonus(s, k) = clamp_int16(b.bonus);
        if (b.capped) set_colour(s, k, TextColor::red);
    }
}

void final_values(Sheet& s, const Stats& st) {
    for (int i = 0; i <= 2; ++i) mods_text(s, i) = to_text(pool_value(base(s, i), bonus(s, i)));
    for (int k = kWisdom; k <= kStrength; ++k) mods_text(s, k) = to_text(st.total[static_cast<std::size_t>(k)]);
    for (int i = 7; i < kBonusRows; ++i) {
        const SkillStats& t = skill_stats(i);
        const double part = stat_part(st.total[static_cast<std::size_t>(t.a)], st.total[static_cast<std::size_t>(t.b)],
                                      st.total[static_cast<std::size_t>(t.c)]);
        mods_text(s, i) = to_text(skill_value(base(s, i), part, bonus(s, i), shown_value));
    }
}

void stat_colour_pass(Sheet& s) {
    for (int k = kWisdom; k <= kStrength; ++k) {
        const double c = int_part(base(s, k));
        const bool full = final_value(s, k) == c + 2 * int_part(c * 0.5);
        set_colour(s, k, full ? TextColor::red : TextColor::black);
    }
}

double weapon_value(const Sheet& s) {
    const int row = weapon_row([&](int j) { return final_value(s, j); });
    return quorvel::weapon_value(row, base(s, row), base(s, kHandToHand), final_value(s, kBodyControl),
                                 s.rules().body_control_counts);
}

double speed(const Sheet& s) {
    return speed_value(speed_base(final_value(s, kAgility), final_value(s, kStrength), s.athl),
                       final_value(s, kSpeedSkill), s.rules().speed_skill_counts);
}

double armor_value(const Sheet& s) {
    if (s.rules().armor_from_spells) {
        double sum = 0;
        for (int i = kFirstSpell; i <= kLastSpell; ++i) sum += int_part(final_value(s, i));
        return spell_armor(sum);
    }
    return skill_armor(base(s, kArmorSkill), final_value(s, kBodyControl));
}

}  // namespace

void get_mods(Sheet& s) {
    // Maxing Bless runs this without the recalculation's repair, so a base box
    // may still hold what the user typed: it is repaired the same way here.
    for (int i = 0; i < kBonusRows; ++i) {
        if (!to_number(base_text(s, i))) base_text(s, i) = to_text(s.start[static_cast<std::size_t>(i)]);
    }

    gear_pass(s);

    Stats st;
    for (int k = kWisdom; k <= kStrength; ++k) {
        st.subtotal[static_cast<std::size_t>(k)] = stat_subtotal(base(s, k), gear(s, kProfession));
    }
    row_pass(s);
    bless_value(s, st);
    bless_bonus(s);
    for (int k = kWisdom; k <= kStrength; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        st.total[kk] = stat_total(st.subtotal[kk], bonus(s, k));
    }

    final_values(s, st);
    if (s.rules().stat_colour_pass) stat_colour_pass(s);
    race_set(s);

    s.wv = "Weapon: " + to_text(weapon_value(s));
    s.ath = "Athlete: " + to_text(s.athl);
    s.spd = "Speed: " + to_text(speed(s));
    s.arm = "Armor: " + to_text(armor_value(s));
}

}  // namespace quorvel
