#include "recalc/recalc.h"

#include "derived/derived.h"
#include "experience/experience.h"
#include "sheet/convert.h"

namespace quorvel {

void calculate_Click(Sheet& s) {
    s.xp = 0;
    s.level.assign(1, '1');  // not = "1": GCC 12 warns falsely (-Wrestrict) there
    bool counted = false;
    for (int i = 0; i < kRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Row& row = s.rows[k];
        const double start = s.start[k];
        const double cap = s.cap[k];
        row.up_enabled = true;
        row.down_enabled = true;
        // The only reading that can fail; the repair puts the start value in and
        // the row goes on as if it had held it.
        auto value = to_number(row.base);
        if (!value) {
            row.base = to_text(start);
            value = start;
        }
        if (*value < start) row.base = to_text(start);
        value = to_number(row.base);
        if (*value > cap) row.base = to_text(cap);
        value = to_number(row.base);
        row.up_visible = *value != cap;
        row.down_visible = *value != start;
        if (start < *value) {
            count_levels(s, i, *value);
            counted = counted || start + 1 <= *value;
        }
    }
    // Each level's Updt would rewrite the caption; only the last one is seen.
    if (counted) s.level = level_caption(s.xp);
    if (s.athl == 0) s.athdown_visible = false;
    if (s.athl == 30) s.athup_visible = false;
    get_mods(s);
}

void load_initialisation(Sheet& s) {
    s.athl = 0;
    for (int i = 0; i < kRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.factor[k] = row_factor(i);
        s.start[k] = row_start(i);
        s.rows[k].tip = std::string(kRowTipPrefix) + "0";
        s.cap[k] = row_cap(s.id(), i, s.hc);
    }
    calculate_Click(s);
}

Sheet new_sheet(ClassId id) {
    Sheet s(id);
    load_initialisation(s);
    return s;
}

}  // namespace quorvel
