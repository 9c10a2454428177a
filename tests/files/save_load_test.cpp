/*
 * Checks that saving writes a sheet's exact bytes, that loading them restores the same sheet, and
 * that a refused load or a cancelled save changes nothing but the message list. Most tests feed a
 * command script to a fresh sheet and compare the JSON it dumps, with messages held apart from the
 * rest, and sometimes the bytes on disk. File names are mostly relative, so a temporary folder has
 * to be in place before a script runs. One test calls the Load command directly, with files in
 * memory and a prompter that only records. Two properties at the end repeat the round trip with
 * random builds and the refusal rule with random bytes.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string_view>

#include "commands/commands.h"
#include "files/character_file.h"
#include "files/file_commands.h"
#include "recalc/recalc.h"
#include "support/harness.h"
#include "support/temp_folder.h"
#include "untouched.h"

namespace quorvel {
namespace {

using test::entries;
using test::Json;
using test::read_bytes;
using test::run_script_text;
using test::sheet_after;
using test::untouched;
using test::write_bytes;

// Takes its sheet by value, so the caller's dump keeps its messages for a separate check. Saving
// adds a confirmation and a good load adds nothing, so two otherwise equal sheets would differ
// without this.
Json without_messages(Json s) {
    s.erase("messages");
    return s;
}

// Builds one entry as a dump lists it. Tests compare whole arrays of these, so an extra message, a
// missing one or a changed word fails them.
Json message(const char* title, const char* text) { return Json{{"title", title}, {"text", text}}; }
const Json kConfirm = message("Confirm Save", "Save and overwrite if file already exists?");
const Json kLoadFailed = message("Load Failed", "File does not exist.");
const Json kWrongClass = message("Load Failed", "Wrong character class or file type.");
const Json kSaveFailed = message("Save Failed", "Invalid file name.");

class SaveLoad : public test::TempFolderTest {};

TEST_F(SaveLoad, AnUntouchedSheetSavesItsBytes) {
    for (const char* tag : {"warr", "mage", "seyan"}) {
        SCOPED_TRACE(tag);
        const std::string name = std::string(tag) + ".txt";
        // The model name is both the sheet's title field and the file name that Save uses, so it
        // must be set before the click.
        const Json s = sheet_after(std::string("new ") + tag + "\nmodel " + name + "\nclick save");
        EXPECT_EQ(s["messages"], Json::array({kConfirm}));
        EXPECT_EQ(s["model"], name);
        EXPECT_EQ(read_bytes(name), untouched(tag));
    }
    EXPECT_EQ(read_bytes("warr.txt").size(), 240u);
    // One byte more than the warr file, because the tag "seyan" has five letters and "warr" four.
    EXPECT_EQ(read_bytes("seyan.txt").size(), 241u);
}

TEST_F(SaveLoad, SaveRecalculatesFirstAndReplacesAnOldFile) {
    write_bytes("b.txt", "an older build that is much longer than the new one will be\r\n");
    // The script has no "click calculate", so the corrected numbers can only come from the save
    // itself: base 600 is cut to 500 and gear "abc" becomes 0.
    const Json s = sheet_after("new warr\nbase 7 600\ngear 8 abc\nmodel b.txt\nclick save");
    EXPECT_EQ(s["rows"][7]["base"], "500");
    const std::string bytes = read_bytes("b.txt");
    // Row 7's base and gear, then row 8's: 500, 0, 1, 0. Each text stands on its own line, base
    // before gear.
    EXPECT_NE(bytes.find("\r\n500\r\n0\r\n1\r\n0\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(0, 6), "warr\r\n");
    // The old file was longer, so its tail must be gone, and no helper file may stay beside the
    // new one.
    EXPECT_EQ(entries("."), std::vector<std::string>{"b.txt"});
}

TEST_F(SaveLoad, CancelChangesNothingNotEvenARecalculation) {
    write_bytes("c.txt", "keep me");
    // The answer is queued before the click that asks for it. The first dump is the state just
    // before the save, and the second must match it apart from the confirmation.
    const auto run = run_script_text("new warr\nbase 7 50\nmodel c.txt\ndump\nanswer cancel\nclick save\ndump\n");
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[1]["messages"], Json::array({kConfirm}));
    EXPECT_EQ(without_messages(run.dumps[1]), without_messages(run.dumps[0]));
    EXPECT_EQ(run.dumps[1]["rows"][7]["base"], "50");
    // Still 0 although base 50 was typed, which shows that no recalculation ran, neither before
    // the question nor after the cancel.
    EXPECT_EQ(run.dumps[1]["xp"], 0);
    EXPECT_EQ(read_bytes("c.txt"), "keep me");
    // The answer holds for one confirmation only.
    const Json again = sheet_after("new warr\nmodel d.txt\nanswer cancel\nclick save\nclick save");
    // The first click used up the cancel and the second got the default answer, OK. Had the cancel
    // lasted, there would be no file.
    EXPECT_TRUE(std::filesystem::exists("d.txt"));
}

TEST_F(SaveLoad, ABuildLoadsBackToItself) {
    // Mixes typed values, button clicks, a negative gear and a fraction, and switches Hardcore on
    // between two clicks on row 0, so that the order of the commands matters too.
    const std::string build =
        "base 0 114\nclick up 0\nclick hc\nclick up 0\nbase 3 40\ngear 3 30\nbase 21 55\ngear 21 -4\n"
        "base 11 60\ngear 13 7\nbase 35 42\ngear 35 3.9\nclick athup\nclick athup\nclick maxbless\nclick calculate\n";
    for (const char* tag : {"warr", "mage", "seyan"}) {
        SCOPED_TRACE(tag);
        const Json saved = sheet_after(std::string("new ") + tag + "\n" + build + "model r.txt\nclick save");
        // Starts from a new sheet and gives it only the file name, so whatever equals the saved
        // sheet came from the file or was recalculated from it.
        const Json loaded = sheet_after(std::string("new ") + tag + "\nmodel r.txt\nclick load");
        EXPECT_TRUE(loaded["messages"].empty());
        EXPECT_EQ(without_messages(loaded), without_messages(saved));
    }
}

TEST_F(SaveLoad, FailedLoadsLeaveTheSheetAsItWas) {
    const std::string good = untouched("mage");
    // The same 17 bytes that an untouched mage file begins with: tag, Hardcore, Maxing Bless and
    // the athlete value between blanks. The comma case relies on this when it cuts the good file
    // at header.size().
    const std::string header = "mage\r\n0\r\n0\r\n 0 \r\n";
    const std::pair<const char*, std::string> damaged[] = {
        {"empty file", ""},
        {"tag only", "mage\r\n"},
        {"Hardcore not a number", "mage\r\nyes\r\n0\r\n 0 \r\n"},
        {"Hardcore 3", "mage\r\n3\r\n0\r\n 0 \r\n10\r\n5\r\n"},
        {"Maxing Bless 1.6", "mage\r\n1\r\n2.6\r\n 0 \r\n"},
        {"athlete not a number", "mage\r\n1\r\n1\r\n six \r\n50\r\n0\r\n"},
        {"ends after a base text", header + "50\r\n0\r\n60\r\n"},
        {"a 37th pair", good + "1\r\n0\r\n"},
        {"a blank line after the last pair", good + "\r\n"},
        {"a comma inside a text", header + "5,0\r\n" + good.substr(header.size() + 4)},
    };
    // Moves the rows, Hardcore and the athlete value away from a new sheet's values, so a load
    // that changed some of them before failing would show up in the comparison.
    const std::string build =
        "new mage\nbase 0 60\nbase 22 30\ngear 22 4\nclick hc\nclick athup\nclick athup\n"
        "click calculate\nmodel f.txt\n";
    const Json before = sheet_after(build);
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        write_bytes("f.txt", bytes);
        // Replays the whole build and adds only the click, so the load is the one difference
        // between this sheet and the earlier one.
        const Json after = sheet_after(build + "click load");
        EXPECT_EQ(after["messages"], Json::array({kLoadFailed}));
        EXPECT_EQ(without_messages(after), without_messages(before));
    }
    std::filesystem::remove("f.txt");
    const Json missing = sheet_after(build + "click load");
    EXPECT_EQ(missing["messages"], Json::array({kLoadFailed}));
    EXPECT_EQ(without_messages(missing), without_messages(before));

    // The tag is compared with its case and is checked before the other fields: "x" has no further
    // fields, yet it reports the wrong class and not a failed load.
    for (const std::string& other : {untouched("warr"), std::string("MAGE\r\n0\r\n0\r\n 0 \r\n"), std::string("x")}) {
        write_bytes("f.txt", other);
        const Json wrong = sheet_after(build + "click load");
        EXPECT_EQ(wrong["messages"], Json::array({kWrongClass}));
        EXPECT_EQ(without_messages(wrong), without_messages(before));
    }
}

TEST_F(SaveLoad, ShortAndUnusualFilesThatLoad) {
    // Fewer than 36 pairs: only those rows change, without a message.
    write_bytes("short.txt", "warr\r\n0\r\n0\r\n 0 \r\n50\r\n3\r\n");
    Json s = sheet_after("new warr\nbase 7 20\nclick calculate\nmodel short.txt\nclick load");
    EXPECT_TRUE(s["messages"].empty());
    EXPECT_EQ(s["rows"][0]["base"], "50");
    EXPECT_EQ(s["rows"][0]["gear"], "3");
    EXPECT_EQ(s["rows"][7]["base"], "20");

    // Comma-separated on one line reads the same; hidden rows and row 13's gear count.
    std::string one_line = "warr,0,0,0";
    // Each pass adds a comma, a base, a comma and a gear, so the line needs no separator at its
    // end. Row 11 gets 10 and 0, row 13 gets 1 and 5, rows 0 to 6 get 10 and 0, and the others 1
    // and 0.
    for (int i = 0; i < 36; ++i) one_line += i == 11 ? ",10,0" : i == 13 ? ",1,5" : i <= 6 ? ",10,0" : ",1,0";
    write_bytes("line.txt", one_line);
    s = sheet_after("new warr\nmodel line.txt\nclick load");
    EXPECT_TRUE(s["messages"].empty());
    EXPECT_EQ(s["xp"], 1076);
    EXPECT_EQ(s["rows"][13]["gear"], "5");
    EXPECT_EQ(s["rows"][13]["bonus"], 0);  // capped at Int(0.5 x 1)

    // A Hardcore file raises the cap before the rows arrive.
    std::string hardcore = untouched("warr");
    // "warr" and its line end take bytes 0 to 5, so byte 6 is the Hardcore digit.
    hardcore.replace(6, 1, "1");
    // The first "10" before a line end is row 0's base, as no header field holds that text.
    hardcore.replace(hardcore.find("10\r\n"), 2, "120");
    write_bytes("hc.txt", hardcore);
    s = sheet_after("new warr\nmodel hc.txt\nclick load");
    EXPECT_EQ(s["hc"], 1);
    EXPECT_EQ(s["rows"][0]["base"], "120");
    EXPECT_EQ(s["rows"][0]["cap"], 122);

    // Greyed boxes: Hardcore counts 2, Maxing Bless 2 is not ticked; a click ticks them.
    write_bytes("grey.txt", "seyan\r\n2\r\n2\r\n 10 \r\n200\r\n0\r\n");
    s = sheet_after("new seyan\nmodel grey.txt\nclick load");
    EXPECT_EQ(s["hc"], 2);
    EXPECT_EQ(s["maxbless"], 2);
    EXPECT_EQ(s["rows"][0]["cap"], 114);
    // The file's 200 is cut to the cap of 114 during the load.
    EXPECT_EQ(s["rows"][0]["base"], "114");
    EXPECT_EQ(s["bless"], 7);
    EXPECT_EQ(s["athl"], 10);
    EXPECT_TRUE(s["athup_visible"]);
    EXPECT_TRUE(s["athdown_visible"]);
    s = sheet_after("new seyan\nmodel grey.txt\nclick load\nclick save");
    // Twelve bytes reach just into the line end after Maxing Bless. Both 2s must be written back
    // as they were, not turned into 0 or 1.
    EXPECT_EQ(read_bytes("grey.txt").substr(0, 12), "seyan\r\n2\r\n2\r");
    s = sheet_after("new seyan\nmodel grey.txt\nclick load\nclick hc\nclick maxbless");
    EXPECT_EQ(s["hc"], 1);
    EXPECT_EQ(s["maxbless"], 1);
    EXPECT_EQ(s["bless"], 1000);

    // More digits than the planner writes: kept as it writes them, so the build
    // saves and loads back to itself.
    write_bytes("long.txt", "mage\r\n0\r\n0\r\n 12.3456789012345678 \r\n");
    s = sheet_after("new mage\nmodel long.txt\nclick load");
    // Fifteen significant digits are kept: 12.3456789012345678 is rounded at the thirteenth
    // decimal, where 5 followed by 6 becomes 6.
    EXPECT_EQ(s["athl"], 12.3456789012346);
    EXPECT_EQ(s["ath"], "Athlete: 12.3456789012346");

    // An empty athlete field reads as 0.
    write_bytes("zero.txt", "mage\r\n0\r\n0\r\n\r\n");
    // The click first lifts the athlete value above 0 and shows "-", so both the 0 and the hidden
    // button must come from the load.
    s = sheet_after("new mage\nclick athup\nmodel zero.txt\nclick load");
    EXPECT_EQ(s["athl"], 0);
    EXPECT_FALSE(s["athdown_visible"]);
}

TEST_F(SaveLoad, NamesWithBlanksAndNonAsciiLetters) {
    for (const char* name : {"Élise's build.txt", "my build", "  x  ", "Ærø ∑ 建.txt", ":colon.txt"}) {
        SCOPED_TRACE(name);
        const Json saved = sheet_after(std::string("new seyan\nbase 29 77\nmodel ") + name + "\nclick save");
        EXPECT_EQ(saved["messages"], Json::array({kConfirm}));
        // Looks for the exact name on disk. Without this, a save and a load that both trimmed or
        // altered the name in the same way would still agree with each other. The bytes are taken
        // as UTF-8.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(name)));
        const Json loaded = sheet_after(std::string("new seyan\nmodel ") + name + "\nclick load");
        EXPECT_TRUE(loaded["messages"].empty());
        EXPECT_EQ(loaded["rows"][29]["base"], "77");
    }
}

TEST_F(SaveLoad, OnlyARegularFileIsRead) {
    // A pipe would block the window until someone writes to it; a device may never end.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::filesystem::create_directory("folder");
    for (const char* name : {"pipe", "folder", "/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(name);
        const Json s = sheet_after(std::string("new warr\nmodel ") + name + "\nclick load");
        EXPECT_EQ(s["messages"], Json::array({kLoadFailed}));
    }
}

TEST_F(SaveLoad, BlanksAroundProfessionsBaseAreDroppedByTheReader) {
    // Profession's base text is the one number a recalculation does not rewrite.
    const Json saved = sheet_after("new warr\nbase 35  40 \nclick calculate\nmodel p.txt\nclick save");
    // The script line has two blanks before 40: the first ends the row number and the second
    // belongs to the text.
    EXPECT_EQ(saved["rows"][35]["base"], " 40 ");
    const Json loaded = sheet_after("new warr\nmodel p.txt\nclick load");
    EXPECT_EQ(loaded["rows"][35]["base"], "40");
    // The blanks go but the number stays 40, so the experience total is the same on both sides.
    EXPECT_EQ(loaded["xp"], saved["xp"]);
}

// The Load command on bytes held in memory, for tests that call it directly.
struct MemoryFiles : FileAccess {
    std::map<std::string, std::string> files;
    // A name that is not in the map gives nullopt, which differs from a file that exists and is
    // empty.
    std::optional<std::string> read(const std::string& name) override {
        const auto f = files.find(name);
        if (f == files.end()) return std::nullopt;
        return f->second;
    }
    bool write(const std::string& name, std::string_view bytes) override {
        files[name] = std::string(bytes);
        return true;
    }
};

// Says OK to each question and keeps what it is told as "title: text", so an empty list means that
// the command reported nothing.
struct SilentPrompter : Prompter {
    std::vector<std::string> told;
    bool ask_ok_cancel(std::string_view, std::string_view) override { return true; }
    void tell(std::string_view title, std::string_view text) override {
        told.push_back(std::string(title) + ": " + std::string(text));
    }
};

TEST(LoadCommand, AthleteButtonsAfterALoadedAthleteValue) {
    struct AthleteCase {
        const char* name;
        double before;  // the sheet's athlete value, reached with its buttons
        const char* line;
        double athl;
        bool up_visible;
        bool down_visible;
    };
    // Load shows "-" above 0 and "+" below 30; the recalculation hides "-" only at
    // exactly 0 and "+" only at exactly 30. Neither hides a button otherwise.
    const AthleteCase cases[] = {
        {"-3 over 6 keeps the shown -", 6, " -3 ", -3, true, true},
        {"-3 over 0 leaves - hidden", 0, " -3 ", -3, true, false},
        {"4 over 0 shows -", 0, " 4 ", 4, true, true},
        {"0 over 6 hides -", 6, " 0 ", 0, true, false},
        {"30 over 6 hides +", 6, " 30 ", 30, false, true},
        {"31 over 30 leaves + hidden", 30, " 31 ", 31, false, true},
    };
    for (const AthleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s = new_sheet(ClassId::mage);
        // Follows the button's steps: the first click goes from 0 to 6, later ones add 3. A start
        // of 6 takes one click and a start of 30 takes nine; the assertion below stops the case if
        // the steps ever change.
        for (double a = 0; a < c.before; a = a == 0 ? 6 : a + 3) athup_Click(s);
        ASSERT_EQ(s.athl, c.before);
        MemoryFiles files;
        // The tag must match the mage sheet or the load is refused. A file with no pairs at all is
        // still accepted, so the header alone is enough.
        files.files["a.txt"] = std::string("mage\r\n0\r\n0\r\n") + c.line + "\r\n";
        SilentPrompter prompter;
        set_model_text(s, "a.txt");
        load_Click(s, prompter, files);
        EXPECT_TRUE(prompter.told.empty());
        EXPECT_EQ(s.athl, c.athl);
        EXPECT_EQ(s.athup_visible, c.up_visible);
        EXPECT_EQ(s.athdown_visible, c.down_visible);
    }
}

// The upper bound is excluded, so the rows are 0 to 35.
rc::Gen<std::string> row_index() {
    return rc::gen::map(rc::gen::inRange(0, 36), [](int i) { return std::to_string(i); });
}

// Covers values below and above what a row accepts, and texts that are no plain number. A text
// with blanks around it would break the round trip, because row 35's base keeps them on the sheet
// and loses them when the file is read.
rc::Gen<std::string> number_text() {
    return rc::gen::oneOf(rc::gen::map(rc::gen::inRange(-20, 620), [](int v) { return std::to_string(v); }),
                          rc::gen::elementOf(std::vector<std::string>{"", "abc", "12.5", "1e2", "+7", "-0", "99999",
                                                                      "3.9", "-2.5", "1e308"}));
}

// Every command that changes what a file holds, in random order.
rc::Gen<std::string> action() {
    // Each action is one or two script lines without a final line end, which the property adds.
    return rc::gen::oneOf(
        rc::gen::map(row_index(), [](const std::string& i) { return "click up " + i; }),
        rc::gen::map(row_index(), [](const std::string& i) { return "click down " + i; }),
        rc::gen::map(rc::gen::pair(row_index(), number_text()),
                     [](const auto& p) { return "base " + p.first + " " + p.second + "\nclick calculate"; }),
        rc::gen::map(rc::gen::pair(row_index(), number_text()),
                     [](const auto& p) { return "gear " + p.first + " " + p.second; }),
        rc::gen::map(row_index(), [](const std::string& i) { return "dblclick " + i; }),
        rc::gen::element<std::string>("click hc", "click maxbless"));
}

const std::vector<std::string> kTags{"warr", "mage", "seyan"};

RC_GTEST_PROP(SaveLoadProperty, RandomBuildsLoadBackToTheSameSheet, ()) {
    // A property has no fixture, so each random case makes its own folder, before the first script
    // runs, and cannot see a file of an earlier case.
    test::TempFolder folder;
    const std::string tag = *rc::gen::elementOf(kTags);
    const auto actions = *rc::gen::container<std::vector<std::string>>(action());
    std::string script = "new " + tag + "\n";
    for (const std::string& a : actions) script += a + "\n";
    // The athlete buttons as a window offers them: "-" only above 0, "+" only below 30.
    const int ups = *rc::gen::inRange(0, 10);
    // The bound is ups + 1 because it is excluded; there are never more clicks down than up.
    const int downs = *rc::gen::inRange(0, ups + 1);
    for (int i = 0; i < ups; ++i) script += "click athup\n";
    for (int i = 0; i < downs; ++i) script += "click athdown\n";
    const auto saved = run_script_text(script + "model build.txt\nclick save\ndump\n");
    RC_ASSERT(saved.status == 0);
    const auto loaded = run_script_text("new " + tag + "\nmodel build.txt\nclick load\ndump\n");
    RC_ASSERT(loaded.status == 0);
    RC_ASSERT(loaded.dumps.back()["messages"].empty());
    // Compares the printed sheets, which is stricter than comparing values: 1 and 1.0 are equal as
    // numbers but print differently.
    RC_ASSERT(without_messages(loaded.dumps.back()).dump() == without_messages(saved.dumps.back()).dump());
}

RC_GTEST_PROP(SaveLoadProperty, AnyBytesLoadWholeOrNotAtAll, ()) {
    test::TempFolder folder;
    const std::string tag = *rc::gen::elementOf(kTags);
    // Ends with a calculation, so the recalculation done by the save does not move the sheet away
    // from the one that the second script rebuilds before loading.
    const std::string build = "new " + tag + "\nbase 0 40\ngear 5 3\nclick hc\nclick athup\nclick calculate\n";
    const auto saved = run_script_text(build + "model m.txt\nclick save\ndump\n");
    std::string bytes = read_bytes("m.txt");
    switch (*rc::gen::inRange(0, 3)) {
        case 0: bytes = *rc::gen::string<std::string>(); break;
        case 1: {  // damage one byte of a saved file
            const auto at = *rc::gen::inRange<std::size_t>(0, bytes.size());
            // The random byte can equal the old one or leave a readable file, so this case may
            // load as well as fail.
            bytes[at] = *rc::gen::arbitrary<char>();
            break;
        }
        default: {  // cut it short or add to it
            // The new length runs from 0 to 19 more than the old. Added bytes are commas, which
            // separate fields; a cut may fall after a whole pair and leave a short file that still
            // loads.
            bytes.resize(*rc::gen::inRange<std::size_t>(0, bytes.size() + 20), ',');
            break;
        }
    }
    write_bytes("m.txt", bytes);
    const Json before = without_messages(saved.dumps.back());
    const auto loaded = run_script_text(build + "model m.txt\nclick load\ndump\n");
    RC_ASSERT(loaded.status == 0);
    const Json after = loaded.dumps.back();
    // The reader runs directly on the same bytes to decide which outcome the command must show, so
    // the test needs no rule of its own for which damage matters.
    const ReadResult read = read_character_file(bytes, tag);
    if (read.status == ReadStatus::ok) {
        RC_ASSERT(after["messages"].empty());
        RC_ASSERT(after["hc"] == read.file.hc);
        RC_ASSERT(after["maxbless"] == read.file.maxbless);
    } else {
        // A refused load gives exactly one message, whichever of the two reasons applies, and the
        // rest of the sheet prints as before.
        RC_ASSERT(after["messages"].size() == 1u);
        RC_ASSERT(without_messages(after).dump() == before.dump());
    }
}

}  // namespace
}  // namespace quorvel
