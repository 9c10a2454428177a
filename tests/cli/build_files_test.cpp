/*
 * Runs the report, compare, next and check commands inside the test process and compares their
 * exit status and output with exact values. Each test starts from its own copies of the fixture
 * files, and the helpers of BuildFiles run a command with string streams in place of the real
 * ones. Text output is compared by whole strings or chosen lines, JSON mostly after parsing.
 * Further inputs are written as raw bytes, or saved from a scripted sheet and then altered, so the
 * expected numbers depend on the fixtures and on the sheet's cost and level rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "cli/cli_support.h"
#include "cli/driver.h"
#include "support/harness.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using test::Json;
namespace fs = std::filesystem;

// Small character files: a Warrior, a Mage (Hardcore, Maxing Bless), a
// Seyan'Du, a short file of two rows and a damaged one (Hardcore field 7).
const fs::path kFixtures = fs::path(QUORVEL_FIXTURES);

// The fixtures are copied under their bare names because the commands print the name they are
// given: the expected output then holds no folder.
class BuildFiles : public test::TempFolderTest {
protected:
    void SetUp() override {
        for (const char* name : {"warrior.txt", "mage.txt", "seyan.txt", "short.txt", "damaged.txt"})
            fs::copy_file(kFixtures / name, name);
    }
    struct Run {
        int status;
        std::string out;
        std::string err;
    };
    // The command is a generic callable that gets the two streams, out then err, and returns the
    // exit status. The streams are read only after it has returned, so a Run holds the complete
    // output.
    template <class F>
    Run capture(F&& command) {
        std::ostringstream out, err;
        const int status = command(out, err);
        return {status, out.str(), err.str()};
    }
    Run report(const std::string& file, cli::Format format = cli::Format::text) {
        return capture([&](auto& out, auto& err) { return cli::run_report(file, format, out, err); });
    }
    Run compare(const std::string& a, const std::string& b, bool changed) {
        return capture([&](auto& out, auto& err) { return cli::run_compare(a, b, changed, out, err); });
    }
    // Defaults to JSON, unlike report and check, since the tests mostly look at its numbers.
    Run next(const std::string& file, cli::NextOrder order = cli::NextOrder::row,
             cli::Format format = cli::Format::json) {
        return capture([&](auto& out, auto& err) { return cli::run_next(file, order, format, out, err); });
    }
    // This overload of run_check takes no error stream, so err in the result is always empty.
    Run check(const std::vector<std::string>& files) {
        return capture([&](auto& out, auto&) { return cli::run_check(files, out); });
    }
    // Takes one file, with the options that the list form above leaves at their defaults.
    Run check(const std::string& file, bool strict, cli::Format format = cli::Format::text) {
        return capture([&](auto& out, auto& err) {
            return cli::run_check({file}, cli::CheckOptions{strict, format}, out, err);
        });
    }
};

// The level is the fourth root of the experience, to four decimals: 743,001 gives 29.3594.
TEST_F(BuildFiles, ReportAsText) {
    const Run r = report("short.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected =
        "Warrior, level 29.3594, experience 743,001\n"
        "Hardcore: no, Maxing Bless: no\n"
        "\n"
        "Row              Base   Gear  Final\n"
        "Hitpoints          60      5     65\n"
        "Endurance          30      0     30\n"
        "Wisdom             10      0     10\n"
        "Intuition          10      0     10\n"
        "Agility            10      0     10\n"
        "Strength           10      0     10\n";
    // The skills the short file leaves at their start print alike: base 1 and no gear, with 6 more
    // from the stats, make a final 7.
    for (const char* skill : {"Dagger", "Hand to Hand", "Sword", "Two-Handed", "Rage", "Armor Skill", "Attack", "Parry",
                              "Warcry", "Tactics", "Surround Hit", "Body Control", "Speed Skill", "Bartering",
                              "Perception", "Stealth", "Regenerate", "Immunity"}) {
        // Names are padded to 14 columns. A name longer than that would make the unsigned
        // subtraction wrap, so the width must grow before a longer name is added here.
        std::string line =
            std::string(skill) + std::string(14 - std::string(skill).size(), ' ') + "      1      0      7\n";
        expected += line;
    }
    // Profession has no final value, so its line ends in a note on what its gear does, and the
    // padding differs from the rows above.
    expected +=
        "Profession          1      0         (gear: + to each stat)\n"
        "\n"
        "Weapon: 12\n"
        "Armor: 16\n"
        "Speed: 9\n"
        "Athlete: 0\n";
    EXPECT_EQ(r.out, expected);

    // For the fuller build only chosen lines are looked for. They cover gear on a stat, finals
    // well above base plus gear, and a fraction in the armor.
    const Run w = report("warrior.txt");
    for (const char* line : {"Warrior, level 32.2974, experience 1,088,105\n", "Agility            40     12     52\n",
                             "Sword              45      6     80\n", "Body Control       25      0     54\n",
                             "\nWeapon: 67\nArmor: 47.5\nSpeed: 72\nAthlete: 9\n"})
        EXPECT_NE(w.out.find(line), std::string::npos) << line;
}

TEST_F(BuildFiles, ReportAsJsonAndCsv) {
    const Run r = report("seyan.txt", cli::Format::json);
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["class"], "seyan");
    EXPECT_EQ(j["xp"], 238015610);
    EXPECT_EQ(j["level"], 124.2085);
    // Only rows the class can use are listed: 33 for a Seyan'Du, 25 for a Warrior. A position in
    // this array is therefore not a row number; index 3 is row 3 here only because no earlier row
    // is left out.
    EXPECT_EQ(j["rows"].size(), 33u);
    // The final 15 is more than base 10 plus bonus 2, so a reader of the JSON cannot rebuild final
    // from the other two keys.
    EXPECT_EQ(j["rows"][3],
              (Json{{"row", 3}, {"name", "Wisdom"}, {"base", 10}, {"gear", 0}, {"bonus", 2}, {"final", 15}}));
    // Bonus and final are null for Profession even with gear 3. Null means that the row has no
    // such value, which is different from 0.
    EXPECT_EQ(
        j["rows"].back(),
        (Json{{"row", 35}, {"name", "Profession"}, {"base", 1}, {"gear", 3}, {"bonus", nullptr}, {"final", nullptr}}));
    EXPECT_EQ(j["weapon"], 141);
    EXPECT_EQ(j["armor"], 125);
    EXPECT_EQ(j["speed"], 142);
    EXPECT_EQ(j["athlete"], 12);
    // The keys in their order, on the raw line.
    EXPECT_EQ(
        r.out.rfind(
            R"({"file":"seyan.txt","class":"seyan","xp":238015610,"level":124.2085,"hc":0,"maxbless":0,"rows":[{"row":0,"name":"Hitpoints","base":60,"gear":0,"bonus":0,"final":60},)",
            0),
        0u);
    // The rfind above starts at position 0, so it can match only at the very start of the output;
    // this search accepts the closing part wherever it occurs.
    EXPECT_NE(r.out.find(R"(],"weapon":141,"armor":125,"speed":142,"athlete":12})"), std::string::npos);

    // The whole line of a small build.
    std::string rows = R"({"row":0,"name":"Hitpoints","base":60,"gear":5,"bonus":5,"final":65},)"
                       R"({"row":1,"name":"Endurance","base":30,"gear":0,"bonus":0,"final":30},)";
    for (const auto& [i, name] :
         std::vector<std::pair<int, const char*>>{{3, "Wisdom"}, {4, "Intuition"}, {5, "Agility"}, {6, "Strength"}})
        rows +=
            R"({"row":)" + std::to_string(i) + R"(,"name":")" + name + R"(","base":10,"gear":0,"bonus":0,"final":10},)";
    // The numbers skip 2, 11, 21 to 28 and 33, rows a Warrior does not use. With the six rows
    // above and Profession below, these 18 make the 25 rows of the report.
    for (const auto& [i, name] : std::vector<std::pair<int, const char*>>{{7, "Dagger"},
                                                                          {8, "Hand to Hand"},
                                                                          {9, "Sword"},
                                                                          {10, "Two-Handed"},
                                                                          {12, "Rage"},
                                                                          {13, "Armor Skill"},
                                                                          {14, "Attack"},
                                                                          {15, "Parry"},
                                                                          {16, "Warcry"},
                                                                          {17, "Tactics"},
                                                                          {18, "Surround Hit"},
                                                                          {19, "Body Control"},
                                                                          {20, "Speed Skill"},
                                                                          {29, "Bartering"},
                                                                          {30, "Perception"},
                                                                          {31, "Stealth"},
                                                                          {32, "Regenerate"},
                                                                          {34, "Immunity"}})
        rows +=
            R"({"row":)" + std::to_string(i) + R"(,"name":")" + name + R"(","base":1,"gear":0,"bonus":0,"final":7},)";
    // The last row is added apart from the loops because it has no comma after it, and its two
    // nulls.
    rows += R"({"row":35,"name":"Profession","base":1,"gear":0,"bonus":null,"final":null})";
    // Compared as raw text, not parsed, so key order, spacing, number format and the single line
    // end are all fixed by this check.
    EXPECT_EQ(report("short.txt", cli::Format::json).out,
              R"({"file":"short.txt","class":"warr","xp":743001,"level":29.3594,"hc":0,"maxbless":0,"rows":[)" + rows +
                  R"(],"weapon":12,"armor":16,"speed":9,"athlete":0})" + "\n");

    const Run mage = report("mage.txt", cli::Format::json);
    EXPECT_EQ(Json::parse(mage.out)["hc"], 1);
    EXPECT_EQ(Json::parse(mage.out)["maxbless"], 1);
    EXPECT_EQ(Json::parse(mage.out)["armor"], 37.4);

    // The part before "3,Wisdom" is the header and the first two rows, which also shows that row 2
    // is left out for a Warrior.
    const Run csv = report("short.txt", cli::Format::csv);
    EXPECT_EQ(csv.out.substr(0, csv.out.find("3,Wisdom")),
              "row,name,base,gear,bonus,final\n0,Hitpoints,60,5,5,65\n1,Endurance,30,0,0,30\n");
    // What JSON gives as null is an empty field in CSV, hence the two commas at the end.
    EXPECT_NE(csv.out.find("\n35,Profession,1,0,,\n"), std::string::npos);
    // One header line and 25 rows, so the summary values such as Weapon and Armor have no line in
    // the CSV.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 1 + 25);
}

// Every difference is B minus A: experience 743,001 - 1,088,105 = -345,104, and armor 16 - 47.5 =
// -31.5. A gain has a plus sign, and trailing zeros are dropped, so the level difference reads
// -2.938.
TEST_F(BuildFiles, CompareShowsTheDifferences) {
    const Run r = compare("warrior.txt", "short.txt", true);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {
             "A: warrior.txt, Warrior, level 32.2974, experience 1,088,105\n",
             "B: short.txt, Warrior, level 29.3594, experience 743,001\n",
             "Row              Base A   Base B     Diff   Gear A   Gear B     Diff  Final A  Final B     Diff\n",
             "Hitpoints            50       60      +10        0        5       +5       50       65      +15\n",
             "Agility              40       10      -30       12        0      -12       52       10      -42\n",
             "Experience          1,088,105        743,001       -345,104\n",
             "Level                 32.2974        29.3594         -2.938\n",
             "Armor                    47.5             16          -31.5\n",
             "Athlete                     9              0             -9\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // Equal rows are left out with --changed, kept without.
    EXPECT_EQ(r.out.find("\nWisdom "), std::string::npos);
    // Wisdom is the same in both builds, so its line can come only from the full listing.
    EXPECT_NE(compare("warrior.txt", "short.txt", false).out.find("\nWisdom "), std::string::npos);

    // Different classes: every row either can use.
    const Run classes = compare("mage.txt", "seyan.txt", false);
    EXPECT_NE(classes.out.find("\nSword "), std::string::npos);  // Seyan'Du only
    EXPECT_NE(classes.out.find("\nStaff "), std::string::npos);  // Mage only
    EXPECT_EQ(classes.out.find("\nRage "), std::string::npos);   // neither
    EXPECT_NE(classes.out.find("Experience          5,794,993    238,015,610   +232,220,617\n"), std::string::npos);

    // Builds that differ in one gear value only, one that its cap cancels:
    // the row still counts as changed.
    test::write_bytes("plain.txt", "warr\r\n0\r\n0\r\n 0 \r\n");
    // After the four header values come base and gear in turn for each row, with commas accepted
    // between them. Seven pairs of 10,0 fill rows 0 to 6, row 2 included although a Warrior does
    // not use it, so 1,3 lands on row 7, Dagger.
    test::write_bytes("geared.txt", "warr\r\n0\r\n0\r\n 0 \r\n10,0,10,0,10,0,10,0,10,0,10,0,10,0,1,3\r\n");
    const Run gear = compare("plain.txt", "geared.txt", true);
    ASSERT_EQ(gear.status, 0) << gear.err;
    const std::string header =
        "Row              Base A   Base B     Diff   Gear A   Gear B     Diff  Final A  Final B     Diff\n";
    const auto rows_begin = gear.out.find(header);
    // Must stop the test here: the cut below counts from this position, which means nothing if the
    // header is missing.
    ASSERT_NE(rows_begin, std::string::npos) << gear.out;
    // Takes the text from the end of the header up to the blank line after the rows, with + 1 to
    // keep the last row's line end. Equality then proves that Dagger is the only row listed.
    EXPECT_EQ(
        gear.out.substr(rows_begin + header.size(), gear.out.find("\n\n", rows_begin) + 1 - rows_begin - header.size()),
        "Dagger                1        1        0        0        3       +3        7        7        0\n");

    // Leaving out equal rows does not touch the summary: Weapon is still printed, with a
    // difference of 0.
    const Run same = compare("mage.txt", "mage.txt", true);
    EXPECT_EQ(same.out.find("\nHitpoints"), std::string::npos);
    EXPECT_NE(same.out.find("Weapon                     11             11              0\n"), std::string::npos);
}

TEST_F(BuildFiles, NextGivesTheCostLevelAndChangesOfOnePoint) {
    // short.txt: a Warrior with Hitpoints 60 (gear 5) and Endurance 30, 743,001
    // experience; every other row at its start.
    struct NextCase {
        // What one more point in a row should give: its cost, the level once that cost is added to
        // the experience, the new base, and the final or summary values that move.
        int row;
        const char* name;
        double cost;
        double level;
        double next_base;
        Json changes;
    };
    auto change = [](const char* name, double old_value, double new_value) {
        return Json{{"name", name}, {"old", old_value}, {"new", new_value}};
    };
    // The level follows from the cost. Endurance costs Int(26^3 x 0.3) = Int(5,272.8) = 5,272;
    // 743,001 + 5,272 = 748,273, whose fourth root is 29.4114.
    const NextCase cases[] = {
        // Int(56^3 x 0.3): the fourth root of 795,685.
        {0, "Hitpoints", 52684, 29.8666, 61, Json::array({change("Hitpoints", 65, 66)})},
        {1, "Endurance", 5272, 29.4114, 31, Json::array({change("Endurance", 30, 31)})},
        // Agility 11 lifts no skill's stat part over the next multiple of 5.
        {5, "Agility", 43, 29.3598, 11, Json::array({change("Agility", 10, 11)})},
        // Sword 8 beats Dagger 7: 0 + 14 + Int(7 / 4).
        {9, "Sword", 21, 29.3596, 2, Json::array({change("Sword", 7, 8), change("Weapon", 12, 15)})},
        // Profession has no final value.
        {35, "Profession", 64, 29.36, 2, Json::array()},
    };
    const Run r = next("short.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["class"], "warr");
    EXPECT_EQ(j["xp"], 743001);
    EXPECT_EQ(j["level"], 29.3594);
    EXPECT_EQ(j["rows"].size(), 25u);  // every row the Warrior shows, none at its cap
    for (const NextCase& c : cases) {
        // Looked up by row number, not by index: unused rows are left out, so Profession, row 35,
        // is only the 25th entry.
        SCOPED_TRACE(c.name);
        const auto p =
            std::find_if(j["rows"].begin(), j["rows"].end(), [&](const Json& e) { return e["row"] == c.row; });
        ASSERT_NE(p, j["rows"].end());
        EXPECT_EQ((*p)["name"], c.name);
        EXPECT_EQ((*p)["cost"], c.cost);
        EXPECT_EQ((*p)["level"], c.level);
        EXPECT_EQ((*p)["next_base"], c.next_base);
        EXPECT_EQ((*p)["changes"], c.changes);
    }
}

TEST_F(BuildFiles, NextSortedByRowOrCostAsText) {
    // Level 61 of Hitpoints: Int(56^3 x 0.3) = 52,684; the fourth root of 795,685.
    const Run by_row = next("short.txt", cli::NextOrder::row, cli::Format::text);
    ASSERT_EQ(by_row.status, 0) << by_row.err;
    // The search starts two past the first line end to step over the blank line, so it finds the
    // end of the first row's line. The text compared is the heading, the blank line and that one
    // row.
    EXPECT_EQ(by_row.out.substr(0, by_row.out.find('\n', by_row.out.find('\n') + 2) + 1),
              "Warrior, level 29.3594, experience 743,001; one more point in each row:\n\n"
              "Hitpoints 60 -> 61: 52,684 experience, level 29.8666; final Hitpoints 65 -> 66\n");
    EXPECT_NE(by_row.out.find("\nSword 1 -> 2: 21 experience, level 29.3596; final Sword 7 -> 8, Weapon 12 -> 15\n"),
              std::string::npos);

    // Rows of equal cost must keep the order of their row numbers, so the output is the same on
    // every run. Dagger and Sword both cost 21 here, and Dagger, row 7, has to come before Sword,
    // row 9.
    const Json rows = Json::parse(next("short.txt", cli::NextOrder::cost).out)["rows"];
    for (std::size_t k = 1; k < rows.size(); ++k) {
        EXPECT_LE(rows[k - 1]["cost"].get<double>(), rows[k]["cost"].get<double>());
        if (rows[k - 1]["cost"] == rows[k]["cost"]) {
            EXPECT_LT(rows[k - 1]["row"], rows[k]["row"]);
        }
    }
    // A row at its cap has no next point.
    test::sheet_after("new mage\nbase 7 500\nmodel capped.txt\nclick save");
    const Json capped = Json::parse(next("capped.txt").out);
    // Without this an empty list would pass the loop below without checking anything.
    ASSERT_FALSE(capped["rows"].empty());
    for (const Json& p : capped["rows"]) EXPECT_NE(p["row"], 7);
}

TEST_F(BuildFiles, CheckSaysWhichFilesLoad) {
    // u8path reads the name as UTF-8 whatever the system's own encoding, so a name beyond ASCII is
    // covered as well.
    fs::copy_file("warrior.txt", fs::u8path("Élise's build.txt"));
    test::write_bytes("knight.txt", "knight\r\n0\r\n");
    // One file that fails to load makes the status 1, but the others still get their lines, in the
    // order given.
    const Run r = check(
        {"warrior.txt", "mage.txt", "short.txt", "damaged.txt", "Élise's build.txt", "knight.txt", "missing.txt", "."});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "warrior.txt: ok (Warrior, level 32.2974)\n"
              "mage.txt: ok (Mage, level 49.064)\n"
              "short.txt: loads, but 2 of 36 rows (Warrior, level 29.3594)\n"
              "damaged.txt: the Hardcore field is not 0, 1 or 2, line 2\n"
              "Élise's build.txt: ok (Warrior, level 32.2974)\n"
              "knight.txt: 'knight' is not a class (warr, mage or seyan), line 1\n"
              "missing.txt: no such file\n"
              ".: a folder, not a file\n");
    // The status is 0 only because both files load; the short file above would not change that
    // either, since a file that loads with a remark still counts as loading.
    EXPECT_EQ(check({"seyan.txt", "mage.txt"}).status, 0);
}

// The first `lines` lines of `bytes`.
std::string first_lines(const std::string& bytes, int lines) {
    // Each step moves just past the next line end. The text must hold at least that many: at a
    // missing one find gives npos, npos + 1 wraps to 0, and the count would start again at the
    // beginning.
    std::size_t end = 0;
    for (int k = 0; k < lines; ++k) end = bytes.find('\n', end) + 1;
    return bytes.substr(0, end);
}

TEST_F(BuildFiles, CheckNamesWhatADamagedFileIs) {
    // Dagger 2 on a fresh Warrior costs 21 experience, level 2.1407; a gear
    // text changes no level, so every file below that loads shows that level.
    test::sheet_after("new warr\nclick up 7\ngear 35 25\nmodel saved.txt\nclick save");
    const std::string saved = test::read_bytes("saved.txt");
    // The cases below cut bytes off the end, so the file must end in the gear of row 35. Removing
    // three bytes then leaves "2", a number that still reads but is not the one saved.
    ASSERT_EQ(saved.substr(saved.size() - 4), "25\r\n");
    std::string lf = saved;
    for (std::size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);

    test::write_bytes("cut.txt", saved.substr(0, saved.size() - 3));
    // Four header lines, then a base line and a gear line for each row: 4 + 2 x 12 = 28 lines. A
    // full file has 4 + 2 x 36 = 76, the count that the messages below name.
    const std::string twelve_rows = first_lines(saved, 4 + 2 * 12);
    test::write_bytes("boundary.txt", twelve_rows);
    test::write_bytes("boundary and cut.txt", twelve_rows.substr(0, twelve_rows.size() - 2));
    test::write_bytes("bom.txt", "\xEF\xBB\xBF" + saved);
    const std::string header = first_lines(saved, 4);
    // Pins the exact header, because the next cases replace it or put bytes straight after it. The
    // blanks around the fourth value are part of what Save writes.
    ASSERT_EQ(header, "warr\r\n0\r\n0\r\n 0 \r\n");
    test::write_bytes("athlete.txt", "warr\r\n0\r\n0\r\n0\r\n" + saved.substr(header.size()));
    test::write_bytes("leading zero.txt", header + "0" + saved.substr(header.size()));
    test::write_bytes("lf.txt", lf);
    // Joining the four header lines into one takes away three line ends, so 76 lines become 73.
    test::write_bytes("commas.txt", "warr,0,0,0\r\n" + saved.substr(first_lines(saved, 4).size()));
    // Both the name and the first line hold terminal control sequences, which must come out
    // escaped in the message.
    test::write_bytes("\x1b[2Jterminal.txt", "\x1b]0;owned\x07warr\r\n0\r\n");
    test::write_bytes("big.txt", std::string(20 * 1024 * 1024, '1'));
    // Only the final LF goes, and the CR left behind still counts as a line end. The verdict is
    // therefore about the kind of line end, not about a value that may be cut.
    test::write_bytes("lone cr.txt", saved.substr(0, saved.size() - 1));
    // The final CR LF goes first, so it does not become a trailing comma. Joining the rest leaves
    // one line without a line end, which gives two remarks.
    std::string one_line = saved.substr(0, saved.size() - 2);
    for (std::size_t at; (at = one_line.find("\r\n")) != std::string::npos;) one_line.replace(at, 2, ",");
    test::write_bytes("one line.txt", one_line);
    // A value with 16 MiB of blanks after it still reads as the value.
    const std::string blanks(cli::kLargestFile - saved.size(), ' ');
    // The two bytes taken off come back as the new line end, so the size is (saved - 2) + (limit -
    // saved) + 2, exactly the largest size still read.
    test::write_bytes("long line.txt", saved.substr(0, saved.size() - 2) + blanks + "\r\n");

    // The two statuses differ for a file that loads with a remark: 0 normally, 1 when strict. A
    // file that does not load gives 1 in both.
    struct CheckCase {
        const char* file;
        const char* line;
        int status;
        int strict_status;
    };
    const CheckCase cases[] = {
        {"saved.txt", "saved.txt: ok (Warrior, level 2.1407)\n", 0, 0},
        {"boundary.txt", "boundary.txt: loads, but 12 of 36 rows (Warrior, level 2.1407)\n", 0, 1},
        {"cut.txt", "cut.txt: loads, but the last line has no line end: its value may be cut (Warrior, level 2.1407)\n",
         0, 1},
        {"boundary and cut.txt",
         "boundary and cut.txt: loads, but 12 of 36 rows; the last line has no line end: its value may be cut "
         "(Warrior, level 2.1407)\n",
         0, 1},
        {"short.txt", "short.txt: loads, but 2 of 36 rows (Warrior, level 29.3594)\n", 0, 1},
        {"bom.txt", "bom.txt: loads, but it starts with a byte-order mark (Warrior, level 2.1407)\n", 0, 1},
        {"athlete.txt", "athlete.txt: loads, but line 4 reads '0' where Save writes ' 0 ' (Warrior, level 2.1407)\n", 0,
         1},
        {"leading zero.txt",
         "leading zero.txt: loads, but line 5 reads '010' where Save writes '10' (Warrior, level 2.1407)\n", 0, 1},
        {"lf.txt", "lf.txt: loads, but not every line ends in CR LF (Warrior, level 2.1407)\n", 0, 1},
        {"commas.txt", "commas.txt: loads, but 73 lines, not 76 (Warrior, level 2.1407)\n", 0, 1},
        {"\x1b[2Jterminal.txt",
         "\\x1b[2Jterminal.txt: '\\x1b]0;owned\\x07warr' is not a class (warr, mage or seyan), line 1\n", 1, 1},
        {"big.txt", "big.txt: larger than 16 MiB: not a character file\n", 1, 1},
        {"lone cr.txt", "lone cr.txt: loads, but not every line ends in CR LF (Warrior, level 2.1407)\n", 0, 1},
        {"one line.txt",
         "one line.txt: loads, but 1 line, not 76; the last line has no line end: its value may be cut (Warrior, "
         "level 2.1407)\n",
         0, 1},
        {"long line.txt",
         "long line.txt: loads, but line 76 reads '25                                      ...' where Save writes "
         "'25' (Warrior, level 2.1407)\n",
         0, 1},
    };
    for (const CheckCase& c : cases) {
        // Strictness may change only the status, so both runs are compared with the same line.
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (strict ? " --strict" : ""));
            const Run r = check(c.file, strict);
            EXPECT_EQ(r.out, c.line);
            EXPECT_EQ(r.status, strict ? c.strict_status : c.status);
            // Verdicts, failures included, are the command's output, so nothing may go to the
            // error stream.
            EXPECT_TRUE(r.err.empty()) << r.err;
        }
    }
}

TEST_F(BuildFiles, CheckInJson) {
    test::write_bytes("bom.txt", "\xEF\xBB\xBF" + test::read_bytes("warrior.txt"));
    const Run r = capture([&](auto& out, auto& err) {
        return cli::run_check({"warrior.txt", "bom.txt", "damaged.txt"}, cli::CheckOptions{false, cli::Format::json},
                              out, err);
    });
    EXPECT_EQ(r.status, 1);
    // Both sides are parsed, so spacing does not matter here. A file that fails keeps all its
    // keys, with null for what could not be read, and its problem takes the place of the remarks
    // in reasons.
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"([
        {"file": "warrior.txt", "verdict": "ok", "class": "warr", "xp": 1088105, "level": 32.2974, "hc": 0,
         "maxbless": 0, "reasons": []},
        {"file": "bom.txt", "verdict": "loads", "class": "warr", "xp": 1088105, "level": 32.2974, "hc": 0,
         "maxbless": 0, "reasons": ["it starts with a byte-order mark"]},
        {"file": "damaged.txt", "verdict": "fails", "class": null, "xp": null, "level": null, "hc": null,
         "maxbless": null, "reasons": ["the Hardcore field is not 0, 1 or 2, line 2"]}])"));
}

TEST_F(BuildFiles, CompareInJsonHasNothingOnTheSideOfARowTheClassCannotUse) {
    // Calls capture directly because the compare helper has no format parameter.
    const Run r = capture([&](auto& out, auto& err) {
        return cli::run_compare("warrior.txt", "mage.txt", false, cli::Format::json, out, err);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    EXPECT_EQ(j["a"]["level"], 32.2974);
    EXPECT_EQ(j["b"]["level"], 49.064);
    EXPECT_EQ(j["b"]["class"], "mage");
    // Keyed by row number, so a lookup does not depend on which rows the two classes leave out.
    // at() throws for a row that is not listed, so a missing row cannot pass for a null side.
    std::map<int, Json> rows;
    for (const Json& row : j["rows"]) rows[row["row"].get<int>()] = row;
    EXPECT_TRUE(rows.at(2)["a"].is_null());  // a Warrior has no Mana
    EXPECT_FALSE(rows.at(2)["b"].is_null());
    EXPECT_TRUE(rows.at(9)["b"].is_null());  // a Mage no Sword
    EXPECT_EQ(rows.at(9)["a"]["base"], 45);
    EXPECT_EQ(rows.at(9)["a"]["gear"], 6);
    EXPECT_EQ(rows.at(0)["a"]["base"], 50);  // both use Hitpoints
    EXPECT_EQ(rows.at(0)["b"]["base"], 10);
}

TEST_F(BuildFiles, FilesThatDoNotLoadGiveOneLine) {
    for (const char* file : {"missing.txt", "damaged.txt", "."}) {
        SCOPED_TRACE(file);
        // In compare the bad file comes second, after one that loads, and still nothing of the
        // good file may reach the output.
        for (const Run& r : {report(file), next(file), compare("warrior.txt", file, false)}) {
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty());
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_EQ(report("damaged.txt").err, "quorvel-cli: damaged.txt: the Hardcore field is not 0, 1 or 2, line 2\n");
    // Here the bad file comes first, and the message names that file rather than the pair.
    EXPECT_EQ(compare("missing.txt", "warrior.txt", false).err, "quorvel-cli: missing.txt: no such file\n");
}

}  // namespace
}  // namespace quorvel
