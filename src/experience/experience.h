#pragma once
// Experience: what each level of a row costs, Updt (which adds one level to the
// total and writes the level caption) and the two experience tool tips.
// Works on a Sheet; never recalculates one (that is calculate_Click's job).

#include "sheet/sheet.h"

namespace quorvel {

// The raw cost of reaching `level` in `row`, before the integer part is taken.
double raw_level_cost(const Sheet& sheet, int row, double level);
// The surcharge of a level above the class limit, else 0.
double level_surcharge(const Sheet& sheet, int row, double level);

// Adds the cost of one level to xp and rewrites the level caption; returns `base`.
double Updt(Sheet& sheet, double base, int skl);

// Updt without the caption, and the caption on its own: a recalculation counts
// thousands of levels but only the caption of the last one is ever seen.
void add_level_cost(Sheet& sheet, double level, int row);
std::string level_caption(double xp);
// add_level_cost for every level from start(row) + 1 up to `last`, in order;
// count_levels gives the same total without the level-by-level chain.
void count_levels(Sheet& sheet, int row, double last);
void add_levels_one_by_one(Sheet& sheet, int row, double last);

// The experience of a row's levels start(row) + 1 .. last counted from nothing:
// what the row adds to a recalculation's total and to its tool tip. The one
// count of a row's experience that the planner and the explanations use.
double row_experience(const Sheet& sheet, int row, double last);
// The figure of the row's tool tip: its levels up to the base text, counted no
// further than the cap; 0 for a base text that is not a number.
double spent_on_row(const Sheet& sheet, int row);

// The tool tips, worked out afresh from the sheet whenever the pointer is over them.
void update_row_tip(Sheet& sheet, int row);
void update_level_tip(Sheet& sheet);

}  // namespace quorvel
