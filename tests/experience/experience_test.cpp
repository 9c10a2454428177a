#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "convert.h"
#include "experience.h"
#include "recalc.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;
using test::sheet_after;

double xp_with(const std::string& tag, int row, int base) {
    return sheet_after("new " + tag + "\nbase " + std::to_string(row) + " " + std::to_string(base) +
                       "\nclick calculate")["xp"]
        .get<double>();
}

struct CostCase {
    const char* name;
    const char* tag;
    int row;
    int from;
    int to;
    double experience;
};

TEST(LevelCost, ExperienceOfLevelsThroughTheDriver) {
    constexpr int skill = 7, stat = 3, hitpoints = 0;
    const CostCase cases[] = {
        {"warrior skill 1 -> 2", "warr", skill, 1, 2, 21},
        {"mage skill 1 -> 2", "mage", skill, 1, 2, 21},
        {"seyan skill 1 -> 2", "seyan", skill, 1, 2, 28},
        {"warrior stat 10 -> 11", "warr", stat, 10, 11, 43},
        {"seyan stat 10 -> 11", "seyan", stat, 10, 11, 57},
        {"mage hitpoints 10 -> 11", "mage", hitpoints, 10, 11, 64},
        {"seyan hitpoints 10 -> 11", "seyan", hitpoints, 10, 11, 86},
        {"warrior skill 1 -> 10", "warr", skill, 1, 10, 1076},
        {"seyan skill 1 -> 10", "seyan", skill, 1, 10, 1435},
        {"mage skill 1 -> 50", "mage", skill, 1, 50, 220478},
        {"seyan skill 1 -> 50", "seyan", skill, 1, 50, 293977},
        {"warrior skill 1 -> 100", "warr", skill, 1, 100, 2981093},
        {"seyan skill 1 -> 100", "seyan", skill, 1, 100, 3974803},
        {"warrior stat 10 -> 100", "warr", stat, 10, 100, 4158639},
        {"warrior skill 115 -> 116, surcharged", "warr", 20, 115, 116, 3172800},
        {"warrior skill 114 -> 115, not surcharged", "warr", 20, 114, 115, 168515},  // Int(119^3 x 0.1)
        {"mage stat 115 -> 116, surcharged", "mage", 6, 115, 116, 6273526},
        {"seyan skill 100 -> 101, surcharged", "seyan", 29, 100, 101, 3154350},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = c.from == (c.row <= 6 ? 10 : 1) ? 0 : xp_with(c.tag, c.row, c.from);
        EXPECT_EQ(xp_with(c.tag, c.row, c.to) - before, c.experience);
    }
}

TEST(LevelCost, HardcoreMovesTheSurchargeThreshold) {
    // Counted on the C++ interface: the driver's Hardcore box comes with the commands.
    auto single_level = [](ClassId id, std::int16_t hc, int row, double level) {
        Sheet s = new_sheet(id);
        s.hc = hc;
        return int_part(raw_level_cost(s, row, level)) + level_surcharge(s, row, level);
    };
    EXPECT_EQ(single_level(ClassId::warr, 0, 7, 116), 3172800);
    EXPECT_EQ(single_level(ClassId::warr, 1, 7, 116), 172800);
    EXPECT_EQ(single_level(ClassId::seyan, 1, 7, 101), 154350);
    EXPECT_EQ(single_level(ClassId::warr, 0, 7, 115), int_part(raw_level_cost(new_sheet(ClassId::warr), 7, 115)));
    EXPECT_GT(single_level(ClassId::warr, 1, 7, 123), 3000000);
    EXPECT_LT(single_level(ClassId::warr, 1, 7, 122), 3000000);
    EXPECT_GT(single_level(ClassId::seyan, 1, 7, 108), 3000000);
    EXPECT_LT(single_level(ClassId::seyan, 1, 7, 107), 3000000);
    // Profession's highest level, 100, is never above a class limit.
    EXPECT_EQ(level_surcharge(new_sheet(ClassId::seyan), kProfession, 100), 0);
    EXPECT_EQ(raw_level_cost(new_sheet(ClassId::warr), 0, 11), 64.80000000000001);
}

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
    const Json s = sheet_after("new warr\nbase 7 2\nclick calculate");
    EXPECT_EQ(s["xp"], 21);
    EXPECT_EQ(s["level"], "2.1407");
    EXPECT_EQ(s["rows"][7]["mods"], "8");
    EXPECT_EQ(s["wv"], "Weapon: 12");
    EXPECT_EQ(s["ath"], "Athlete: 0");
    EXPECT_EQ(s["spd"], "Speed: 9");
    EXPECT_EQ(s["arm"], "Armor: 16");
}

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
    const double last = *rc::gen::inRange(0, 600) + (*rc::gen::arbitrary<bool>() ? 0.5 : 0.0);
    count_levels(fast, row, last);
    for (double v = fast.start[static_cast<std::size_t>(row)] + 1; v <= last; ++v) Updt(slow, v, row);
    RC_ASSERT(fast.xp == slow.xp);
}

RC_GTEST_PROP(RowTip, TipsOfAllRowsAddUpToXp, ()) {
    const auto id = *rc::gen::elementOf(std::vector<ClassId>(kAllClasses.begin(), kAllClasses.end()));
    Sheet s = new_sheet(id);
    const auto raised = *rc::gen::container<std::vector<std::pair<int, int>>>(
        rc::gen::pair(rc::gen::inRange(0, kRows), rc::gen::inRange(0, 520)));
    for (const auto& [row, value] : raised) s.rows[static_cast<std::size_t>(row)].base = std::to_string(value);
    calculate_Click(s);
    double sum = 0;
    for (int i = 0; i < kRows; ++i) {
        update_row_tip(s, i);
        std::string digits;
        for (char c : s.rows[static_cast<std::size_t>(i)].tip.substr(kRowTipPrefix.size()))
            if (c != ',') digits += c;
        sum += std::stod(digits);
    }
    RC_ASSERT(sum == s.xp);
}

}  // namespace
}  // namespace quorvel
