#include "experience/experience.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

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

namespace {

// One step of Updt on a total of `xp`.
double after_level(const Sheet& sheet, double xp, double level, int row) {
    xp = int_part(xp + raw_level_cost(sheet, row, level));
    xp += level_surcharge(sheet, row, level);
    return xp <= 1 ? 0 : xp;
}

double one_by_one(const Sheet& sheet, int row, double last, double xp) {
    for (double level = sheet.start[static_cast<std::size_t>(row)] + 1; level <= last; ++level)
        xp = after_level(sheet, xp, level, row);
    return xp;
}

}  // namespace

void add_level_cost(Sheet& sheet, double level, int row) { sheet.xp = after_level(sheet, sheet.xp, level, row); }

namespace {

// Level by level, xp becomes Int(xp + raw) plus the surcharge. With xp whole and
// both xp and raw below 2^39, their sum is rounded by at most 2^-14, so a raw
// whose fraction is short of 1 - 2^-12 cannot be carried to the next whole
// number: the step is exactly xp + Int(raw); with an Int(raw) of 2 or more the
// total never drops to 1 or less, so the step that zeroes such a total never
// acts. Such plain steps add up in any order, so their costs are summed ahead (a
// property test checks the sum against Updt, level by level). For the cost
// multipliers of today every level up to kTableLevels is plain and the list of
// other levels is empty; it is kept so that a multiplier whose raw cost lands a
// hair below a whole number, or below 2, is stepped exactly instead of summed.
constexpr double kExactBelow = 0x1p39;
constexpr int kTableLevels = 1024;

struct CostTable {
    std::array<std::int64_t, kTableLevels + 1> prefix{};  // Int(raw) of the plain levels among the first c, summed
    std::vector<int> special;                             // the other levels, ascending
};

CostTable make_table(double m) {
    CostTable t;
    for (int c = 1; c <= kTableLevels; ++c) {
        const double n = c + 5;
        const double raw = n * n * n * m;
        const double whole = int_part(raw);
        const bool plain = whole >= 2 && whole < kExactBelow && raw - whole < 1 - 0x1p-12;
        if (!plain) t.special.push_back(c);
        t.prefix[static_cast<std::size_t>(c)] =
            t.prefix[static_cast<std::size_t>(c - 1)] + (plain ? static_cast<std::int64_t>(whole) : 0);
    }
    return t;
}

// The costs depend only on the class's numerator and the row's factor.
const CostTable* cost_table(int numerator, int factor) {
    if ((numerator != 3 && numerator != 4) || factor < 1 || factor > 3) return nullptr;
    static const auto tables = [] {
        std::array<CostTable, 6> all{};
        for (int k : {3, 4})
            for (int f = 1; f <= 3; ++f)
                all[static_cast<std::size_t>((k - 3) * 3 + f - 1)] = make_table(f * (k / 30.0));
        return all;
    }();
    return &tables[static_cast<std::size_t>((numerator - 3) * 3 + factor - 1)];
}

// The total after every level from start(row) + 1 up to `last`, from `xp`.
double counted(const Sheet& sheet, int row, double last, double xp) {
    const auto i = static_cast<std::size_t>(row);
    const double start = sheet.start[i];
    if (!(last >= start + 1)) return xp;
    const double count = int_part(last) - start;  // levels start + 1 .. Int(last)
    const CostTable* table = cost_table(sheet.rules().cost_numerator, sheet.factor[i]);
    if (!table || count > kTableLevels || !(xp >= 0 && xp < kExactBelow)) return one_by_one(sheet, row, last, xp);
    const double m = sheet.factor[i] * (sheet.rules().cost_numerator / 30.0);
    const double limit = sheet.class_limit();
    const double surcharge = sheet.factor[i] * 3000000.0;
    // Levels start + a + 1 .. start + b that lie above the class limit.
    const auto surcharged = [&](double a, double b) {
        return std::max(0.0, start + b - std::max(start + a, int_part(limit)));
    };
    const auto plain_steps = [&](int a, int b) {
        return static_cast<double>(table->prefix[static_cast<std::size_t>(b)] -
                                   table->prefix[static_cast<std::size_t>(a)]) +
               surcharged(a, b) * surcharge;
    };

    const double from = xp;
    int done = 0;
    const int levels = static_cast<int>(count);
    for (int c : table->special) {
        if (c > levels) break;
        xp += plain_steps(done, c - 1);
        const double n = c + 5;
        const double level = start + c;
        xp = int_part(xp + n * n * n * m);
        if (level > limit) xp += surcharge;
        if (xp <= 1) xp = 0;
        done = c;
    }
    xp += plain_steps(done, levels);
    // xp never falls, so a total below the bound kept every step below it.
    return xp < kExactBelow ? xp : one_by_one(sheet, row, last, from);
}

}  // namespace

void count_levels(Sheet& sheet, int row, double last) { sheet.xp = counted(sheet, row, last, sheet.xp); }

void add_levels_one_by_one(Sheet& sheet, int row, double last) { sheet.xp = one_by_one(sheet, row, last, sheet.xp); }

// Counted from nothing with Updt's own steps: over a row's range every level is
// plain (see the table above), so this is also the tool tip's level-by-level
// sum of whole raw costs and surcharges, and each row's share of the total.
double row_experience(const Sheet& sheet, int row, double last) { return counted(sheet, row, last, 0); }

double spent_on_row(const Sheet& sheet, int row) {
    const auto i = static_cast<std::size_t>(row);
    const auto value = to_number(sheet.rows[i].base);
    if (!value || !(int_part(*value) > sheet.start[i])) return 0;
    // Counted no further than the cap, so a typed 1e300 answers at once.
    return row_experience(sheet, row, std::min(*value, static_cast<double>(sheet.cap[i])));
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
    sheet.rows[i].tip = std::string(kRowTipPrefix) + group_thousands(spent_on_row(sheet, row));
}

void update_level_tip(Sheet& sheet) {
    sheet.level_tip =
        "Each point of negative experience is worth " + group_thousands(int_part(sheet.xp / 1000)) + " experience.";
}

}  // namespace quorvel
