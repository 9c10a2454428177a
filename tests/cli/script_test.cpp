/*
 * Feeds scripts to the command interpreter and checks the exit status, the error text and the
 * dumped sheets. Most tests go through run_script_text or sheet_after; where raw bytes matter,
 * cli::run_script is called on string streams. A script works on its sheet line by line, so a dump
 * shows what the earlier lines left, and commands such as dump and base need a new before them.
 * Status 0 means the script ran through, 2 a malformed line and 1 a script that is too large.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_support.h"
#include "cli/driver.h"

#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;
using test::run_script_text;
using test::sheet_after;

TEST(Script, DumpHasExactlyTheKeys) {
    const auto run = run_script_text("new warr\ndump\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.dumps.size(), 1u);
    std::vector<std::string> keys;
    for (auto it = run.dumps[0].begin(); it != run.dumps[0].end(); ++it) keys.push_back(it.key());
    std::vector<std::string> expected = {"class",
                                         "xp",
                                         "level",
                                         "level_tip",
                                         "bless",
                                         "athl",
                                         "hc",
                                         "maxbless",
                                         "wv",
                                         "arm",
                                         "spd",
                                         "ath",
                                         "model",
                                         "save_enabled",
                                         "load_enabled",
                                         "athup_visible",
                                         "athdown_visible",
                                         "messages",
                                         "rows"};
    // Both lists are sorted, so a missing or extra key fails here while the order of the keys does
    // not matter.
    std::sort(keys.begin(), keys.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(run.dumps[0]["rows"].size(), 36u);
    for (const auto& row : run.dumps[0]["rows"]) EXPECT_EQ(row.size(), 16u);
}

// The order of the keys is part of the protocol, so it is checked on the raw line.
TEST(Script, TheRawDumpLineOfAFreshWarrior) {
    std::istringstream in("new warr\ndump\n");
    std::ostringstream out, err;
    ASSERT_EQ(cli::run_script(in, out, err), 0);
    const std::string line = out.str();
    const std::string head =
        R"({"class":"warr","xp":0,"level":"1","level_tip":"","bless":0,"athl":0,"hc":0,"maxbless":0,)"
        R"("wv":"Weapon: 12","arm":"Armor: 16","spd":"Speed: 9","ath":"Athlete: 0","model":"",)"
        R"("save_enabled":false,"load_enabled":false,"athup_visible":true,"athdown_visible":false,"messages":[],)"
        R"("rows":[{"name":"Hitpoints","tip":"Experience spent on this skill: 0","base":"10","gear":"0",)"
        R"("gear_red":false,"mods":"10","shown":true,"gear_shown":true,"up_visible":true,"up_enabled":true,)"
        R"("down_visible":false,"down_enabled":true,"factor":3,"start":10,"cap":115,"bonus":0},)";
    // The expected text ends after row 0, so it fixes the order of the sheet keys and of the 16
    // keys inside a row.
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_NE(line.find(R"("name":"Profession",)"), std::string::npos);
    // A value that a row lacks is written as null rather than left out; these searches do not tie
    // it to a particular row.
    EXPECT_NE(line.find(R"("mods":null,)"), std::string::npos);
    EXPECT_NE(line.find(R"("bonus":null})"), std::string::npos);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST(Script, TextIsTakenAsTypedAfterOneBlank) {
    // The first blank after the row number separates and the rest is text. Two blanks before 12
    // therefore leave one in the text, and a line that ends at the row number, with or without the
    // blank, gives an empty text.
    const Json s = sheet_after("new warr\nbase 7  12 \ngear 8 \nbase 35 a b  c\ngear 9");
    EXPECT_EQ(s["rows"][7]["base"], " 12 ");
    EXPECT_EQ(s["rows"][8]["gear"], "");
    EXPECT_EQ(s["rows"][35]["base"], "a b  c");
    EXPECT_EQ(s["rows"][9]["gear"], "");
}

TEST(Script, CommentsBlankLinesAndWindowsLineEndsAreIgnored) {
    // If the carriage return stayed on the line, click calculate would name an unknown control and
    // end the run with status 2.
    const auto run =
        run_script_text("# a build\n\n   \nnew mage\r\nbase 7 2\r\n# click calculate\nclick calculate\r\ndump\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["rows"][7]["base"], "2");
    EXPECT_EQ(run.dumps[0]["xp"], 21);
}

TEST(Script, HoverRunsTheToolTips) {
    const Json s = sheet_after("new warr\nbase 7 50\nhover 7\nhover level");
    EXPECT_EQ(s["rows"][7]["tip"], "Experience spent on this skill: 220,478");
    // Not recalculated yet: xp is still 0.
    EXPECT_EQ(s["level_tip"], "Each point of negative experience is worth 0 experience.");
}

TEST(Script, MalformedLinesStopWithTheirNumber) {
    struct BadCase {
        const char* script;
        const char* line;
        std::size_t dumps_before;
    };
    const BadCase cases[] = {
        {"dump\n", "line 1:", 0},
        {"base 3 10\n", "line 1:", 0},
        {"new warr\ndump\nfly away\n", "line 3:", 1},
        {"new warr\nbase 36 1\n", "line 2:", 0},
        {"new warr\n\n# c\nbase -1 1\n", "line 4:", 0},
        {"new warr\ngear x 1\n", "line 2:", 0},
        {"new warr\nbase\n", "line 2:", 0},
        {"new warr\nhover 99\n", "line 2:", 0},
        {"new warr\nhover\n", "line 2:", 0},
        {"new warr\nclick nothing\n", "line 2:", 0},
        {"new knight\n", "line 1:", 0},
        {"new warr\ndump extra\n", "line 2:", 0},
        {"new warr\nBASE 1 2\n", "line 2:", 0},
        {"new warr\nclick up\n", "line 2:", 0},
        {"new warr\nclick down 36\n", "line 2:", 0},
        {"new warr\nclick hc 3\n", "line 2:", 0},
        {"new warr\nanswer maybe\n", "line 2:", 0},
        {"answer ok\n", "line 1:", 0},
        {"new warr\ndblclick 40\n", "line 2:", 0},
        {"new warr\nfocus x\n", "line 2:", 0},
        {"model a.txt\n", "line 1:", 0},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.script);
        const auto run = run_script_text(c.script);
        EXPECT_EQ(run.status, 2);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(run.dumps.size(), c.dumps_before);
    }
}

TEST(Script, LinesBeforeAMalformedOneTookEffect) {
    const auto run = run_script_text("new warr\nbase 7 2\nclick calculate\ndump\nbase 7 3\nwhat\ndump\n");
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["xp"], 21);
}

TEST(Script, InvalidUtf8IsDumpedNotThrown) {
    const auto run = run_script_text("new warr\nbase 7 \xff\xfe\ndump\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_FALSE(run.dumps[0]["rows"][7]["base"].get<std::string>().empty());
}

TEST(Script, IsNoLargerThanACharacterFile) {
    // Comments up to the limit; one byte more and no line runs.
    const std::string head = "new warr\ndump\n";
    // The 14 bytes of head, kLargestFile - 15 comment signs and the newline add up to exactly the
    // limit.
    std::string script = head + std::string(cli::kLargestFile - head.size() - 1, '#') + "\n";
    // The script grows in place, so the run at the limit has to come before the extra byte is
    // added.
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "one byte over" : "at the limit");
        if (over) script += "#";
        std::istringstream in(script);
        std::ostringstream out, err;
        const int status = cli::run_script(in, out, err);
        EXPECT_EQ(status, over ? 1 : 0);
        EXPECT_EQ(out.str().empty(), over);
        EXPECT_EQ(err.str(), over ? "larger than 16 MiB: not a script\n" : "");
    }
}

TEST(Script, AMessageQuotesTheStartOfALongWord) {
    const auto run = run_script_text("new warr\nclick " + std::string(1000000, 'z') + "\n");
    EXPECT_EQ(run.status, 2);
    // The quoted word is cut to 40 characters and three dots, which keeps the message short for a
    // word of a million.
    EXPECT_EQ(run.err, "line 2: unknown control '" + std::string(40, 'z') + "...'\n");
}

}  // namespace
}  // namespace quorvel
