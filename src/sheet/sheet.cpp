/*
 * Builds a sheet's rows from the row rules; race_set then hides, through race, the rows that the
 * class lists, which the constructor leaves shown.
 */
#include "sheet/sheet.h"

namespace quorvel {

Sheet::Sheet(ClassId id) : id_(id), rules_(&class_rules(id)) {
    for (int i = 0; i < kRows; ++i) {
        Row& row = rows[static_cast<std::size_t>(i)];
        row.name = std::string(row_caption(i));
        row.base = std::string(default_base_text(i));
        row.gear = std::string(kDefaultGearText);
        if (i < kBonusRows) row.mods = std::string(default_base_text(i));
        row.gear_shown = i != kArmorSkill;
    }
}

void race(Sheet& sheet, int race_i) {
    // at() throws for an index outside 0 to 35, before any flag has changed.
    Row& row = sheet.rows.at(static_cast<std::size_t>(race_i));
    row.shown = false;
    row.down_visible = false;
    row.down_enabled = false;
    row.up_visible = false;
    row.up_enabled = false;
    row.gear_shown = false;
}

void race_set(Sheet& sheet) {
    for (int row : sheet.rules().hidden_rows) race(sheet, row);
}

}  // namespace quorvel
