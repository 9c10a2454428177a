/*
 * Plays the sheet's events, mostly as script lines and in places by calling the handler on a
 * Sheet, and compares the state they leave. The events differ in how far they recalculate, and
 * much of the checking is about that: a row button or the Hardcore tick brings the experience up
 * to date, the Maxing Bless tick refreshes just the derived values, a double click writes one gear
 * text, and focus merely disables two buttons. A click calculate in a script therefore marks the
 * point where typed texts are taken into account.
 */
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "recalc/recalc.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;
using test::run_script_text;
using test::sheet_after;

struct ButtonCase {
    const char* name;
    const char* script;
    int row;
    // The text expected after the script has run, not the one typed.
    const char* base;
    bool up_visible;
    bool down_visible;
};

TEST(RowButtons, StepOneAndStopAtTheEnds) {
    // Hardcore lifts these limits by 7, so Hitpoints at 115 get their + back when it is ticked;
    // unticking recalculates and cuts 120 back to 115. A + that would pass the limit stops on it:
    // 99.5 gives 100.
    const ButtonCase cases[] = {
        {"skill 1 +", "new warr\nclick up 7", 7, "2", true, true},
        {"skill 499 +", "new warr\nbase 7 499\nclick calculate\nclick up 7", 7, "500", false, true},
        {"skill 2 -", "new warr\nbase 7 2\nclick calculate\nclick down 7", 7, "1", true, false},
        {"stat 11 -", "new mage\nbase 3 11\nclick calculate\nclick down 3", 3, "10", true, false},
        {"hitpoints 114 +", "new warr\nbase 0 114\nclick calculate\nclick up 0", 0, "115", false, true},
        {"hitpoints at 115, Hardcore ticked", "new warr\nbase 0 115\nclick calculate\nclick hc", 0, "115", true, true},
        {"hitpoints 120 with Hardcore, unticked", "new warr\nclick hc\nbase 0 120\nclick calculate\nclick hc", 0, "115",
         false, true},
        {"seyan mana at 100", "new seyan\nbase 2 100\nclick calculate", 2, "100", false, true},
        {"seyan mana at 100, Hardcore ticked", "new seyan\nbase 2 100\nclick calculate\nclick hc", 2, "100", true,
         true},
        {"profession 99.5 +", "new mage\nbase 35 99.5\nclick calculate\nclick up 35", 35, "100", false, true},
        {"+ on an unreadable text counts from the start", "new warr\nbase 7 abc\nclick up 7", 7, "2", true, true},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json s = sheet_after(c.script);
        const Json& r = s["rows"][c.row];
        EXPECT_EQ(r["base"], c.base);
        EXPECT_EQ(r["up_visible"], c.up_visible);
        EXPECT_EQ(r["down_visible"], c.down_visible);
    }
    EXPECT_EQ(sheet_after("new seyan\nclick hc")["rows"][2]["cap"], 107);
    EXPECT_EQ(sheet_after("new seyan\nclick hc\nclick hc")["rows"][2]["cap"], 100);
}

TEST(RowButtons, TheTypicalEventWithAClick) {
    const Json s = sheet_after("new warr\nclick up 7");
    EXPECT_EQ(s["xp"], 21);
    EXPECT_EQ(s["level"], "2.1407");
    // Base 2 plus Int((10 + 10 + 10) / 5) = 6 from the three stats. The script has no click
    // calculate, because the button recalculates by itself.
    EXPECT_EQ(s["rows"][7]["mods"], "8");
    EXPECT_EQ(s["wv"], "Weapon: 12");
    EXPECT_EQ(s["spd"], "Speed: 9");
    EXPECT_EQ(s["arm"], "Armor: 16");
}

TEST(AthleteButtons, ClimbAndDescendTheLadder) {
    // The first step jumps from 0 to 6; the later ones add 3.
    const int up_steps[] = {6, 9, 12, 15, 18, 21, 24, 27, 30};
    std::string script = "new seyan\n";
    for (int i = 0; i < 9; ++i) script += "click athup\ndump\n";
    for (int i = 0; i < 9; ++i) script += "click athdown\ndump\n";
    const auto run = run_script_text(script);
    ASSERT_EQ(run.dumps.size(), 18u);
    for (int i = 0; i < 18; ++i) {
        // Steps 9 to 16 read the list backwards, from 27 at index 7 to 6 at index 0. Step 17 is
        // the drop from 6 to 0, a value the list does not hold.
        const int athl = i < 9 ? up_steps[i] : (i == 17 ? 0 : up_steps[16 - i]);
        SCOPED_TRACE("step " + std::to_string(i) + ", athlete " + std::to_string(athl));
        const Json& s = run.dumps[static_cast<std::size_t>(i)];
        EXPECT_EQ(s["athl"], athl);
        EXPECT_EQ(s["ath"], "Athlete: " + std::to_string(athl));
        EXPECT_EQ(s["athup_visible"], athl != 30);
        EXPECT_EQ(s["athdown_visible"], athl != 0);
        EXPECT_EQ(s["spd"], "Speed: " + std::to_string(9 + 3 * athl));
    }
}

TEST(AthleteButtons, StepByThreeOffTheLadder) {
    struct OffLadderCase {
        const char* name;
        double loaded;
        bool up;  // "+" clicked, else "-"
        double athl;
        const char* speed;
        bool up_visible;
        bool down_visible;
    };
    // A Seyan'Du as created has the speed 9 before the athlete value's 3 x athl.
    const OffLadderCase cases[] = {
        {"- from 4 goes to 1, not 0", 4, false, 1, "Speed: 12", true, true},
        {"+ from 4 goes to 7", 4, true, 7, "Speed: 30", true, true},
        {"- from 31 goes to 28", 31, false, 28, "Speed: 93", true, true},
        {"+ from -3 goes to 0 and hides -", -3, true, 0, "Speed: 9", true, false},
        {"- from 7 goes to 4", 7, false, 4, "Speed: 21", true, true},
    };
    for (const OffLadderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // As a load leaves it: "-" shown above 0, "+" below 30.
        Sheet s = new_sheet(ClassId::seyan);
        // Set by hand, because clicks on a new sheet visit 0, 6, 9 and so on up to 30. Off that
        // ladder a step is plainly 3, so - takes 4 to 1, whereas it takes 6 to 0.
        s.athl = c.loaded;
        s.athdown_visible = c.loaded > 0;
        s.athup_visible = c.loaded < 30;
        if (c.up) {
            athup_Click(s);
        } else {
            athdown_Click(s);
        }
        EXPECT_EQ(s.athl, c.athl);
        EXPECT_EQ(s.spd, c.speed);
        EXPECT_EQ(s.athup_visible, c.up_visible);
        EXPECT_EQ(s.athdown_visible, c.down_visible);
    }
}

TEST(Hardcore, RecostsEveryRowAgainstTheNewLimit) {
    // A skill may pass this limit at a price: level 116 costs a Warrior 3,172,800, of which
    // 3,000,000 is the surcharge. Hardcore moves the limit from 115 to 122, or from 100 to 107 for
    // a Seyan'Du, so the level just above the old limit costs its plain amount.
    const std::tuple<const char*, const char*, double> cases[] = {
        {"warrior skill at 116", "new warr\nbase 20 115\nclick calculate\ndump\nbase 20 116\nclick calculate", 3172800},
        {"warrior skill at 116, Hardcore",
         "new warr\nclick hc\nbase 20 115\nclick calculate\ndump\nbase 20 116\nclick calculate", 172800},
        {"seyan skill at 101, Hardcore",
         "new seyan\nclick hc\nbase 20 100\nclick calculate\ndump\nbase 20 101\nclick calculate", 154350},
        {"mage stat at 116, Hardcore",
         "new mage\nclick hc\nbase 6 115\nclick calculate\ndump\nbase 6 116\nclick calculate", 273526},
    };
    for (const auto& [name, script, cost] : cases) {
        SCOPED_TRACE(name);
        const auto run = run_script_text(std::string(script) + "\ndump\n");
        ASSERT_EQ(run.dumps.size(), 2u);
        // The two dumps are one level apart, so the cost of the levels below cancels out.
        EXPECT_EQ(run.dumps[1]["xp"].get<double>() - run.dumps[0]["xp"].get<double>(), cost);
    }
    // Ticking re-costs rows already raised: the surcharge of level 116 goes.
    const auto run = run_script_text("new warr\nbase 20 116\nclick calculate\ndump\nclick hc\ndump\n");
    EXPECT_EQ(run.dumps[0]["xp"].get<double>() - run.dumps[1]["xp"].get<double>(), 3000000);
    EXPECT_EQ(run.dumps[1]["hc"], 1);
    EXPECT_EQ(run.dumps[1]["rows"][0]["cap"], 122);
}

TEST(MaxingBless, RunsOnlyTheDerivedValues) {
    // There is no click calculate here: a full recalculation would cut 600 to the skill limit of
    // 500 and hide the + button.
    const Json s = sheet_after("new warr\nbase 7 600\nbase 3 50.7\nclick maxbless");
    EXPECT_EQ(s["maxbless"], 1);
    EXPECT_EQ(s["bless"], 1000);
    EXPECT_EQ(s["xp"], 0);                    // not counted
    EXPECT_EQ(s["rows"][7]["base"], "600");   // not clamped
    EXPECT_TRUE(s["rows"][7]["up_visible"]);  // buttons untouched
    EXPECT_EQ(s["rows"][3]["base"], "50");    // but written whole by the derived values
    // No gear was typed; the tick alone fills the bonus to its cap, Int(50 / 2), hence the red.
    EXPECT_EQ(s["rows"][3]["bonus"], 25);
    EXPECT_TRUE(s["rows"][3]["gear_red"]);

    const Json unticked = sheet_after("new mage\nclick maxbless\nclick maxbless");
    EXPECT_EQ(unticked["maxbless"], 0);
    EXPECT_EQ(unticked["bless"], 7);  // the own Bless value again
    // The own Bless value is 1 + Int(30 / 5) = 7, and Int(7 / 4) = 1 is added to the base of 10.
    EXPECT_EQ(unticked["rows"][3]["mods"], "11");

    // A mistyped base box reaches the derived values unrepaired and is repaired there.
    const Json repaired = sheet_after("new mage\nbase 4 oops\nclick maxbless");
    EXPECT_EQ(repaired["rows"][4]["base"], "10");
}

TEST(GearFill, WritesTheCapOfTheRow) {
    struct FillCase {
        ClassId id;
        int row;
        const char* base;
        const char* gear;
    };
    // The cap is Int(base / 2) for Warrior and Mage and Int(base x 0.725) for a Seyan'Du: 115
    // gives 57 and 40 gives 29. Int rounds down, so -3 gives Int(-2.175) = -3.
    const FillCase cases[] = {
        {ClassId::warr, 0, "115", "57"},
        {ClassId::warr, 3, "10", "5"},
        {ClassId::warr, 7, "1", "0"},
        {ClassId::mage, 0, "115", "57"},
        {ClassId::mage, 4, "10", "5"},
        {ClassId::mage, 29, "1", "0"},
        {ClassId::seyan, 0, "100", "72"},
        {ClassId::seyan, 29, "40", "29"},
        {ClassId::seyan, 3, "10", "7"},
        {ClassId::warr, 7, "12.9", "6"},
        {ClassId::seyan, 7, "-3", "-3"},
        {ClassId::seyan, 7, "11.9", "7"},  // Int(11 x 0.725), not Int(11.9 x 0.725) = 8
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(std::string(class_rules(c.id).tag) + " row " + std::to_string(c.row) + " base " + c.base);
        Sheet s = new_sheet(c.id);
        s.rows[static_cast<std::size_t>(c.row)].base = c.base;
        mods_DblClick(s, c.row);
        EXPECT_EQ(s.rows[static_cast<std::size_t>(c.row)].gear, c.gear);
    }
}

TEST(GearFill, ChangesNothingElseAndLeavesSomeRowsAlone) {
    const Json fresh = sheet_after("new warr\nbase 3 40\nclick calculate");
    Json filled = sheet_after("new warr\nbase 3 40\nclick calculate\ndblclick 3");
    EXPECT_EQ(filled["rows"][3]["gear"], "20");
    // With the one expected change put back, comparing the whole sheets catches a change to any
    // other key.
    filled["rows"][3]["gear"] = fresh["rows"][3]["gear"];
    EXPECT_EQ(filled, fresh);  // final value, colour and summary wait for the next recalculation

    const Json after = sheet_after("new warr\nbase 3 40\nclick calculate\ndblclick 3\nclick calculate");
    EXPECT_EQ(after["rows"][3]["mods"], "60");
    EXPECT_TRUE(after["rows"][3]["gear_red"]);

    // Row 13 keeps its gear of 3 although half of its base would be 50, an unreadable base leaves
    // the gear as it was, and row 35 is not filled either.
    EXPECT_EQ(sheet_after("new warr\ngear 13 3\nbase 13 100\ndblclick 13")["rows"][13]["gear"], "3");
    EXPECT_EQ(sheet_after("new warr\ngear 7 4\nbase 7 abc\ndblclick 7")["rows"][7]["gear"], "4");
    EXPECT_EQ(sheet_after("new warr\nbase 35 100\ndblclick 35")["rows"][35]["gear"], "0");
}

TEST(FocusLock, DisablesTheRowButtonsUntilTheNextRecalculation) {
    // At 20 the row shows both buttons, so the lock can be told from hiding: focus clears the
    // enabled flags and leaves the visible ones alone.
    const auto run = run_script_text("new warr\nbase 5 20\nclick calculate\nfocus 5\ndump\nclick calculate\ndump\n");
    ASSERT_EQ(run.dumps.size(), 2u);
    const Json& locked = run.dumps[0]["rows"][5];
    EXPECT_FALSE(locked["up_enabled"]);
    EXPECT_FALSE(locked["down_enabled"]);
    EXPECT_TRUE(locked["up_visible"]);
    EXPECT_TRUE(locked["down_visible"]);
    EXPECT_TRUE(run.dumps[0]["rows"][6]["up_enabled"]);
    EXPECT_TRUE(run.dumps[1]["rows"][5]["up_enabled"]);
    EXPECT_TRUE(run.dumps[1]["rows"][5]["down_enabled"]);
}

TEST(ModelBox, EnablesSaveAndLoadWhileItHoldsText) {
    // With one blank after it, model sets an empty text; with two, the text is a single blank, and
    // that counts as text.
    const std::pair<const char*, bool> cases[] = {{"model a", true}, {"model a\nmodel ", false}, {"model  ", true}};
    for (const auto& [script, enabled] : cases) {
        SCOPED_TRACE(script);
        const Json s = sheet_after(std::string("new mage\n") + script);
        EXPECT_EQ(s["save_enabled"], enabled);
        EXPECT_EQ(s["load_enabled"], enabled);
    }
}

}  // namespace
}  // namespace quorvel
