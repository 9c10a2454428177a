#pragma once
// Builds a sheet from a few typed rows, the way a player would before pressing
// Update; the athlete value and the Maxing Bless tick are put on the sheet as a
// loaded file leaves them, without going through their buttons.

#include <string>
#include <vector>

#include "recalc/recalc.h"

namespace quorvel::test {

struct Typed {
    int row;
    std::string base;
    std::string gear = "0";
};

struct Build {
    ClassId id;
    std::vector<Typed> rows;
    std::string gear35 = "0";
    double athl = 0;
    bool max_bless = false;
};

inline Sheet make(const Build& b) {
    Sheet s = new_sheet(b.id);
    for (const Typed& t : b.rows) {
        s.rows[static_cast<std::size_t>(t.row)].base = t.base;
        s.rows[static_cast<std::size_t>(t.row)].gear = t.gear;
    }
    s.rows[kProfession].gear = b.gear35;
    s.athl = b.athl;
    if (b.max_bless) {
        s.maxbless = 1;
        s.bless = 1000;
    }
    calculate_Click(s);
    return s;
}

// The worked Warrior: stat totals 25, 35, 85 and 110 (gear(35) at 5), and nine
// raised rows of every kind.
inline Build worked_warrior(double athl = 0) {
    return Build{ClassId::warr,
                 {{3, "20"},
                  {4, "30"},
                  {5, "60", "20"},
                  {6, "70", "40"},
                  {0, "50", "30"},
                  {7, "1"},
                  {8, "40"},
                  {9, "80", "12"},
                  {10, "30"},
                  {12, "20"},
                  {13, "75"},
                  {19, "50"},
                  {20, "40"}},
                 "5",
                 athl};
}

inline const Row& row(const Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)]; }

}  // namespace quorvel::test
