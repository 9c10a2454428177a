#pragma once
// The state of one class's sheet: what each control of its window shows, plus the
// few values that have no control. A sheet is a form without a screen; numbers
// live in its texts and are read back with the conversions of convert.h.
// This target owns the state and hiding rows; the recalculation is in recalc.h.

#include <array>
#include <cstdint>
#include <string>

#include "sheet/rules.h"

namespace quorvel {

enum class TextColor { black, red };

inline constexpr std::string_view kRowTipPrefix = "Experience spent on this skill: ";

struct Row {
    std::string name;  // caption of names(i)
    std::string tip;   // tool tip of names(i)
    std::string base;  // text of base(i)
    std::string gear;  // text of gear(i)
    TextColor gear_color = TextColor::black;
    std::string mods;  // caption of mods(i); row 35 has none
    bool up_visible = true;
    bool up_enabled = true;
    bool down_visible = false;
    bool down_enabled = true;
    bool shown = true;       // names, base, gear and mods visible and enabled
    bool gear_shown = true;  // gear(13) never is

    bool operator==(const Row&) const = default;
};

class Sheet {
public:
    // Every control as the window's design gives it; the rule arrays are still
    // zero until the load initialisation runs.
    explicit Sheet(ClassId id);

    ClassId id() const { return id_; }
    const ClassRules& rules() const { return *rules_; }
    int class_limit() const { return quorvel::class_limit(id_, hc); }

    std::array<Row, kRows> rows;
    std::array<std::int16_t, kRows> factor{};
    std::array<std::int16_t, kRows> start{};
    std::array<std::int16_t, kRows> cap{};
    std::array<std::int16_t, kBonusRows> bonus{};

    double xp = 0;
    double bless = 0;
    double athl = 0;
    std::int16_t hc = 0;        // 0 unticked, 1 ticked, 2 greyed
    std::int16_t maxbless = 0;  // as hc

    std::string level = "1";
    std::string level_tip;
    std::string wv = "Weapon: ";
    std::string arm = "Armor: ";
    std::string spd = "Speed: ";
    std::string ath = "Athlete: 0";
    std::string model;
    bool save_enabled = false;
    bool load_enabled = false;
    bool athup_visible = true;
    bool athdown_visible = true;

    bool operator==(const Sheet&) const = default;

private:
    ClassId id_;
    const ClassRules* rules_;
};

// Hides one row: its six controls invisible, then disabled.
void race(Sheet& sheet, int race_i);
// Hides every hidden row of the sheet's class, in ascending order.
void race_set(Sheet& sheet);

}  // namespace quorvel
