#pragma once
// The constant rules: the 36 rows every sheet has, and one table of constants per
// class. Everything that differs between Warrior, Mage and Seyan'Du is read from
// ClassRules; no other code asks which class it is working on.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvel {

inline constexpr int kRows = 36;       // rows 0..35
inline constexpr int kBonusRows = 35;  // rows 0..34 have a final value and a bonus
inline constexpr int kProfession = 35;
inline constexpr int kArmorSkill = 13;
inline constexpr int kBlessRow = 21;
// Rows that the derived values name on their own.
inline constexpr int kWisdom = 3;
inline constexpr int kIntuition = 4;
inline constexpr int kAgility = 5;
inline constexpr int kStrength = 6;
inline constexpr int kHandToHand = 8;
inline constexpr int kBodyControl = 19;
inline constexpr int kSpeedSkill = 20;

enum class ClassId { warr, mage, seyan };
inline constexpr std::array<ClassId, 3> kAllClasses{ClassId::warr, ClassId::mage, ClassId::seyan};

enum class RowGroup { pool, stat, weapon, other, profession };

// Window geometry in twips, kept with the rest of the class constants.
struct ClassLayout {
    int client_width;
    int client_height;
    int hidden_row_top;  // hidden rows sit below the client area
    int level_width;
    int wv_top, arm_top, spd_top, title_top, model_top, save_top, calculate_top;
    bool border_background;  // the Seyan'Du window has its own background
};

struct ClassRules {
    ClassId id;
    std::string_view tag;              // form name and first line of a character file
    std::string_view caption;          // window caption
    int base_limit;                    // class limit with Hardcore unticked
    std::span<const int> hidden_rows;  // ascending
    int cost_numerator;                // experience cost multiplier is this / 30
    double gear_cap_factor;
    bool bless_from_row;       // own Bless value when Maxing Bless is off (else 0)
    bool bless_capped_apart;   // bless half and gear half of a stat capped separately
    bool stat_colour_pass;     // stat gear colours decided from the final value
    bool body_control_counts;  // Body Control in the weapon value and Hand to Hand
    bool speed_skill_counts;   // Speed Skill in the speed
    bool armor_from_spells;    // armor from the seven spells, not Armor Skill
    ClassLayout layout;
};

const ClassRules& class_rules(ClassId id);
std::optional<ClassId> class_from_tag(std::string_view tag);

// The class limit: the cap of the pools and the surcharge threshold.
int class_limit(ClassId id, int hc_state);

std::string_view row_caption(int row);
RowGroup row_group(int row);
std::int16_t row_factor(int row);
std::int16_t row_start(int row);
std::int16_t row_cap(ClassId id, int row, int hc_state);
std::string_view default_base_text(int row);
inline constexpr std::string_view kDefaultGearText = "0";
bool is_hidden_row(ClassId id, int row);

}  // namespace quorvel
