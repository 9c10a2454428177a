#pragma once
// Derived values: get_mods turns the base and gear texts of a sheet into the
// capped bonuses, the final value of every row and the combat summary, and hides
// the rows the class cannot use. It never fails: unreadable texts are repaired.

#include <array>

#include "sheet.h"

namespace quorvel {

void get_mods(Sheet& sheet);

// The three stat rows (3..6, one of them possibly two or three times) whose
// totals make up the stat part of skill row 7..34; the one table get_mods uses.
std::array<int, 3> skill_stat_rows(int row);

}  // namespace quorvel
