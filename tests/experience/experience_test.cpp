/*
 * Checks what raised rows cost in experience and how the total is shown as a level, a level tip
 * and row tips. A level costs the whole part of a cubic raw cost, plus a surcharge once it lies
 * above a limit set by class and Hardcore state. The tables fix hand-worked figures, through
 * calculate_Click, through the cost functions themselves and through command scripts. The property
 * tests and the sweep over all rows then hold the separate routes to one figure together: counting
 * a row at once, calling Updt level by level, and adding up the tips.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "commands/commands.h"
#include "experience/experience.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;
using test::sheet_after;

struct CostCase {
    const char* name;
    ClassId id;
    // 0 is off, 1 is Hardcore and 2 its greyed state. In the warrior cases each step moves the
    // last level without surcharge up by 7: 115, 122, 129.
    std::int16_t hc;
    int row;
    int to;  // raised from the row's start
    double xp;
};

// The n-th level above a row's start costs Int((n + 5)^3 x factor). The factor is 0.1 for a skill,
// 0.2 for a stat and 0.3 for hitpoints, and a third more for the Seyan. So a warrior's first stat
// level costs Int(216 x 0.2) = 43 and a Seyan's first skill level Int(216 x 4 / 30) = 28.
TEST(LevelCost, ExperienceOfARowRaisedFromItsStart) {
    constexpr int skill = 7, other_skill = 20, stat = 3, hitpoints = 0;
    const CostCase cases[] = {
        {"warrior skill 1 -> 2", ClassId::warr, 0, skill, 2, 21},
        {"mage skill 1 -> 2", ClassId::mage, 0, skill, 2, 21},
        {"seyan skill 1 -> 2", ClassId::seyan, 0, skill, 2, 28},
        {"warrior stat 10 -> 11", ClassId::warr, 0, stat, 11, 43},
        {"seyan stat 10 -> 11", ClassId::seyan, 0, stat, 11, 57},
        {"mage hitpoints 10 -> 11", ClassId::mage, 0, hitpoints, 11, 64},
        {"seyan hitpoints 10 -> 11", ClassId::seyan, 0, hitpoints, 11, 86},
        {"warrior skill 1 -> 10", ClassId::warr, 0, skill, 10, 1076},
        {"seyan skill 1 -> 10", ClassId::seyan, 0, skill, 10, 1435},
        {"mage skill 1 -> 50", ClassId::mage, 0, skill, 50, 220478},
        {"seyan skill 1 -> 50", ClassId::seyan, 0, skill, 50, 293977},
        {"warrior skill 1 -> 100", ClassId::warr, 0, skill, 100, 2981093},
        {"seyan skill 1 -> 100", ClassId::seyan, 0, skill, 100, 3974803},
        {"warrior stat 10 -> 100", ClassId::warr, 0, stat, 100, 4158639},
        // Up to the class limit no level carries the surcharge; each level above it
        // adds factor x 3,000,000 to its cost.
        {"warrior skill 1 -> 115", ClassId::warr, 0, other_skill, 115, 5097886},
        {"warrior skill 1 -> 116", ClassId::warr, 0, other_skill, 116, 8270686},  // + 172,800 + 3,000,000
        {"warrior skill 1 -> 116, Hardcore", ClassId::warr, 1, other_skill, 116, 5270686},
        {"warrior skill 1 -> 122, Hardcore", ClassId::warr, 1, other_skill, 122, 6401523},
        {"warrior skill 1 -> 123, Hardcore", ClassId::warr, 1, other_skill, 123, 9606361},  // + 204,838 + 3,000,000
        {"warrior skill 1 -> 129, greyed Hardcore", ClassId::warr, 2, other_skill, 129, 7940512},
        {"warrior skill 1 -> 130, greyed Hardcore", ClassId::warr, 2, other_skill, 130, 11181122},
        {"mage stat 10 -> 116", ClassId::mage, 0, 6, 116, 13727644},    // + 273,526 + 6,000,000
        {"seyan skill 1 -> 101", ClassId::seyan, 0, 29, 101, 7129153},  // + 154,350 + 3,000,000
        {"seyan skill 1 -> 101, Hardcore", ClassId::seyan, 1, 29, 101, 4129153},
        {"seyan skill 1 -> 108, Hardcore", ClassId::seyan, 1, 29, 108, 8339064},  // + 187,323 + 3,000,000
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s = new_sheet(c.id);
        // This has to come before the calculation, because the state decides where the surcharge
        // starts. The other rows stay at their start and cost nothing, so xp is the cost of the
        // one raised row.
        set_hc_state(s, c.hc);
        s.rows[static_cast<std::size_t>(c.row)].base = std::to_string(c.to);
        calculate_Click(s);
        EXPECT_EQ(s.xp, c.xp);
    }
}

TEST(LevelCost, SingleLevelsAroundTheClassLimit) {
    struct LevelCase {
        const char* name;
        ClassId id;
        std::int16_t hc;
        int row;
        double level;
        double cost;
    };
    const LevelCase cases[] = {
        {"warrior skill 115", ClassId::warr, 0, 7, 115, 168515},  // Int(119^3 x 0.1)
        {"warrior skill 116", ClassId::warr, 0, 7, 116, 3172800},
        {"warrior skill 116, Hardcore", ClassId::warr, 1, 7, 116, 172800},
        {"warrior skill 122, Hardcore", ClassId::warr, 1, 7, 122, 200037},   // Int(126^3 x 0.1)
        {"warrior skill 123, Hardcore", ClassId::warr, 1, 7, 123, 3204838},  // Int(127^3 x 0.1) + 3,000,000
        {"mage stat 116", ClassId::mage, 0, 6, 116, 6273526},                // Int(111^3 x 0.2) + 6,000,000
        {"seyan skill 101", ClassId::seyan, 0, 7, 101, 3154350},
        {"seyan skill 101, Hardcore", ClassId::seyan, 1, 7, 101, 154350},
        {"seyan skill 107, Hardcore", ClassId::seyan, 1, 7, 107, 182350},   // Int(111^3 x 4 / 30)
        {"seyan skill 108, Hardcore", ClassId::seyan, 1, 7, 108, 3187323},  // Int(112^3 x 4 / 30) + 3,000,000
        {"seyan profession 100, its highest level", ClassId::seyan, 0, kProfession, 100, 449945},  // Int(104^3 x 0.4)
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s = new_sheet(c.id);
        set_hc_state(s, c.hc);
        // The raw cost loses its fraction before the surcharge is added. For warrior skill 116
        // that is Int(120^3 x 0.1) = 172,800, plus 3,000,000.
        EXPECT_EQ(int_part(raw_level_cost(s, c.row, c.level)) + level_surcharge(s, c.row, c.level), c.cost);
    }
    // The raw cost keeps its fraction, and EXPECT_EQ compares doubles exactly. On paper 6^3 x 0.3
    // is 64.8; regrouping the factors in raw_level_cost can change the last digit and fail here.
    EXPECT_EQ(raw_level_cost(new_sheet(ClassId::warr), 0, 11), 64.80000000000001);
}

// Zero experience reads as level 1, although its fourth root is 0. Trailing zeros are dropped, so
// 10000 gives 10 and 999 gives 5.622.
TEST(LevelCaption, FourthRootRoundedToFourDecimals) {
    const std::pair<double, const char*> cases[] = {
        {0, "1"},      {21, "2.1407"},      {999, "5.622"},       {1000, "5.6234"},
        {10000, "10"}, {220478, "21.6691"}, {1000000, "31.6228"},
    };
    for (const auto& [xp, caption] : cases) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(level_caption(xp), caption);
    }
}

// The worth is Int(xp / 1000), so anything below 1000 gives 0, and larger figures get a comma
// between thousands.
TEST(LevelTip, WorthOfAPointOfNegativeExperience) {
    const std::pair<double, const char*> cases[] = {
        {999, "Each point of negative experience is worth 0 experience."},
        {220478, "Each point of negative experience is worth 220 experience."},
        {1000000, "Each point of negative experience is worth 1,000 experience."},
    };
    for (const auto& [xp, tip] : cases) {
        Sheet s(ClassId::mage);
        s.xp = xp;
        update_level_tip(s);
        EXPECT_EQ(s.level_tip, tip);
    }
}

TEST(Experience, WorkedBuildOfTwoRaisedRows) {
    // The level tip is worked out from xp, so the click has to come before that hover. Both row
    // tips add up to the total: 321,282 + 220,478 = 541,760.
    const Json w = sheet_after("new warr\nbase 0 50\nbase 7 50\nclick calculate\nhover 0\nhover 7\nhover level");
    EXPECT_EQ(w["xp"], 541760);
    EXPECT_EQ(w["level"], "27.1301");
    EXPECT_EQ(w["rows"][0]["tip"], "Experience spent on this skill: 321,282");
    EXPECT_EQ(w["rows"][7]["tip"], "Experience spent on this skill: 220,478");
    EXPECT_EQ(w["level_tip"], "Each point of negative experience is worth 541 experience.");

    const Json s = sheet_after("new seyan\nbase 0 50\nbase 7 50\nclick calculate");
    EXPECT_EQ(s["xp"], 722361);
    EXPECT_EQ(s["level"], "29.1534");
}

TEST(Experience, TheTypicalEventOnAWarrior) {
    // One level costs 21 and lifts the final value to 2 + 6 = 8. The weapon caption stays at 12,
    // because base 2 has no whole ten.
    const Json s = sheet_after("new warr\nbase 7 2\nclick calculate");
    EXPECT_EQ(s["xp"], 21);
    EXPECT_EQ(s["level"], "2.1407");
    EXPECT_EQ(s["rows"][7]["mods"], "8");
    EXPECT_EQ(s["wv"], "Weapon: 12");
    EXPECT_EQ(s["ath"], "Athlete: 0");
    EXPECT_EQ(s["spd"], "Speed: 9");
    EXPECT_EQ(s["arm"], "Armor: 16");
}

// There is no click in these scripts: a hover works from the base text alone. Text that is no
// number, and a value at or below the start, cost 0, and a fraction buys no part of a level. The
// count has to be held to the cap, since a loop up to 1e300 would never end: past 2^53, adding 1
// can leave a double unchanged.
TEST(RowTip, ReadsTheTextAsTypedAndNeverWaits) {
    struct TipCase {
        const char* typed;
        int row;
        const char* tip;
    };
    const TipCase cases[] = {
        {"1", 7, "Experience spent on this skill: 0"},
        {"50", 7, "Experience spent on this skill: 220,478"},
        {"10.5", 0, "Experience spent on this skill: 0"},
        {"12.7", 0, "Experience spent on this skill: 166"},  // levels 11 and 12: 64 + 102
        {"", 7, "Experience spent on this skill: 0"},
        {"abc", 7, "Experience spent on this skill: 0"},
        {"-40", 7, "Experience spent on this skill: 0"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const Json s =
            sheet_after("new warr\nbase " + std::to_string(c.row) + " " + c.typed + "\nhover " + std::to_string(c.row));
        EXPECT_EQ(s["rows"][c.row]["tip"], c.tip);
    }
    // Far beyond the cap the levels stop at the cap.
    EXPECT_EQ(sheet_after("new warr\nbase 7 1e300\nhover 7")["rows"][7]["tip"],
              sheet_after("new warr\nbase 7 500\nhover 7")["rows"][7]["tip"]);
}

RC_GTEST_PROP(LevelCost, CountingARowEqualsUpdtLevelByLevel, ()) {
    const auto id = *rc::gen::elementOf(std::vector<ClassId>(kAllClasses.begin(), kAllClasses.end()));
    Sheet fast = new_sheet(id);
    fast.hc = *rc::gen::inRange<std::int16_t>(0, 3);
    // A running total from earlier rows, up to far beyond any real sheet.
    fast.xp = *rc::gen::oneOf(rc::gen::just(0.0), rc::gen::map(rc::gen::inRange<std::int64_t>(0, 1LL << 52),
                                                               [](std::int64_t v) { return static_cast<double>(v); }));
    Sheet slow = fast;
    const int row = *rc::gen::inRange(0, kRows);
    // The range starts at 0, below the start of the rows, where the loop runs no step and
    // count_levels must add nothing. The half checks that a fraction does not count as a further
    // level.
    const double last = *rc::gen::inRange(0, 600) + (*rc::gen::arbitrary<bool>() ? 0.5 : 0.0);
    // With a huge running total the rounding must match as well. Between 2^51 and 2^52 a double
    // moves in steps of 0.5, so adding 64.8 lands on 65 more, not on 64 after the cut.
    count_levels(fast, row, last);
    for (double v = fast.start[static_cast<std::size_t>(row)] + 1; v <= last; ++v) Updt(slow, v, row);
    RC_ASSERT(fast.xp == slow.xp);
}

// The tool tip adds the whole part of each level's raw cost, where Updt takes
// the whole part of the running total; the one count both use must give the
// tip's figure at every base of every row up to its cap.
TEST(RowExperience, EqualsTheTipsLevelByLevelSum) {
    for (ClassId id : kAllClasses) {
        for (std::int16_t hc : {0, 1}) {
            Sheet s = new_sheet(id);
            s.hc = hc;
            for (int row = 0; row < kRows; ++row) {
                const auto i = static_cast<std::size_t>(row);
                double sum = 0;
                for (int last = s.start[i] + 1; last <= s.cap[i]; ++last) {
                    // For totals of this size both ways of cutting agree, because the running
                    // total is whole before each level: Int(21 + 34.3) = 55 = 21 + 34.
                    sum += int_part(raw_level_cost(s, row, last)) + level_surcharge(s, row, last);
                    ASSERT_EQ(row_experience(s, row, last), sum)
                        << class_rules(id).tag << " hc " << hc << " row " << row << " base " << last;
                }
                // A row at its start has bought no level. The loop above begins one higher and
                // leaves this case out.
                EXPECT_EQ(row_experience(s, row, s.start[i]), 0) << "row " << row;
            }
        }
    }
}

RC_GTEST_PROP(RowTip, TipsOfAllRowsAddUpToXp, ()) {
    const auto id = *rc::gen::elementOf(std::vector<ClassId>(kAllClasses.begin(), kAllClasses.end()));
    Sheet s = new_sheet(id);
    const auto raised = *rc::gen::container<std::vector<std::pair<int, int>>>(
        rc::gen::pair(rc::gen::inRange(0, kRows), rc::gen::inRange(0, 520)));
    // A row can be drawn more than once, in which case the last value stands. Values below the
    // start and beyond the cap are drawn too, so the tip and the calculation have to limit them
    // alike.
    for (const auto& [row, value] : raised) s.rows[static_cast<std::size_t>(row)].base = std::to_string(value);
    calculate_Click(s);
    double sum = 0;
    for (int i = 0; i < kRows; ++i) {
        update_row_tip(s, i);
        // The figure is read back from the tip's text, without prefix and commas. std::stod throws
        // on an empty string, so a row that cost nothing must still show a 0.
        std::string digits;
        for (char c : s.rows[static_cast<std::size_t>(i)].tip.substr(kRowTipPrefix.size()))
            if (c != ',') digits += c;
        sum += std::stod(digits);
    }
    RC_ASSERT(sum == s.xp);
}

}  // namespace
}  // namespace quorvel
