/*
 * Keeps the fixed data of rows and classes and answers lookups into it. Class questions go through
 * class_rules, so class_limit, class_from_tag and is_hidden_row read the same tables, while the
 * row functions go by the index, row_cap also asking class_limit. The references, spans and views
 * handed out point at static data.
 */
#include "sheet/rules.h"

#include <algorithm>

namespace quorvel {
namespace {

// Position is the row index, so the order must match the row constants in rules.h: Armor Skill at
// 13, Bless at 21, Profession at 35.
constexpr std::array<std::string_view, kRows> kCaptions{
    "Hitpoints",    "Endurance", "Mana",         "Wisdom",       "Intuition",   "Agility",     "Strength",   "Dagger",
    "Hand to Hand", "Sword",     "Two-Handed",   "Staff",        "Rage",        "Armor Skill", "Attack",     "Parry",
    "Warcry",       "Tactics",   "Surround Hit", "Body Control", "Speed Skill", "Bless",       "Heal",       "Freeze",
    "Magic Shield", "Lightning", "Fire",         "Pulse",        "Duration",    "Bartering",   "Perception", "Stealth",
    "Regenerate",   "Meditate",  "Immunity",     "Profession"};

// Indices into kCaptions: the Warrior goes without Mana (2), Staff (11), Bless to Duration (21 to
// 28) and Meditate (33). ClassRules holds only a span, so these arrays must outlive it.
constexpr std::array<int, 11> kWarriorHidden{2, 11, 21, 22, 23, 24, 25, 26, 27, 28, 33};
constexpr std::array<int, 12> kMageHidden{9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 32};
constexpr std::array<int, 3> kSeyanHidden{11, 12, 28};

const ClassRules kWarrior{
    .id = ClassId::warr,
    .tag = "warr",
    .caption = "Warrior",
    .base_limit = 115,
    .hidden_rows = kWarriorHidden,
    .cost_numerator = 3,
    .gear_cap_factor = 0.5,
    .bless_from_row = false,
    .bless_capped_apart = false,
    .stat_colour_pass = false,
    .body_control_counts = true,
    .speed_skill_counts = true,
    .armor_from_spells = false,
    .layout = {5430, 6825, 10560, 1695, 2520, 2880, 3240, 3720, 3960, 4320, 5160, false},
};

const ClassRules kMage{
    .id = ClassId::mage,
    .tag = "mage",
    .caption = "Mage",
    .base_limit = 115,
    .hidden_rows = kMageHidden,
    .cost_numerator = 3,
    .gear_cap_factor = 0.5,
    .bless_from_row = true,
    .bless_capped_apart = true,
    .stat_colour_pass = true,
    .body_control_counts = false,
    .speed_skill_counts = false,
    .armor_from_spells = true,
    .layout = {5430, 6585, 10440, 1575, 2520, 2880, 3240, 3720, 3960, 4320, 5160, false},
};

const ClassRules kSeyan{
    .id = ClassId::seyan,
    .tag = "seyan",
    .caption = "Seyan'Du",
    .base_limit = 100,
    .hidden_rows = kSeyanHidden,
    .cost_numerator = 4,
    .gear_cap_factor = 0.725,
    .bless_from_row = true,
    .bless_capped_apart = false,
    .stat_colour_pass = false,
    .body_control_counts = true,
    .speed_skill_counts = true,
    .armor_from_spells = false,
    .layout = {5460, 8865, 10560, 1815, 2640, 3000, 3360, 3840, 4080, 4440, 5760, true},
};

}  // namespace

const ClassRules& class_rules(ClassId id) {
    switch (id) {
        case ClassId::warr: return kWarrior;
        case ClassId::mage: return kMage;
        case ClassId::seyan: return kSeyan;
    }
    // Reached only by a value outside the enumerators; the caller still gets a valid reference.
    return kWarrior;
}

std::optional<ClassId> class_from_tag(std::string_view tag) {
    for (ClassId id : kAllClasses) {
        // The match is exact: "warr" gives the Warrior, "Warrior" gives nullopt.
        if (class_rules(id).tag == tag) return id;
    }
    return std::nullopt;
}

// Each step of hc_state adds 7: a ticked Warrior has 115 + 7 = 122, a ticked Seyan'Du 107.
int class_limit(ClassId id, int hc_state) { return class_rules(id).base_limit + 7 * hc_state; }

// at() throws for a row outside 0 to 35; the cast turns a negative one into a huge index.
std::string_view row_caption(int row) { return kCaptions.at(static_cast<std::size_t>(row)); }

RowGroup row_group(int row) {
    // Each test relies on the ones before it, so the bounds must stay ascending.
    if (row <= 2) return RowGroup::pool;
    if (row <= 6) return RowGroup::stat;
    if (row <= 11) return RowGroup::weapon;
    if (row <= 34) return RowGroup::other;
    return RowGroup::profession;
}

std::int16_t row_factor(int row) {
    switch (row_group(row)) {
        case RowGroup::pool:
        case RowGroup::profession: return 3;
        case RowGroup::stat: return 2;
        default: return 1;
    }
}

// Same split as default_base_text, which gives this number as text; change both together.
std::int16_t row_start(int row) { return row <= 6 ? 10 : 1; }

std::int16_t row_cap(ClassId id, int row, int hc_state) {
    if (row <= 2) return static_cast<std::int16_t>(class_limit(id, hc_state));
    if (row == kProfession) return 100;
    return 500;
}

std::string_view default_base_text(int row) { return row <= 6 ? "10" : "1"; }

bool is_hidden_row(ClassId id, int row) {
    auto hidden = class_rules(id).hidden_rows;
    return std::find(hidden.begin(), hidden.end(), row) != hidden.end();
}

}  // namespace quorvel
