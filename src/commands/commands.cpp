/*
 * Carries out button clicks, check box changes and text edits on a Sheet. The step buttons change
 * a base text or athl and then call calculate_Click to bring the rest up to date. The set_
 * functions store a new state before running its handler, and do nothing when the state is
 * unchanged, so setting the same value twice causes no second recalculation.
 */
#include "commands/commands.h"

#include "derived/derived.h"
#include "derived/value_rules.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel {
namespace {

Row& row_of(Sheet& s, int i) { return s.rows.at(static_cast<std::size_t>(i)); }

// The window's focus lock keeps the buttons from reading a text being edited;
// should one be unreadable anyway, it counts as the start value, as the
// recalculation's repair would have made it.
double base_value(const Sheet& s, int i) {
    return to_number(s.rows.at(static_cast<std::size_t>(i)).base).value_or(s.start[static_cast<std::size_t>(i)]);
}

}  // namespace

void up_Click(Sheet& s, int i) {
    Row& row = row_of(s, i);
    // After a raise there is something to lower, so the opposite button returns. The button
    // pressed goes away once the value meets its cap exactly.
    row.down_visible = true;
    const double value = base_value(s, i) + 1;
    row.base = to_text(value);
    if (value == s.cap[static_cast<std::size_t>(i)]) row.up_visible = false;
    calculate_Click(s);
}

void down_Click(Sheet& s, int i) {
    Row& row = row_of(s, i);
    row.up_visible = true;
    const double value = base_value(s, i) - 1;
    row.base = to_text(value);
    if (value == s.start[static_cast<std::size_t>(i)]) row.down_visible = false;
    calculate_Click(s);
}

void athup_Click(Sheet& s) {
    s.athdown_visible = true;
    // The value 3 is skipped both ways: from 0 this gives 3 and then 6, and athdown_Click takes 6
    // to 3 and then 0.
    if (s.athl == 0) s.athl = 3;
    s.athl += 3;
    calculate_Click(s);
}

void athdown_Click(Sheet& s) {
    s.athup_visible = true;
    if (s.athl == 6) s.athl = 3;
    s.athl -= 3;
    calculate_Click(s);
}

void hc_Click(Sheet& s) {
    for (int i = 0; i <= 2; ++i) s.cap[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(s.class_limit());
    calculate_Click(s);
}

void maxbless_Click(Sheet& s) {
    // Only 1 counts as on; the greyed state gives 0, as off does.
    s.bless = s.maxbless == 1 ? kMaxedBless : 0;
    get_mods(s);
}

void mods_DblClick(Sheet& s, int i) {
    // Checked before row_of, whose at() would throw for an index outside the rows.
    if (i == kArmorSkill || i < 0 || i >= kBonusRows) return;
    const auto value = to_number(row_of(s, i).base);
    if (!value) return;  // a mistyped box keeps its gear until it is fixed
    row_of(s, i).gear = to_text(gear_cap(s.rules().gear_cap_factor, int_part(*value)));
}

void base_GotFocus(Sheet& s, int i) {
    // Both buttons are locked while the box has the focus, since its text may be half typed.
    Row& row = row_of(s, i);
    row.up_enabled = false;
    row.down_enabled = false;
}

void model_Change(Sheet& s) {
    s.save_enabled = !s.model.empty();
    s.load_enabled = !s.model.empty();
}

void set_hc_state(Sheet& s, std::int16_t state) {
    if (s.hc == state) return;
    s.hc = state;
    hc_Click(s);
}

void set_maxbless_state(Sheet& s, std::int16_t state) {
    if (s.maxbless == state) return;
    s.maxbless = state;
    maxbless_Click(s);
}

void set_model_text(Sheet& s, std::string text) {
    if (s.model == text) return;
    s.model = std::move(text);
    model_Change(s);
}

// Off and greyed both turn on; a click never leads to greyed.
std::int16_t state_after_click(std::int16_t state) { return state == 1 ? 0 : 1; }

}  // namespace quorvel
