/*
 * Pins what a recalculation does to a sheet: each row's base text is brought into range,
 * experience is counted, and the raise and lower buttons are shown or hidden. Most cases go in as
 * script text (new sheet, typed base, click) and are checked on the resulting JSON. The Hardcore
 * and athlete cases work on a Sheet directly, since they set or read fields of it. Typing a base
 * changes only its text, so a script that leaves out the click shows the figures from before.
 */
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "recalc/recalc.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;
using test::sheet_after;

// One typed base and the state expected after a single recalculation. The raise button is expected
// hidden at the cap and the lower button hidden at the row's start, so a value strictly between
// shows both.
struct RangeCase {
    const char* name;
    const char* tag;
    int row;
    const char* typed;
    const char* base_after;
    bool up_visible;
    bool down_visible;
};

TEST(CalculateClick, BringsEveryBaseTextIntoRangeAndSetsTheButtons) {
    // Text that is no number falls back to the row's start, a number outside the range moves to
    // the nearer end, and a fraction inside it loses its decimals. "1e3" is read as 1000 and so
    // ends at the cap of 500, while "12.5" becomes "12".
    const RangeCase cases[] = {
        {"empty stat repaired to start", "warr", 5, "", "10", true, false},
        {"letters repaired", "warr", 5, "abc", "10", true, false},
        {"trailing letter repaired", "warr", 5, "12a", "10", true, false},
        {"blanks alone repaired", "mage", 29, "   ", "1", true, false},
        {"skill repaired to its start", "warr", 20, "", "1", true, false},
        {"negative skill raised to start", "seyan", 7, "-5", "1", true, false},
        {"pool zero raised to start", "warr", 0, "0", "10", true, false},
        {"stat above cap", "warr", 3, "600", "500", false, true},
        {"skill above cap", "mage", 34, "600", "500", false, true},
        {"profession above cap", "warr", 35, "600", "100", false, true},
        {"profession at cap", "seyan", 35, "100", "100", false, true},
        {"warrior pool at the class limit", "warr", 0, "600", "115", false, true},
        {"seyan pool at the class limit", "seyan", 1, "600", "100", false, true},
        {"exponent read as a number", "warr", 7, "1e3", "500", false, true},
        {"blanks around a number", "warr", 7, " 12 ", "12", true, true},
        {"one below cap", "warr", 7, "499", "499", true, true},
        {"fraction rewritten whole", "warr", 7, "12.5", "12", true, true},
        {"fraction above the start of a pool", "warr", 0, "10.5", "10", true, true},
        {"leading plus", "mage", 8, "+20", "20", true, true},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One blank separates the row from the text, and whatever follows it belongs to the base,
        // so an empty or blank case still reaches the sheet as typed.
        const Json s = sheet_after(std::string("new ") + c.tag + "\nbase " + std::to_string(c.row) + " " + c.typed +
                                   "\nclick calculate");
        const Json& r = s["rows"][c.row];
        EXPECT_EQ(r["base"], c.base_after);
        EXPECT_EQ(r["up_visible"], c.up_visible);
        EXPECT_EQ(r["down_visible"], c.down_visible);
        // Enabled and visible are separate states: a button hidden at an end of the range still
        // counts as enabled.
        EXPECT_TRUE(r["up_enabled"]);
        EXPECT_TRUE(r["down_enabled"]);
    }
}

TEST(CalculateClick, FractionsCountWholeLevelsAndCompareBeforeTheRewrite) {
    // 12.5 counts the levels 2 to 12, exactly as 12 does.
    EXPECT_EQ(sheet_after("new warr\nbase 7 12.5\nclick calculate")["xp"],
              sheet_after("new warr\nbase 7 12\nclick calculate")["xp"]);
    // 1076 is the cost of levels 2 to 10, the same sum the hidden row with base 10 gives further
    // down.
    EXPECT_EQ(sheet_after("new warr\nbase 7 10.5\nclick calculate")["xp"], 1076);

    // 10.5 in a pool counts nothing, leaves "-" visible until the next recalculation.
    const auto run = test::run_script_text("new warr\nbase 0 10.5\nclick calculate\ndump\nclick calculate\ndump\n");
    // The first click compares 10.5 with the start of 10 and then rewrites the text to "10"; only
    // the second click compares 10 with 10 and hides the lower button.
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["xp"], 0);
    EXPECT_EQ(run.dumps[0]["rows"][0]["down_visible"], true);
    EXPECT_EQ(run.dumps[1]["rows"][0]["base"], "10");
    EXPECT_EQ(run.dumps[1]["rows"][0]["down_visible"], false);
}

// Only a value in range keeps its typed form here; the table above has 600 in this same row cut to
// 100.
TEST(CalculateClick, ProfessionIsCountedButItsTextIsNotRewritten) {
    const Json s = sheet_after("new warr\nbase 35 99.5\nclick calculate");
    EXPECT_EQ(s["rows"][35]["base"], "99.5");
    EXPECT_EQ(s["rows"][35]["up_visible"], true);
    EXPECT_GT(s["xp"].get<double>(), 0);
    // The first of the two blanks is the separator, so the stored text is " 12 " and must come
    // back with both its blanks.
    EXPECT_EQ(sheet_after("new warr\nbase 35  12 \nclick calculate")["rows"][35]["base"], " 12 ");
}

// A base in a row the class does not show still costs experience, but its buttons stay both hidden
// and disabled, unlike those of a shown row.
TEST(CalculateClick, HiddenRowsAreCountedButStayHidden) {
    const Json s = sheet_after("new warr\nbase 11 10\nclick calculate");
    EXPECT_EQ(s["xp"], 1076);
    EXPECT_EQ(s["rows"][11]["base"], "10");
    EXPECT_FALSE(s["rows"][11]["shown"]);
    EXPECT_FALSE(s["rows"][11]["up_visible"]);
    EXPECT_FALSE(s["rows"][11]["down_visible"]);
    EXPECT_FALSE(s["rows"][11]["up_enabled"]);
}

TEST(CalculateClick, ATypedTextIsNotCountedUntilTheRecalculation) {
    const Json s = sheet_after("new warr\nbase 7 50");
    EXPECT_EQ(s["xp"], 0);
    EXPECT_EQ(s["rows"][7]["base"], "50");
    EXPECT_EQ(s["rows"][7]["mods"], "7");
}

TEST(CalculateClick, PoolsFollowTheHardcoreLimit) {
    struct PoolCase {
        ClassId id;
        std::int16_t hc;
        std::int16_t cap;
        const char* base;
    };
    const PoolCase cases[] = {
        {ClassId::warr, 1, 122, "122"},  {ClassId::mage, 1, 122, "122"}, {ClassId::seyan, 1, 107, "107"},
        {ClassId::seyan, 2, 114, "114"}, {ClassId::warr, 0, 115, "115"},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(std::string(class_rules(c.id).tag) + " Hardcore " + std::to_string(c.hc));
        Sheet s = new_sheet(c.id);
        s.rows[0].base = "600";
        // The Hardcore box's own handler sets the caps and recalculates.
        set_hc_state(s, c.hc);
        // A new sheet already has Hardcore at 0, so the explicit click makes this case independent
        // of what the handler does when the state does not change.
        if (c.hc == 0) calculate_Click(s);
        for (std::size_t i = 0; i <= 2; ++i) EXPECT_EQ(s.cap[i], c.cap) << "row " << i;
        EXPECT_EQ(s.cap[3], 500);
        // The caps must change before the base is cut: a warrior's 600 cut at the old limit would
        // stay at 115 instead of reaching 122.
        EXPECT_EQ(s.rows[0].base, c.base);
        EXPECT_FALSE(s.rows[0].up_visible);
    }
}

TEST(CalculateClick, ReenablesLockedButtonsAndHidesAthleteButtonsAtTheEnds) {
    Sheet s = new_sheet(ClassId::warr);
    s.rows[5].up_enabled = false;
    s.rows[5].down_enabled = false;
    calculate_Click(s);
    EXPECT_TRUE(s.rows[5].up_enabled);
    EXPECT_TRUE(s.rows[5].down_enabled);

    // Only exactly 0 and exactly 30 hide a button; a file can load a value off the ladder.
    const std::tuple<double, bool, bool> athlete[] = {{0, true, false}, {30, false, true}, {12, true, true},
                                                      {-3, true, true}, {4, true, true},   {33, true, true}};
    for (const auto& [athl, up, down] : athlete) {
        SCOPED_TRACE(athl);
        s.athl = athl;
        // The sheet is reused from case to case, so both flags start visible and a hidden button
        // can only come from this recalculation, not from the case before.
        s.athup_visible = true;
        s.athdown_visible = true;
        calculate_Click(s);
        EXPECT_EQ(s.athup_visible, up);
        EXPECT_EQ(s.athdown_visible, down);
    }
}

}  // namespace
}  // namespace quorvel
