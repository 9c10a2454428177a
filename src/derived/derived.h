#pragma once
// Derived values: get_mods turns the base and gear texts of a sheet into the
// capped bonuses, the final value of every row and the combat summary, and hides
// the rows the class cannot use. It never fails: unreadable texts are repaired.

#include "sheet/sheet.h"

namespace quorvel {

void get_mods(Sheet& sheet);

}  // namespace quorvel
