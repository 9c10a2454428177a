/*
 * Checks the numbers that get_mods works out from the typed texts: capped gear bonuses, the own
 * Bless value, final values and the red mark. The results build on each other: stats with their
 * gear feed the own Bless value, that value feeds a bonus back into the stats, and the stat totals
 * feed the skills. Most tests describe a Build, which make turns into a recalculated sheet, or run
 * a script through sheet_after; a few set up a sheet by hand and call get_mods on it directly.
 */
#include <gtest/gtest.h>

#include "build.h"
#include "derived/derived.h"
#include "sheet/convert.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Build;
using test::make;
using test::row;
using test::sheet_after;

struct StatExpect {
    int row;
    int bonus;
    const char* total;
    bool red;
};

// The last value is the gear text of row 35, which adds 5 to each stat: 20 becomes 25, and 70 with
// its gear of 40 cut to 35 becomes 110.
const Build kWarriorStats{ClassId::warr, {{3, "20"}, {4, "30"}, {5, "60", "20"}, {6, "70", "40"}}, "5"};
const Build kMageStats{ClassId::mage, {{21, "50", "10"}, {3, "60", "10"}, {4, "70", "40"}, {5, "20"}, {6, "15"}}};

TEST(GetMods, StatBonusesAndTotalsOfTheWorkedBuilds) {
    Build warrior_ticked = kWarriorStats;
    warrior_ticked.max_bless = true;
    Build mage_ticked = kMageStats;
    mage_ticked.max_bless = true;
    // The tick fills a Warrior's bonus to Int(base / 2) whatever the gear gives: base 60 with gear
    // 20 gets 30. A Mage gets a bless half beside the gear half: base 60 with gear 10 gets 10 + 30
    // = 40.
    const std::tuple<const char*, Build, std::vector<StatExpect>> cases[] = {
        {"warrior",
         kWarriorStats,
         {{3, 0, "25", false}, {4, 0, "35", false}, {5, 20, "85", false}, {6, 35, "110", true}}},
        {"warrior ticked",
         warrior_ticked,
         {{3, 10, "35", true}, {4, 15, "50", true}, {5, 30, "95", true}, {6, 35, "110", true}}},
        {"mage", kMageStats, {{3, 39, "99", false}, {4, 64, "134", false}, {5, 10, "30", false}, {6, 7, "22", false}}},
        {"mage ticked",
         mage_ticked,
         {{3, 40, "100", false}, {4, 70, "140", true}, {5, 10, "30", false}, {6, 7, "22", false}}},
        {"seyan fresh",
         Build{ClassId::seyan, {}},
         {{3, 1, "11", false}, {4, 1, "11", false}, {5, 1, "11", false}, {6, 1, "11", false}}},
        // Own Bless value 1 + Int(300 / 5) = 61, cut to 1 + 15 = 16: a bless bonus of 4.
        {"mage, own Bless value cut below base 8",
         Build{ClassId::mage, {{21, "1"}, {3, "100"}, {4, "100"}}},
         {{3, 4, "104", false}, {4, 4, "104", false}, {5, 4, "14", false}, {6, 4, "14", false}}},
        // 10 + Int(600 / 5) = 130, cut to 3 x 10 = 30: a bless bonus of 7, 5 on a base-10 stat.
        {"mage, own Bless value cut from base 8",
         Build{ClassId::mage, {{21, "10"}, {3, "200"}, {4, "200"}}},
         {{3, 7, "207", false}, {4, 7, "207", false}, {5, 5, "15", false}, {6, 5, "15", false}}},
        {"seyan, own Bless value cut below base 8",
         Build{ClassId::seyan, {{21, "1"}, {3, "100"}, {4, "100"}}},
         {{3, 4, "104", false}, {4, 4, "104", false}, {5, 4, "14", false}, {6, 4, "14", false}}},
        // Seyan'Du: 7 reaches the cap Int(7.25) of a base-10 stat, which turns it red.
        {"seyan, own Bless value cut from base 8",
         Build{ClassId::seyan, {{21, "10"}, {3, "200"}, {4, "200"}}},
         {{3, 7, "207", false}, {4, 7, "207", false}, {5, 7, "17", true}, {6, 7, "17", true}}},
    };
    for (const auto& [name, build, expects] : cases) {
        SCOPED_TRACE(name);
        const Sheet s = make(build);
        for (const StatExpect& e : expects) {
            SCOPED_TRACE("row " + std::to_string(e.row));
            EXPECT_EQ(s.bonus[static_cast<std::size_t>(e.row)], e.bonus);
            EXPECT_EQ(row(s, e.row).mods, e.total);
            EXPECT_EQ(row(s, e.row).gear_color == TextColor::red, e.red);
        }
    }
    EXPECT_EQ(make(Build{ClassId::mage, {{21, "1"}, {3, "100"}, {4, "100"}}}).bless, 16);
    EXPECT_EQ(make(Build{ClassId::seyan, {{21, "10"}, {3, "200"}, {4, "200"}}}).bless, 30);
    // 50 + Int((70 + 105 + 105) / 5) + gear 10 = 116. The stats enter with their capped gear but
    // without the bless bonus, so the value does not feed on itself. Int(116 / 4) = 29 then goes
    // to the stats, cut to Int(base / 2) where that is less.
    EXPECT_EQ(make(kMageStats).bless, 116);
    EXPECT_EQ(make(kMageStats).bonus[kBlessRow], 10);
    EXPECT_EQ(make(mage_ticked).bless, 1000);
    EXPECT_EQ(make(warrior_ticked).bless, 1000);
}

TEST(GetMods, GearTextsAreNormalised) {
    struct GearCase {
        const char* typed;
        // The box gets a whole number back, rounded down but not capped: 1e3 shows 1000 while the
        // bonus stops at 50.
        const char* shown;
        int bonus;
    };
    // Row 3 of a Warrior at base 100: cap 50, so small values pass through.
    const GearCase cases[] = {
        {"", "0", 0},    {"abc", "0", 0},    {"007", "7", 7},   {" 5 ", "5", 5}, {"2.50", "2", 2},
        {"2.7", "2", 2}, {"-2.5", "-3", -3}, {"1e1", "10", 10}, {"+4", "4", 4},  {"1e3", "1000", 50},
    };
    for (const GearCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto s = sheet_after(std::string("new warr\nbase 3 100\ngear 3 ") + c.typed + "\nclick calculate");
        EXPECT_EQ(s["rows"][3]["gear"], c.shown);
        EXPECT_EQ(s["rows"][3]["bonus"], c.bonus);
        EXPECT_EQ(s["rows"][3]["mods"], std::to_string(100 + c.bonus));
    }
    const auto neg = sheet_after("new warr\ngear 7 -2.5\nclick calculate");
    EXPECT_EQ(neg["rows"][7]["gear"], "-3");
    // At base 1 the cap is 0, but it bounds the bonus from above only, so -3 counts in full.
    EXPECT_EQ(neg["rows"][7]["bonus"], -3);
    EXPECT_FALSE(neg["rows"][7]["gear_red"]);
}

TEST(GetMods, ProfessionGearAddsItsIntegerPartToEachStat) {
    const std::pair<const char*, const char*> cases[] = {{"4.9", "4"}, {"-0.5", "-1"}, {"2.50", "2"}, {"abc", "0"}};
    for (const auto& [typed, shown] : cases) {
        SCOPED_TRACE(typed);
        const auto s = sheet_after(std::string("new warr\ngear 35 ") + typed + "\nclick calculate");
        EXPECT_EQ(s["rows"][35]["gear"], shown);
        // The expected addend is the rounded text: -0.5 becomes -1 and lowers each stat to 9. Row
        // 0 is not a stat and stays at 10.
        const int add = std::stoi(shown);
        for (int k = 3; k <= 6; ++k) EXPECT_EQ(s["rows"][k]["mods"], std::to_string(10 + add));
        EXPECT_EQ(s["rows"][0]["mods"], "10");
    }
}

TEST(GetMods, CapsTheGearBonusAndMarksItRed) {
    struct CapCase {
        const char* name;
        const char* tag;
        int row;
        const char* base;
        const char* gear;
        int bonus;
        bool red;
    };
    // The cap is half the base, or 0.725 of it for a Seyan'Du, rounded down. Gear that reaches it
    // turns red: at base 1 the cap is 0, so gear 3 gives a bonus of 0 in red, yet gear 0 stays
    // black. Downwards just the 16-bit range applies, which holds -99999 at -32768.
    const CapCase cases[] = {
        {"warrior stat 10, gear at cap", "warr", 3, "10", "5", 5, true},
        {"warrior stat 10, gear below cap", "warr", 3, "10", "4", 4, false},
        {"warrior stat 10, gear above cap", "warr", 3, "10", "9", 5, true},
        {"warrior skill 1, any gear", "warr", 7, "1", "3", 0, true},
        {"warrior skill 1, no gear", "warr", 7, "1", "0", 0, false},
        {"mage skill 1, any gear", "mage", 29, "1", "3", 0, true},
        {"seyan skill 40", "seyan", 29, "40", "100", 29, true},
        {"seyan skill 10", "seyan", 29, "10", "100", 7, true},
        {"seyan skill 10 below cap", "seyan", 29, "10", "6", 6, false},
        {"hitpoints 50", "warr", 0, "50", "30", 25, true},
        // At the cap exactly on rows that the bless step never marks again.
        {"warrior hitpoints 20, gear at cap", "warr", 0, "20", "10", 10, true},
        {"warrior hitpoints 20, gear below cap", "warr", 0, "20", "9", 9, false},
        {"warrior skill 10, gear at cap", "warr", 7, "10", "5", 5, true},
        {"warrior skill 10, gear below cap", "warr", 7, "10", "4", 4, false},
        {"mage mana 20, gear at cap", "mage", 2, "20", "10", 10, true},
        {"mage skill 10, gear at cap", "mage", 7, "10", "5", 5, true},
        {"seyan endurance 20, gear at cap", "seyan", 1, "20", "14", 14, true},
        {"seyan skill 40, gear at cap", "seyan", 29, "40", "29", 29, true},
        {"seyan skill 40, gear below cap", "seyan", 29, "40", "28", 28, false},
        {"negative gear counts in full", "warr", 0, "50", "-30", -30, false},
        {"gear above the 16-bit range", "warr", 7, "50", "99999", 25, true},
        {"gear below the 16-bit range", "warr", 7, "50", "-99999", -32768, false},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = sheet_after(std::string("new ") + c.tag + "\nbase " + std::to_string(c.row) + " " + c.base +
                                   "\ngear " + std::to_string(c.row) + " " + c.gear + "\nclick calculate");
        EXPECT_EQ(s["rows"][c.row]["bonus"], c.bonus);
        EXPECT_EQ(s["rows"][c.row]["gear_red"], c.red);
    }
    // A pool and a skill at their caps on one sheet.
    const auto s = sheet_after("new warr\nbase 0 20\ngear 0 10\nbase 7 10\ngear 7 5\nclick calculate");
    EXPECT_TRUE(s["rows"][0]["gear_red"]);
    EXPECT_TRUE(s["rows"][7]["gear_red"]);
}

TEST(GetMods, MaxingBlessOnAWarriorFillsEveryStatWhateverItsGear) {
    const Sheet s = make(Build{ClassId::warr, {{3, "40", "-5"}, {4, "41"}, {5, "10", "3"}}, "0", 0, true});
    // The tick's bonus is not added to the gear: 40 with gear -5 gets 20, not 15, and 41 gets
    // Int(41 / 2) = 20 as well.
    EXPECT_EQ(s.bonus[3], 20);
    EXPECT_EQ(s.bonus[4], 20);
    EXPECT_EQ(s.bonus[5], 5);
    for (int k = 3; k <= 6; ++k) EXPECT_EQ(row(s, k).gear_color, TextColor::red) << k;
}

TEST(GetMods, ANegativeBlessGearLowersTheStats) {
    // Own Bless value 7 - 20 = -13; Int(-13 / 4) = -4 on each stat.
    const Sheet s = make(Build{ClassId::mage, {{21, "1", "-20"}}});
    EXPECT_EQ(s.bless, -13);
    // 10 - 4 = 6; cutting -3.25 towards zero instead of rounding down would give 7.
    for (int k = 3; k <= 6; ++k) EXPECT_EQ(row(s, k).mods, "6") << k;
}

TEST(GetMods, AnOwnBlessValueOf1000IsNotTakenForMaxingBless) {
    // Own Bless value min(300 + Int((1500 + 1010 + 1010) / 5), 900) + 100 = 1000,
    // the figure that stands for the tick; with the Bless gear at 50 it is 950
    // and the Wisdom at 500 gets Int(950 / 4) = 237 instead of 250.
    Sheet s = make(Build{ClassId::mage, {{21, "300", "100"}, {3, "500"}}, "1000"});
    EXPECT_EQ(s.bless, 1000);
    EXPECT_EQ(row(s, 3).mods, "1750");
    // The sheet is reused with bless still at 1000. A recalculation that read this figure as the
    // tick would keep it instead of working the value out again.
    s.rows[21].gear = "50";
    calculate_Click(s);
    EXPECT_EQ(s.bless, 950);
    EXPECT_EQ(row(s, 3).mods, "1737");
}

TEST(GetMods, WarriorBlessIsZeroUnlessTicked) {
    Sheet s = new_sheet(ClassId::warr);
    // A leftover value must not survive, so get_mods has to write bless for a Warrior too.
    s.bless = 999;
    get_mods(s);
    EXPECT_EQ(s.bless, 0);
}

TEST(GetMods, MageStatGearIsRedExactlyWhenBothHalvesAreFull) {
    struct ColourCase {
        const char* name;
        const char* base;
        const char* gear;
        const char* gear35;
        const char* final_value;
        bool red;
    };
    // Agility, Maxing Bless ticked: the bless half is always Int(base / 2).
    const ColourCase cases[] = {
        {"full gear half", "20", "10", "0", "40", true},
        {"gear one short", "20", "9", "0", "39", false},
        {"one over through gear(35)", "20", "10", "1", "41", false},
        {"the 20 from gear(35) and bless", "20", "0", "10", "40", true},
        // An odd base: each half is Int(21 / 2) = 10, so full is 41, not 42.
        {"odd base, both halves full", "21", "10", "0", "41", true},
        {"odd base, gear one short", "21", "9", "0", "40", false},
        {"odd base, one over through gear(35)", "21", "10", "1", "42", false},
    };
    // Red asks for equality with base + 2 x Int(base / 2), not for reaching it: on base 20 a final
    // value of 40 is red and 41 is black. Where the points come from does not matter, so 10 from
    // gear(35) turns the row red with its own gear at 0.
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Sheet s = make(Build{ClassId::mage, {{5, c.base, c.gear}}, c.gear35, 0, true});
        EXPECT_EQ(row(s, 5).mods, c.final_value);
        EXPECT_EQ(row(s, 5).gear_color == TextColor::red, c.red);
    }
    // Unticked, Intuition 70 with gear 40 is above its cap yet black.
    const Sheet s = make(kMageStats);
    EXPECT_EQ(row(s, 4).gear_color, TextColor::black);
}

TEST(GetMods, FinalValuesOfTheWorkedWarrior) {
    const Sheet s = make(test::worked_warrior());
    // Row 9 is 80 + Int((35 + 85 + 110) / 5) + 12 = 138. Row 10 would come to 30 + 61 = 91 and is
    // cut to 3 x 30 = 90; row 7 stops at 1 + 15 = 16.
    const std::pair<int, const char*> finals[] = {{0, "75"},  {7, "16"},   {8, "101"}, {9, "138"}, {10, "90"},
                                                  {12, "60"}, {13, "131"}, {19, "96"}, {20, "86"}};
    for (const auto& [i, value] : finals) EXPECT_EQ(row(s, i).mods, value) << "row " << i;
    EXPECT_EQ(row(s, 0).gear_color, TextColor::red);
    // The hidden Staff still gets its final value.
    EXPECT_EQ(row(s, 11).mods, "16");
    EXPECT_FALSE(row(s, 11).shown);
}

TEST(GetMods, SkillLimitsBeforeTheBonus) {
    struct LimitCase {
        const char* base;
        const char* gear;
        const char* final_value;
    };
    // Stats at 100 each (Warrior): the stat part is 60 for every skill.
    const LimitCase cases[] = {
        {"1", "0", "16"}, {"7", "0", "22"}, {"8", "0", "24"}, {"40", "0", "100"}, {"8", "4", "28"}, {"30", "-5", "85"},
    };
    // A base below 8 is limited to base + 15, one from 8 on to 3 x base: 7 gives 22 and 8 gives
    // 24. Gear is added after the limit, so 30 with gear -5 ends at 90 - 5 = 85.
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " / " + c.gear);
        const Sheet s =
            make(Build{ClassId::warr, {{3, "100"}, {4, "100"}, {5, "100"}, {6, "100"}, {29, c.base, c.gear}}});
        EXPECT_EQ(row(s, 29).mods, c.final_value);
    }
}

TEST(GetMods, RepairsABaseTextItIsHandedDirectly) {
    Sheet s = new_sheet(ClassId::mage);
    s.rows[5].base = "abc";
    s.rows[20].base = "";
    s.rows[35].base = "zz";
    // No recalculation runs before this call, so get_mods meets the raw texts. A stat falls back
    // to 10 and a skill to 1, while row 35 is left as typed.
    get_mods(s);
    EXPECT_EQ(s.rows[5].base, "10");
    EXPECT_EQ(s.rows[20].base, "1");
    EXPECT_EQ(s.rows[35].base, "zz");
    // The repaired 10 is already in use here, with Int(7 / 4) = 1 from the own Bless value on top.
    EXPECT_EQ(s.rows[5].mods, "11");
}

TEST(GetMods, EverySkillTakesItsThreeStats) {
    // W Wisdom, I Intuition, A Agility, S Strength, for rows 7..34.
    const char* table[] = {"IAS", "ASS", "IAS", "ASS", "ASS", "ISS", "AAS", "IAS", "IAS", "IAS",
                           "IAS", "IAS", "IAS", "IAS", "WII", "WII", "WII", "WII", "WII", "WII",
                           "WII", "WIS", "WII", "WII", "IAA", "SSS", "WWW", "WIS"};
    // The index of a letter is the row of its stat minus 3.
    const std::string letters = "WIAS";
    for (int stat = 3; stat <= 6; ++stat) {
        SCOPED_TRACE("stat " + std::to_string(stat));
        // Every skill at base 40 (limit 120), the raised stat at 100: 90 / 5 more per use.
        Build b{ClassId::warr, {{stat, "100"}}};
        for (int i = 7; i <= 34; ++i) b.rows.push_back({i, "40"});
        const Sheet s = make(b);
        for (int i = 7; i <= 34; ++i) {
            const std::string stats = table[i - 7];
            // The three stats are added up, so what counts is how often a letter occurs, not its
            // place.
            const auto uses = std::count(stats.begin(), stats.end(), letters[static_cast<std::size_t>(stat - 3)]);
            // Three uses give 40 + 300 / 5 = 100, still under 120, so the limit cannot hide a use.
            // An unticked Warrior has no bless bonus that could disturb the sum.
            EXPECT_EQ(row(s, i).mods, std::to_string(40 + (30 + 90 * uses) / 5)) << "row " << i;
        }
    }
}

}  // namespace
}  // namespace quorvel
