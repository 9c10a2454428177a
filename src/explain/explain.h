#pragma once
// Why each final value is what it is: the terms that get_mods adds up, worked
// out again from a recalculated sheet and the rule tables, and checked against
// the captions the engine wrote. A term that does not add up to the engine's
// figure is reported as such, never papered over. Reads a sheet only: it never
// recalculates one and never writes a figure.

#include <array>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sheet/sheet.h"

namespace quorvel::explain {

// What a gear text gives, after the cap of Int(factor * base).
struct GearTerms {
    double gear = 0;    // the gear value as the engine normalised it
    double factor = 0;  // the class's gear cap factor
    double cap = 0;
    double bonus = 0;  // what the cap lets through (16 bits)
    // Gear that adds to no final value: above the cap, or (a stat of a Warrior
    // or a Seyan'Du) below it but crowded out by the bless.
    double wasted = 0;
    bool crowded_out = false;  // some of `wasted` is the bless's doing
};

// The stat part of a skill row: stat_part of its three stats' totals.
struct StatPartTerms {
    std::array<int, 3> stats{};
    std::array<double, 3> totals{};
    double part = 0;
};

// The limit skill_limit(base) and what it cuts from the value before it.
struct LimitTerms {
    double value = 0;
    bool below_8 = false;
    double before = 0;  // base + stat part
    double lost = 0;    // cut off by the limit
    // How the limit follows from the base, as the explanations write it.
    const char* rule() const { return below_8 ? "base + 15" : "3 * base"; }
};

// The bless bonus of one stat: Int(bless / 4), with the gear under one cap
// (Warrior, Seyan'Du) or under a cap of its own (Mage).
struct BlessShare {
    double quarter = 0;
    double cap = 0;
    bool capped_apart = false;
    double share = 0;  // what it adds to the stat
    double cut = 0;    // what its cap took off
};

enum class RowKind { pool, stat, skill, profession };

struct RowTerms {
    int row = 0;
    RowKind kind = RowKind::pool;
    bool hidden = false;
    double base = 0;
    double each_stat = 0;  // stats: the gear of row 35, added in full
    GearTerms gear;        // profession: gear is that of row 35, nothing else
    std::optional<BlessShare> bless;
    std::optional<StatPartTerms> stat_part;
    std::optional<LimitTerms> limit;
    double bonus = 0;   // the engine's bonus(i): gear and, for a stat, bless
    double value = 0;   // the terms worked out in the engine's order
    std::string shown;  // the caption of mods(i)
    bool agrees = true;
};

enum class BlessSource { none, maxing, own };

// Where the bless value that the stats draw on comes from.
struct BlessTerms {
    BlessSource source = BlessSource::none;
    double value = 0;  // the sheet's bless, as the stats used it
    // The own Bless value of a Mage or Seyan'Du, from the stats before any bless.
    double base = 0;
    double wisdom = 0;
    double intuition = 0;
    double part = 0;
    LimitTerms limit;
    double bonus = 0;
    double own = 0;
    bool agrees = true;
};

struct WeaponTerms {
    int row = 7;
    std::array<double, 5> finals{};  // rows 7..11
    double base = 0;
    double tens = 0;  // base_tens(base)
    double constant = 0;
    bool hand_formula = false;  // Hand to Hand with Body Control
    double hand_tens = 0;       // 10 * Int(base(8) / 10)
    double body_control = 0;    // final value of row 19
    bool body_control_counts = false;
    double quarter = 0;  // body_control_quarter(Body Control)
    double value = 0;
    std::string shown;
    bool agrees = true;
};

struct SpeedTerms {
    double agility = 0;
    double strength = 0;
    double stats = 0;  // stats_speed(Agility, Strength)
    double athl = 0;
    double athlete = 0;  // 3 * athl
    bool speed_skill_counts = false;
    double speed_skill = 0;
    double speed_part = 0;  // Int(Speed Skill / 2)
    double value = 0;
    std::string shown;
    bool agrees = true;
};

struct ArmorTerms {
    bool from_spells = false;
    std::array<double, 7> spells{};  // Int of the finals of rows 21..27
    double spell_sum = 0;
    double product = 0;  // spell_armor_product(sum)
    double armor_base = 0;
    double tens = 0;  // base_tens(base)
    double body_control = 0;
    double quarter = 0;  // armor_quarter(Body Control, base, tens)
    double value = 0;
    std::string shown;
    bool agrees = true;
};

struct AthleteTerms {
    double athl = 0;
    std::string shown;
    bool agrees = true;
};

struct GearWaste {
    int row = 0;
    GearTerms gear;
};

struct LimitWaste {
    int row = 0;
    double base = 0;
    LimitTerms limit;
};

struct HiddenPoints {
    int row = 0;
    double base = 0;
    double start = 0;
    double experience = 0;  // what its levels cost, as its tool tip says
    double gear = 0;
    bool weapon_row = false;  // a hidden weapon row still makes the weapon value
};

struct Waste {
    std::vector<GearWaste> gear;
    std::vector<LimitWaste> limits;  // shown rows only
    std::vector<HiddenPoints> hidden;
};

struct Explanation {
    ClassId id = ClassId::warr;
    std::string level;
    double xp = 0;
    std::int16_t hc = 0;
    std::int16_t maxbless = 0;
    BlessTerms bless;
    std::array<RowTerms, kRows> rows;
    WeaponTerms weapon;
    SpeedTerms speed;
    ArmorTerms armor;
    AthleteTerms athlete;
    Waste waste;

    // Whether every term above adds up to the engine's own figure.
    bool agrees() const;
    // The captions of the items that do not, for a message.
    std::vector<std::string> disagreements() const;
};

// The sheet as calculate_Click left it (after Load, Update or any command).
Explanation explain(const Sheet& sheet);

// What a player can ask about: a row, or one of the summary values.
enum class Summary { weapon, armor, speed, athlete };
using Item = std::variant<int, Summary>;

// A row caption (case-insensitive, blanks as in the caption), an index 0..35,
// or weapon, armor, speed, athlete.
std::optional<Item> find_item(std::string_view name);
std::string item_name(Item item);

// For a player: a headline, the bless value, then each item, one line with the
// terms that add up to its value and indented lines with where each term comes
// from. With no items: every shown row, the summary and the waste.
void write_text(const Explanation& e, std::span<const Item> items, std::ostream& out);
// The waste of the whole build, as the end of write_text with no items.
void write_waste(const Explanation& e, std::ostream& out);

}  // namespace quorvel::explain
