/*
 * Checks the state of a character sheet for each class: the figures a new sheet opens with, the
 * limits of its rows, and which rows stay hidden. The FreshSheet tests run driver scripts and read
 * the JSON dump, while the Catalogue and RaceSet tests call the rules and recalculation functions
 * directly. Rows are addressed by number throughout, so the row order is part of what is tested.
 * The expected hidden rows are listed by hand for both groups.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "recalc/recalc.h"
#include "sheet/rules.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;
using test::sheet_after;

struct FreshCase {
    const char* tag;
    // Row numbers, counted from 0 in the order of the captions table in the test below.
    std::vector<int> hidden;
    // The cap of rows 0 to 2 while the hardcore state is 0; the other rows have caps that do not
    // depend on the class.
    int limit;
    // The rows left after the hidden ones: the warrior hides 11 of 36, which leaves 25.
    int shown;
    const char* stat_final;  // Mage and Seyan'Du get the own Bless value on a fresh sheet
    const char* wv;
    const char* arm;
    const char* spd;
};

const FreshCase kFresh[] = {
    {"warr", {2, 11, 21, 22, 23, 24, 25, 26, 27, 28, 33}, 115, 25, "10", "Weapon: 12", "Armor: 16", "Speed: 9"},
    {"mage", {9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 32}, 115, 24, "11", "Weapon: 11", "Armor: 5.35", "Speed: 6"},
    {"seyan", {11, 12, 28}, 100, 33, "11", "Weapon: 12", "Armor: 16", "Speed: 9"},
};

TEST(FreshSheet, EveryClassOpensWithItsRulesAndFigures) {
    const char* captions[kRows] = {
        "Hitpoints",    "Endurance",    "Mana",         "Wisdom",   "Intuition",  "Agility",
        "Strength",     "Dagger",       "Hand to Hand", "Sword",    "Two-Handed", "Staff",
        "Rage",         "Armor Skill",  "Attack",       "Parry",    "Warcry",     "Tactics",
        "Surround Hit", "Body Control", "Speed Skill",  "Bless",    "Heal",       "Freeze",
        "Magic Shield", "Lightning",    "Fire",         "Pulse",    "Duration",   "Bartering",
        "Perception",   "Stealth",      "Regenerate",   "Meditate", "Immunity",   "Profession"};
    for (const FreshCase& c : kFresh) {
        SCOPED_TRACE(c.tag);
        const Json s = sheet_after(std::string("new ") + c.tag);
        EXPECT_EQ(s["class"], c.tag);
        EXPECT_EQ(s["xp"], 0);
        EXPECT_EQ(s["level"], "1");
        EXPECT_EQ(s["level_tip"], "");
        EXPECT_EQ(s["athl"], 0);
        EXPECT_EQ(s["hc"], 0);
        EXPECT_EQ(s["maxbless"], 0);
        EXPECT_EQ(s["ath"], "Athlete: 0");
        EXPECT_EQ(s["wv"], c.wv);
        EXPECT_EQ(s["arm"], c.arm);
        EXPECT_EQ(s["spd"], c.spd);
        EXPECT_EQ(s["model"], "");
        EXPECT_FALSE(s["save_enabled"]);
        EXPECT_FALSE(s["load_enabled"]);
        EXPECT_TRUE(s["athup_visible"]);
        EXPECT_FALSE(s["athdown_visible"]);
        EXPECT_TRUE(s["messages"].empty());

        int shown = 0;
        for (int i = 0; i < kRows; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const Json& r = s["rows"][i];
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            const std::string start = i <= 6 ? "10" : "1";
            EXPECT_EQ(r["name"], captions[i]);
            EXPECT_EQ(r["tip"], "Experience spent on this skill: 0");
            EXPECT_EQ(r["base"], start);
            EXPECT_EQ(r["gear"], "0");
            EXPECT_FALSE(r["gear_red"]);
            // The condition before the first question mark is the whole "i <= 2 || i == 35". Rows
            // 0 to 2 and 35 get factor 3, rows 3 to 6 get 2, and the rest get 1.
            EXPECT_EQ(r["factor"], i <= 2 || i == 35 ? 3 : i <= 6 ? 2 : 1);
            EXPECT_EQ(r["start"], i <= 6 ? 10 : 1);
            EXPECT_EQ(r["cap"], i <= 2 ? c.limit : i == 35 ? 100 : 500);
            EXPECT_EQ(r["shown"], !hidden);
            // Row 13 has no gear box in any class, even where the row itself is shown.
            EXPECT_EQ(r["gear_shown"], !hidden && i != 13);
            EXPECT_EQ(r["up_visible"], !hidden);
            EXPECT_EQ(r["up_enabled"], !hidden);
            // Each base is still at its start value, so there is nothing to take back and "-"
            // stays out of sight. Its enabled flag is separate and already set on the rows that
            // are shown.
            EXPECT_FALSE(r["down_visible"]);
            EXPECT_EQ(r["down_enabled"], !hidden);
            // Row 35 has no final value and no bonus. The dump must give null for both, not "0" or
            // an empty text.
            if (i == 35) {
                EXPECT_TRUE(r["mods"].is_null());
                EXPECT_TRUE(r["bonus"].is_null());
            } else if (i <= 2) {
                EXPECT_EQ(r["mods"], "10");
            } else if (i <= 6) {
                EXPECT_EQ(r["mods"], c.stat_final);
            } else {
                EXPECT_EQ(r["mods"], "7");
            }
            shown += !hidden;
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(FreshSheet, BlessValueOfAFreshSheet) {
    EXPECT_EQ(sheet_after("new warr")["bless"], 0);
    EXPECT_EQ(sheet_after("new mage")["bless"], 7);
    EXPECT_EQ(sheet_after("new seyan")["bless"], 7);
    // Seyan'Du stats get the bless bonus 1, under their cap Int(7.25).
    EXPECT_EQ(sheet_after("new seyan")["rows"][3]["bonus"], 1);
}

TEST(FreshSheet, ANewSheetReplacesTheOldOneCompletely) {
    const Json fresh = sheet_after("new seyan");
    // The first part of the script changes bases, gear, computed figures and a tool tip before it
    // asks for a new sheet. Comparing the whole dumps catches a field that survives, including
    // fields no other test names.
    const Json again = sheet_after("new seyan\nbase 0 50\ngear 7 3\nbase 21 40\nclick calculate\nhover 0\nnew seyan");
    EXPECT_EQ(again, fresh);
}

// The state counts as a number, not as a yes or no: each step adds 7, so Seyan'Du goes from 100 to
// 107 to 114. Only rows that take the class limit move with it; row 34 keeps its 500.
TEST(Catalogue, ClassLimitFollowsTheHardcoreStateByItsNumber) {
    EXPECT_EQ(class_limit(ClassId::warr, 0), 115);
    EXPECT_EQ(class_limit(ClassId::mage, 1), 122);
    EXPECT_EQ(class_limit(ClassId::seyan, 1), 107);
    EXPECT_EQ(class_limit(ClassId::seyan, 2), 114);
    EXPECT_EQ(row_cap(ClassId::seyan, 0, 1), 107);
    EXPECT_EQ(row_cap(ClassId::seyan, 34, 1), 500);
    for (ClassId id : kAllClasses) {
        EXPECT_EQ(row_cap(id, kProfession, 0), 100);
        // The fixed cap of 100 must not exceed the class limit. Seyan'Du is the tight case, with a
        // limit of exactly 100.
        EXPECT_LE(row_cap(id, kProfession, 0), class_limit(id, 0));
    }
    EXPECT_EQ(class_from_tag("seyan"), ClassId::seyan);
    // Tags are matched with their case, so a capital letter makes one unknown.
    EXPECT_FALSE(class_from_tag("Warr"));
}

struct HiddenRows {
    ClassId id;
    std::vector<int> rows;
};

// Written out, not taken from the rules tables the code walks.
const HiddenRows kHidden[] = {
    {ClassId::warr, {2, 11, 21, 22, 23, 24, 25, 26, 27, 28, 33}},
    {ClassId::mage, {9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 32}},
    {ClassId::seyan, {11, 12, 28}},
};

bool in(const std::vector<int>& rows, int i) { return std::find(rows.begin(), rows.end(), i) != rows.end(); }

// The visible and enabled flags are separate fields, so a hidden row needs all of them off. The
// EXPECT checks do not stop at the first failure and report every flag that is wrong.
void expect_all_six_hidden(const Row& r) {
    EXPECT_FALSE(r.shown);
    EXPECT_FALSE(r.gear_shown);
    EXPECT_FALSE(r.up_visible);
    EXPECT_FALSE(r.up_enabled);
    EXPECT_FALSE(r.down_visible);
    EXPECT_FALSE(r.down_enabled);
}

TEST(RaceSet, HidesOnlyTheClassRowsAndNeverShowsAnything) {
    for (const HiddenRows& c : kHidden) {
        SCOPED_TRACE(std::string(class_rules(c.id).tag));
        for (int i = 0; i < kRows; ++i) EXPECT_EQ(is_hidden_row(c.id, i), in(c.rows, i)) << "row " << i;

        Sheet s(c.id);
        // Row 13 is hidden by hand first. The warrior and Seyan'Du lists do not contain it, so if
        // race_set switched rows on as well as off, the row would reappear for these classes.
        race(s, 13);
        expect_all_six_hidden(s.rows[13]);
        race_set(s);
        for (int i = 0; i < kRows; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const Row& r = s.rows[static_cast<std::size_t>(i)];
            if (i == 13 || in(c.rows, i)) {
                expect_all_six_hidden(r);
            } else {
                EXPECT_TRUE(r.shown);
                EXPECT_TRUE(r.up_visible);
                EXPECT_TRUE(r.up_enabled);
            }
        }
    }
}

TEST(RaceSet, ARecalculationNeverShowsAHiddenRowsControls) {
    // At the start (only "+" would show), in between (both), at the cap (only "-"),
    // and repaired from a text that is not a number.
    for (const char* base : {"1", "10", "60", "600", "abc"}) {
        for (const HiddenRows& c : kHidden) {
            SCOPED_TRACE(std::string(class_rules(c.id).tag) + ", every base " + base);
            Sheet s = new_sheet(c.id);
            // All rows get the same text, whatever their own range. "10" is the start of rows 0 to
            // 6 but lies above the start of the others, and "600" is over the highest cap, 500.
            for (Row& r : s.rows) r.base = base;
            calculate_Click(s);
            for (int i = 0; i < kRows; ++i) {
                SCOPED_TRACE("row " + std::to_string(i));
                const Row& r = s.rows[static_cast<std::size_t>(i)];
                if (in(c.rows, i)) {
                    expect_all_six_hidden(r);
                } else {
                    EXPECT_TRUE(r.shown);
                    EXPECT_EQ(r.gear_shown, i != 13);
                    // Which of the two buttons is visible depends on the base, so for shown rows
                    // only the enabled flags are checked, as they hold for each of the five texts.
                    EXPECT_TRUE(r.up_enabled);
                    EXPECT_TRUE(r.down_enabled);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
