#include "experience/experience.h"

#include <algorithm>
#include <cmath>

#include "sheet/convert.h"

namespace quorvel {

double raw_level_cost(const Sheet& sheet, int row, double level) {
    const auto i = static_cast<std::size_t>(row);
    const double n = (level - 1) - sheet.start[i] + 6;
    // The quotient is formed first, as the figures of the game depend on it
    // (3 x 0.1 is 0.30000000000000004, not 0.3).
    const double m = sheet.factor[i] * (sheet.rules().cost_numerator / 30.0);
    return n * n * n * m;
}

double level_surcharge(const Sheet& sheet, int row, double level) {
    if (level > sheet.class_limit()) return sheet.factor[static_cast<std::size_t>(row)] * 3000000.0;
    return 0;
}

void add_level_cost(Sheet& sheet, double level, int row) {
    sheet.xp = int_part(sheet.xp + raw_level_cost(sheet, row, level));
    sheet.xp += level_surcharge(sheet, row, level);
    if (sheet.xp <= 1) sheet.xp = 0;
}

std::string level_caption(double xp) {
    std::string caption = to_text(round4(std::pow(xp, 0.25)));
    if (to_number(caption) == 0.0) caption = "1";
    return caption;
}

double Updt(Sheet& sheet, double base, int skl) {
    add_level_cost(sheet, base, skl);
    sheet.level = level_caption(sheet.xp);
    return base;
}

void update_row_tip(Sheet& sheet, int row) {
    const auto i = static_cast<std::size_t>(row);
    Row& r = sheet.rows[i];
    const auto value = to_number(r.base);
    double sum = 0;
    if (value && int_part(*value) > sheet.start[i]) {
        // Counted no further than the cap, so a typed 1e300 answers at once.
        const double last = std::min(*value, static_cast<double>(sheet.cap[i]));
        for (double level = sheet.start[i] + 1; level <= last; ++level) {
            sum += int_part(raw_level_cost(sheet, row, level));
            sum += level_surcharge(sheet, row, level);
        }
    }
    r.tip = std::string(kRowTipPrefix) + group_thousands(sum);
}

void update_level_tip(Sheet& sheet) {
    sheet.level_tip = "Each point of negative experience is worth " +
                      group_thousands(int_part(sheet.xp / 1000)) + " experience.";
}

}  // namespace quorvel
