#pragma once
// The recalculation that brings a whole sheet up to date, and the load
// initialisation that gives a new sheet its rules and first figures. Kept in a
// target of its own so that experience/ and derived/ can build on the sheet's
// state while the recalculation builds on them.

#include "sheet/sheet.h"

namespace quorvel {

// Clamps and repairs every base text, sets the row buttons, counts xp and the
// level afresh, hides an athlete button at an end of its range, then get_mods.
void calculate_Click(Sheet& sheet);

// Fills the rule arrays and ends in calculate_Click; runs when a window is loaded.
void load_initialisation(Sheet& sheet);

// A sheet as a freshly loaded window holds it.
Sheet new_sheet(ClassId id);

}  // namespace quorvel
