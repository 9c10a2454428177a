/*
 * Turns random integers into saved character builds for property tests. The generator draws a
 * class, raw numbers for the rows and the ticks; the builder folds them into a new sheet,
 * recalculates it and returns its file text. Recalculation must come last, after every input is
 * set, so that the text is taken from an updated sheet.
 */
#pragma once
// Builds as players make them, for property tests: whole bases in each row's
// range, whole gear, the two ticks, an athlete value of the ladder; as the
// bytes Save writes.

#include <rapidcheck.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/character_file.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "sheet/rules.h"

namespace quorvel::test {

inline std::size_t row_index(int i) { return static_cast<std::size_t>(i); }

inline std::string saved_build(ClassId id, const std::vector<int>& bases, const std::vector<int>& gear, int hc,
                               int maxbless, int athlete) {
    Sheet s = new_sheet(id);
    for (int i = 0; i < kRows; ++i) {
        const int lo = s.start[row_index(i)], hi = std::max<int>(s.start[row_index(i)], s.cap[row_index(i)]);
        // The remainder folds a draw of any size into lo to hi: with lo 10 and hi 14, a draw of 7
        // gives 10 + 7 % 5 = 12.
        s.rows[row_index(i)].base = to_text(lo + bases[row_index(i)] % (hi - lo + 1));
        s.rows[row_index(i)].gear = to_text(gear[row_index(i)]);
    }
    s.hc = static_cast<std::int16_t>(hc);
    s.maxbless = static_cast<std::int16_t>(maxbless);
    s.athl = athlete;
    calculate_Click(s);
    return character_file_text(s);
}

inline rc::Gen<std::string> builds() {
    return rc::gen::apply(
        [](int klass, std::vector<int> bases, std::vector<int> gear, int hc, int mb, int ath) {
            // The last draw is an index from 0 to 9, as inRange leaves out its upper end.
            static const int ladder[] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30};
            return saved_build(kAllClasses[row_index(klass)], bases, gear, hc, mb, ladder[ath]);
        },
        rc::gen::inRange(0, 3), rc::gen::container<std::vector<int>>(kRows, rc::gen::inRange(0, 1000)),
        rc::gen::container<std::vector<int>>(kRows, rc::gen::inRange(-50, 400)), rc::gen::inRange(0, 3),
        rc::gen::inRange(0, 3), rc::gen::inRange(0, 10));
}

}  // namespace quorvel::test
