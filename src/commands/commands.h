#pragma once
// The handlers of a sheet window's controls, one per control or control array.
// Each works on a Sheet and ends in the recalculation or get_mods where the
// control calls for it. Setting a check box or the file-name box from code runs
// its handler, as a toolkit would, through the set_* functions below.

#include <cstdint>
#include <string>

#include "sheet/sheet.h"

namespace quorvel {

void up_Click(Sheet& sheet, int i);
void down_Click(Sheet& sheet, int i);
void athup_Click(Sheet& sheet);
void athdown_Click(Sheet& sheet);

// The responses to a change of the box's state (already set when they run).
void hc_Click(Sheet& sheet);
void maxbless_Click(Sheet& sheet);

void mods_DblClick(Sheet& sheet, int i);
void base_GotFocus(Sheet& sheet, int i);
void model_Change(Sheet& sheet);

// A program setting a box: its handler runs when the state or text changes.
void set_hc_state(Sheet& sheet, std::int16_t state);
void set_maxbless_state(Sheet& sheet, std::int16_t state);
void set_model_text(Sheet& sheet, std::string text);

// The state a user's click gives a box: 0 -> 1, 1 -> 0, a greyed 2 -> 1.
std::int16_t state_after_click(std::int16_t state);

}  // namespace quorvel
