/*
 * Starts the built command line program as a separate process and judges it from outside: its exit
 * status, its standard output, its standard error and the files it leaves behind. Most of the
 * tests are tables of argument lists with the expected text, run in a loop through the fixture's
 * helper, which hands over to run_program; those that need a shell or a tracer call run_program
 * themselves. File names in the tables are relative to the current directory, where the setup has
 * put copies of the sample files and which the child process inherits. Since the expected messages
 * are compared to the letter in many places, a change of wording in the program has to be made
 * here as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "program.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Originals are read through this path, while the tests name their copies relative to the current
// directory, so the path must still resolve from the folder the tests run in.
const fs::path kFixtures = fs::path(QUORVEL_FIXTURES);

// GoogleTest builds a new fixture object and calls SetUp for each TEST_F, so one test may write,
// save or fill its folder without another test seeing it.
class Program : public test::TempFolderTest {
protected:
    // copy_file without options throws when the target exists, so the folder a test starts in must
    // not hold these names yet.
    void SetUp() override {
        for (const char* name : {"warrior.txt", "mage.txt", "seyan.txt", "short.txt", "damaged.txt"})
            fs::copy_file(kFixtures / name, name);
        // A name that starts with a dash reads as an option unless it follows "--"; the table has
        // a case that reports on this copy in that way.
        fs::copy_file("warrior.txt", "-odd.txt");
        // The byte 0xe9 on its own is not valid UTF-8. The program has to open the file by its raw
        // bytes and still print the name in ASCII, as caf\xe9.txt with the backslash spelled out.
        // The file system must accept such names, as the usual Linux ones do.
        fs::copy_file("warrior.txt", "caf\xe9.txt");
    }
    // Takes the arguments by value because it changes them: the caller's table row stays as it was
    // and can still be used for trace labels. The other two parameters go on to run_program
    // unchanged.
    static test::ProgramRun run(std::vector<std::string> args, const std::string& input = {},
                                const std::string& stdout_to = {}) {
        // run_program executes the first element of its list, so the program's path has to come
        // before the arguments under test.
        args.insert(args.begin(), QUORVEL_CLI);
        return test::run_program(args, input, stdout_to);
    }
};

// One run of the program and what must come of it. The patterns are searched for rather than
// matched whole, so a pattern pins the start or the end of the text only where it has ^ or $.
struct Case {
    std::vector<std::string> args;
    std::string input;  // the name of a fixture fed to standard input, or the bytes themselves
    // In this table 0 is success, 1 a file that cannot be read or loaded, and 2 a wrong command
    // line or a wrong command inside a script.
    int status;
    // Kept apart from the status because the two can differ: check on the damaged file prints its
    // verdict to standard output and still ends with 1, while report on the same file prints
    // nothing there.
    bool prints;           // whether anything goes to standard output
    std::string err;       // the whole of standard error, as a regular expression
    const char* out = "";  // a part of standard output, as a regular expression
};

// Builds a label for failure messages, such as "report - --format json". Nothing is quoted, so an
// argument with blanks cannot be told from two arguments; the result is for reading, not for
// running.
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

// The line that follows a usage error of report.
const std::string kTryReport = "Try 'quorvel-cli report --help'\\.\n$";

TEST_F(Program, TheTableOfCases) {
    // Fed both to "script -" and to "script" with no file: the two forms read standard input and
    // must print the same figures.
    const std::string script = "new warr\nbase 7 2\nclick calculate\ndump\n";
    const Case cases[] = {
        {{"--version"}, "", 0, true, "", "^quorvel-cli 0\\.4\\.0\n$"},
        {{"--help"}, "", 0, true, "", "Usage: quorvel-cli \\[OPTIONS\\] SUBCOMMAND"},
        {{"report", "--help"}, "", 0, true, "", "--format text\\|json\\|csv"},
        {{"next", "--help"}, "", 0, true, "", "--sort row\\|cost"},
        {{"report", "-"}, "warrior.txt", 0, true, "", "^Warrior, level 32\\.2974, experience 1,088,105\n"},
        {{"report", "-", "--format", "json"}, "mage.txt", 0, true, "", "^\\{\"file\":\"-\",\"class\":\"mage\""},
        {{"next", "-"}, "short.txt", 0, true, "", "^Warrior, level 29\\.3594"},
        {{"check", "-"}, "short.txt", 0, true, "", "^-: loads, but 2 of 36 rows \\(Warrior, level 29\\.3594\\)\n$"},
        {{"compare", "warrior.txt", "-"}, "warrior.txt", 0, true, "", "\nB: -, Warrior, level 32\\.2974"},
        {{"script", "-"}, script, 0, true, "", "\"xp\":21,\"level\":\"2\\.1407\""},
        {{"script"}, script, 0, true, "", "\"xp\":21,\"level\":\"2\\.1407\""},
        {{"report", "--", "-odd.txt"}, "", 0, true, "", "^Warrior, level 32\\.2974"},
        {{"report", "caf\xe9.txt"}, "", 0, true, "", "^Warrior, level 32\\.2974"},
        {{"report", "b\xe9tise.txt"}, "", 1, false, "^quorvel-cli: b\\\\xe9tise\\.txt: no such file\n$"},
        {{"check", "caf\xe9.txt"}, "", 0, true, "", "^caf\\\\xe9\\.txt: ok \\(Warrior, level 32\\.2974\\)\n$"},
        // A Mage has no Sword; a Warrior no Heal.
        {{"compare", "warrior.txt", "mage.txt"},
         "",
         0,
         true,
         "",
         "\nSword +45 +- +- +6 +- +- +[0-9]+ +- +-\n(.*\n)*Heal +- +1 +- +- +0 +- +- +[0-9]+ +-\n"},
        {{"compare", "warrior.txt", "mage.txt", "--format", "json"},
         "",
         0,
         true,
         "",
         "\\{\"row\":9,\"name\":\"Sword\",\"a\":\\{\"base\":45,\"gear\":6,[^}]*\\},\"b\":null\\}"},
        {{"bogus"},
         "",
         2,
         false,
         "^quorvel-cli: 'bogus' is not a subcommand \\(script, report, compare, next, check, explain, code, save, "
         "plan, route\\)\n"
         "Try 'quorvel-cli --help'\\.\n$"},
        {{}, "", 2, false, "^quorvel-cli: a subcommand is required\nTry 'quorvel-cli --help'\\.\n$"},
        {{"report"}, "", 2, false, "^quorvel-cli: [^\n]*FILE is required\n" + kTryReport},
        {{"report", "warrior.txt", "--bogus"}, "", 2, false, "^quorvel-cli: [^\n]*--bogus'\n" + kTryReport},
        {{"report", "warrior.txt", "--format"}, "", 2, false, "^quorvel-cli: [^\n]*--format[^\n]*\n" + kTryReport},
        {{"report", "warrior.txt", "--format", "xml"},
         "",
         2,
         false,
         "^quorvel-cli: --format: 'xml' is not one of text\\|json\\|csv\n" + kTryReport},
        {{"report", "warrior.txt", "--format", "1"},
         "",
         2,
         false,
         "^quorvel-cli: --format: '1' is not one of text\\|json\\|csv\n" + kTryReport},
        {{"next", "warrior.txt", "--sort", "0"},
         "",
         2,
         false,
         "^quorvel-cli: --sort: '0' is not one of row\\|cost\nTry 'quorvel-cli next --help'\\.\n$"},
        {{"check", "warrior.txt", "--format", "csv"},
         "",
         2,
         false,
         "^quorvel-cli: --format: 'csv' is not one of text\\|json\nTry 'quorvel-cli check --help'\\.\n$"},
        {{"next", "short.txt", "--format", "csv"}, "", 0, true, "", "^row,name,base,next_base,cost,level,changes\n"},
        {{"compare", "warrior.txt", "mage.txt", "--format", "csv"},
         "",
         0,
         true,
         "",
         "^row,name,base_a,base_b,base_diff,[^\n]*\n0,Hitpoints,50,10,-40,"},
        {{"compare", "-", "-"},
         "warrior.txt",
         2,
         false,
         "^quorvel-cli: - \\(standard input\\) can be given once\nTry 'quorvel-cli compare --help'\\.\n$"},
        {{"report", "damaged.txt"},
         "",
         1,
         false,
         "^quorvel-cli: damaged\\.txt: the Hardcore field is not 0, 1 or 2, line 2\n$"},
        {{"next", "damaged.txt"},
         "",
         1,
         false,
         "^quorvel-cli: damaged\\.txt: the Hardcore field is not 0, 1 or 2, line 2\n$"},
        {{"check", "damaged.txt"}, "", 1, true, "", "^damaged\\.txt: the Hardcore field is not 0, 1 or 2, line 2\n$"},
        {{"compare", "warrior.txt", "damaged.txt"},
         "",
         1,
         false,
         "^quorvel-cli: damaged\\.txt: the Hardcore field is not 0, 1 or 2, line 2\n$"},
        {{"report", "-"}, "", 1, false, "^quorvel-cli: -: the file is empty, line 1\n$"},
        {{"report", "."}, "", 1, false, "^quorvel-cli: \\.: a folder, not a file\n$"},
        {{"script", "missing.script"}, "", 1, false, "^quorvel-cli: missing\\.script: no such file\n$"},
        {{"script"}, "new mage\nbogus\n", 2, false, "^quorvel-cli: line 2: unknown command 'bogus'\n$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // An existing fixture name is replaced by that file's bytes, and other text, such as a
        // script, goes in as it stands. The test for empty input is needed because joining an
        // empty name to the folder gives the folder itself, which exists but cannot be read as a
        // file.
        const std::string input =
            fs::exists(kFixtures / c.input) && !c.input.empty() ? test::read_bytes(kFixtures / c.input) : c.input;
        const test::ProgramRun r = run(c.args, input);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Compared in both directions, so a failing command that prints half an answer is caught
        // as well as a successful one that prints nothing.
        EXPECT_EQ(!r.out.empty(), c.prints) << r.out;
        // In the default grammar of std::regex a dot does not match a line end, which is why a
        // pattern that spans several lines spells out (.*\n)* between its parts.
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.err))) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(c.out))) << r.out;
        // Every message starts in lower case, CLI11's too; a placeholder (FILE) stays.
        EXPECT_FALSE(std::regex_search(r.err, std::regex("(^|\n)quorvel-cli: [A-Z][a-z ]"))) << r.err;
    }
}

// The input here comes through pipes, which cannot be rewound and have no size to ask for in
// advance. A reader that looks at the file's size or seeks in it would pass with plain files and
// fail here.
TEST_F(Program, PipesAndProcessSubstitutionAreRead) {
    const std::string cli = QUORVEL_CLI;
    // The commands need bash, since <( ) is not part of plain sh. The program's path stands in
    // single quotes so that blanks in it do no harm. In the last case the writer runs in the
    // background, because opening a named pipe blocks until the other end is opened too.
    const std::pair<std::string, const char*> cases[] = {
        {"cat mage.txt | '" + cli + "' report -", "^Mage, level 49\\.064, experience 5,794,993\n"},
        {"'" + cli + "' compare <(cat warrior.txt) mage.txt", "\nB: mage\\.txt, Mage, level 49\\.064"},
        {"mkfifo pipe.txt && { cat seyan.txt > pipe.txt & } && '" + cli + "' check pipe.txt",
         "^pipe\\.txt: ok \\(Seyan'Du, level [0-9.]+\\)\n$"},
    };
    for (const auto& [command, out] : cases) {
        SCOPED_TRACE(command);
        const test::ProgramRun r = test::run_program({"/bin/bash", "-c", command});
        // The status of a pipeline is that of its last command, so in the first case this is the
        // program's own status and not that of cat.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(out))) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// Output that could not be written must not look like success to a calling script, and that holds
// for --help and --version as much as for the real commands.
TEST_F(Program, AFailedOutputIsAFailure) {
    const std::vector<std::string> commands[] = {
        {"report", "warrior.txt"},
        {"report", "warrior.txt", "--format", "json"},
        {"compare", "warrior.txt", "mage.txt"},
        {"next", "short.txt"},
        {"check", "warrior.txt"},
        {"script"},
        {"explain", "warrior.txt", "Sword"},
        {"plan", "warr", "--reach", "Dagger=8"},
        {"route", "warrior.txt", "--to", "warrior.txt"},
        {"route", "warr", "--to-plan", "--reach", "Dagger=8"},
        {"--version"},
        {"--help"},
        {"plan", "--help"},
    };
    // Writes to /dev/full fail with "no space left", and "-" makes run_program close standard
    // output, so that writes fail with "bad file descriptor". Together they cover a full disk and
    // a missing descriptor.
    for (const char* to : {"/dev/full", "-"}) {
        for (const auto& args : commands) {
            SCOPED_TRACE(joined(args) + " > " + to);
            // The same input goes to every command though only script, given here without a file,
            // needs it. Where it is left unread nothing breaks: run_program ignores SIGPIPE and
            // stops writing when a write fails.
            const test::ProgramRun r = run(args, "new seyan\ndump\n", to);
            EXPECT_EQ(r.status, 1);
            // The reason is the system's, also when the failed write came
            // before the last flush.
            const char* cause = std::string(to) == "-" ? "Bad file descriptor" : "No space left on device";
            // Compared whole, so a second message or a repeated one for the same failure would
            // fail the test too.
            EXPECT_EQ(r.err, "quorvel-cli: cannot write the output: " + std::string(cause) + "\n");
        }
    }
}

// Whether `text` could reach a terminal as it is and do no harm: no control
// character but the line ends, no byte outside printable ASCII (the tests'
// inputs escape to ASCII).
bool harmless(const std::string& text) {
    // Works whether char is signed or not: a byte from 0x80 up is either negative, and fails the
    // lower bound, or large, and fails the upper one. Tab, carriage return and DEL (0x7f) are
    // refused as well.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7f); });
}

// The full text of standard error is compared here, not a pattern, so both the message and the
// subcommand named in the hint below it are fixed.
TEST_F(Program, UsageErrorsNameTheFault) {
    // Builds the two lines of a usage error. With "plan" as sub the second reads Try 'quorvel-cli
    // plan --help'., and with an empty sub the name and its blank drop out together.
    const auto usage = [](const std::string& line, const std::string& sub) {
        return "quorvel-cli: " + line + "\nTry 'quorvel-cli " + (sub.empty() ? "" : sub + " ") + "--help'.\n";
    };
    // The hint follows the subcommand that was found, even when the fault stands before it: "-x
    // report warrior.txt" points to the help of report, while "-x" alone points to the general
    // help.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-x"}, usage("unknown option '-x'", "")},
        {{"-V"}, usage("unknown option '-V'", "")},
        {{"--versio"}, usage("unknown option '--versio'", "")},
        {{"-x", "report", "warrior.txt"}, usage("unknown option '-x'", "report")},
        {{"report", "-w.txt"}, usage("unknown option '-w.txt'", "report")},
        {{"report", "warrior.txt", "extra"}, usage("unexpected argument 'extra'", "report")},
        {{"compare", "warrior.txt", "mage.txt", "short.txt"}, usage("unexpected argument 'short.txt'", "compare")},
        {{"check", "--strict=yes", "warrior.txt"}, usage("option '--strict' takes no value", "check")},
        {{"compare", "warrior.txt", "mage.txt", "--changed=false"},
         usage("option '--changed' takes no value", "compare")},
        {{"--help=me"}, usage("option '--help' takes no value", "")},
        {{"next", "warrior.txt", "--sort"}, usage("--sort: 1 required row|cost missing", "next")},
        {{"plan", "warr", "--reach", "Sword=10", "--bogus"}, usage("unknown option '--bogus'", "plan")},
        {{"plan", "warr", "--reach", "Sword=10", "--force"}, usage("--force goes with --save FILE", "plan")},
        {{"plan", "warr", "--maximize", "Sword", "--budget", "5000", "--level", "20"},
         usage("--budget and --level cannot both be given", "plan")},
        {{"plan", "warr", "--reach", "Sword=10", "--time-limit", "0"},
         usage("--time-limit: '0' is not a number above 0", "plan")},
        {{"plan", "warr", "--reach", "Sword=10", "--time-limit", "1e-10"},
         usage("--time-limit: '1e-10' is below the least, 1e-09", "plan")},
        {{"plan", "warr", "--reach", "Swrod=10"},
         usage("--reach: 'Swrod' is not a row with a final value, nor weapon, armor or speed", "plan")},
        {{"explain", "warrior.txt", "nosuch"},
         usage("explain: 'nosuch' is not a row (a row caption, an index 0..35, weapon, armor, speed or athlete)",
               "explain")},
        {{"bogus"},
         usage("'bogus' is not a subcommand (script, report, compare, next, check, explain, code, save, plan, route)",
               "")},
        // After -- every word is an argument, an option's name too.
        {{"plan", "--", "-f.txt", "--reach", "weapon=130"}, usage("unexpected argument '--reach' after '--'", "plan")},
        {{"report", "--", "warrior.txt", "extra"}, usage("unexpected argument 'extra' after '--'", "report")},
        // Standard output carries the plan: the build cannot go there too.
        {{"plan", "warr", "--reach", "Dagger=8", "--save", "-"},
         usage("--save: - would be standard output, which carries the answer; a file named - is ./-", "plan")},
    };
    for (const auto& [args, err] : cases) {
        SCOPED_TRACE(joined(args));
        const test::ProgramRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, err);
        // A wrong command line must be found before any work is printed, so that a reader of
        // standard output does not take a partial answer for a whole one.
        EXPECT_EQ(r.out, "");
    }
    // The row with "--save -" must be refused without writing. The setup makes no file of that
    // name, so one found here would have come from the program.
    EXPECT_FALSE(fs::exists("-"));
}

// A save whose folder cannot be synced after the rename is in place but may
// not outlive a crash: a failure, said so, as every other fault of a save.
TEST_F(Program, AFolderNotSyncedAfterTheSaveIsAFailure) {
    const char* const strace = "/usr/bin/strace";
    // GTEST_SKIP returns from the test body, so nothing below runs on a machine without the
    // tracer.
    if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed";
    const std::string unsynced =
        ": saved, but its folder could not be synced (Input/output error): a crash may lose "
        "the save\n";
    struct Row {
        std::vector<std::string> args;
        const char* fsync;  // which fsync fails: the file's is the first, the folder's the second
        std::string err;
        // Whether the target file is there afterwards. A failure of the first fsync leaves no file
        // under that name; a failure of the second comes after the rename, so the file is there
        // although the run counts as failed.
        bool saved;
    };
    const Row rows[] = {
        {{"plan", "warr", "--reach", "Sword=30", "--save", "p.txt"}, "2", "quorvel-cli: p.txt" + unsynced, true},
        {{"save", "warr", "s.txt"}, "2", "quorvel-cli: s.txt" + unsynced, true},
        {{"save", "warr", "f.txt"}, "1", "quorvel-cli: f.txt: cannot save: Input/output error\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(joined(row.args) + ", fsync " + row.fsync + " fails");
        // LeakSanitizer cannot work under a tracer: it is left out of the run.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // env sets the variable for the child alone. The leak setting is appended after whatever
        // the variable held, so the caller's other options stay in force. The tracer's log goes to
        // /dev/null, which keeps r.err for the program's own messages, and the inject rule makes
        // the chosen fsync return EIO without touching the disk.
        std::vector<std::string> args = {
            "/usr/bin/env", std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0",
            strace,         "-f",
            "-o",           "/dev/null",
            "-e",           "trace=fsync",
            "-e",           std::string("inject=fsync:error=EIO:when=") + row.fsync,
            QUORVEL_CLI};
        // The program's arguments have to come last: what follows QUORVEL_CLI belongs to the
        // program, and what stands before it to env and the tracer.
        args.insert(args.end(), row.args.begin(), row.args.end());
        const test::ProgramRun r = test::run_program(args);
        // Tracing may be forbidden, as in some containers. The tracer then reports the problem
        // itself under its own prefix, and this has to be looked at before the status is judged,
        // or a limit of the machine would count as a failure of the program.
        if (r.err.rfind("strace: ", 0) == 0) GTEST_SKIP() << "cannot trace here: " << r.err;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, row.err);
        // Relies on the saved file's name being the last argument of the row; a new row must keep
        // to that.
        EXPECT_EQ(fs::exists(row.args.back()), row.saved);
        // The answer and the line about the save still reach standard output although the status
        // is 1: the file is in place, and just its survival of a crash is in doubt.
        if (row.args[0] == "plan") {
            EXPECT_NE(r.out.find("\nSaved to p.txt\n"), std::string::npos) << r.out;
        }
    }
}

TEST_F(Program, TheLastOfAnOptionGivenTwiceCounts) {
    // The formats are given in changing orders, json then text and text then csv, so a program
    // that kept the first value would fail. For --sort, the last value "row" must put Hitpoints,
    // the row with index 0, at the head of the list.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"report", "warrior.txt", "--format", "json", "--format", "text"}, "^Warrior, level 32\\.2974"},
        {{"report", "warrior.txt", "--format", "text", "--format", "csv"}, "^row,name,base,gear,bonus,final\n"},
        {{"next", "short.txt", "--sort", "cost", "--sort", "row"}, "\n\nHitpoints 60 -> 61: "},
        {{"plan", "warr", "--reach", "Dagger=8", "--format", "json", "--format", "text", "--time-limit", "1",
          "--time-limit", "20"},
         "^Warrior: the least experience for Dagger>=8\nProven optimal\\.\n"},
    };
    for (const auto& [args, out] : cases) {
        SCOPED_TRACE(joined(args));
        const test::ProgramRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(out))) << r.out;
    }
}

TEST_F(Program, EveryMessageEscapesWhatItQuotes) {
    // A terminal escape sequence that switches the text colour to red. Printed raw it would act on
    // the terminal; escaped it shows as \x1b[31m.
    const std::string esc = "\x1b[31m";
    // The file has to exist for some cases to get far enough: the refusal to replace a file and
    // the two route messages quote the name of a file that was found.
    fs::copy_file("warrior.txt", "kept" + esc + ".txt");
    struct Quoting {
        std::vector<std::string> args;
        std::string input;
        // The backslashes are doubled in the source, so the text looked for holds a real backslash
        // followed by x1b, not the escape byte.
        const char* shown;  // a part of standard error
    };
    const Quoting cases[] = {
        {{"script"}, "new warr\n" + esc + "\n", "line 2: unknown command '\\x1b[31m'\n"},
        {{"script"}, "new k" + esc + "\n", "line 1: unknown class 'k\\x1b[31m' (warr, mage or seyan)\n"},
        {{"script"}, "new warr\nbase " + esc + " 1\n", "line 2: expected a row index 0..35, got '\\x1b[31m'\n"},
        {{"script"}, "new warr\nclick \x07\xff\n", "line 2: unknown control '\\x07\\xff'\n"},
        {{"script"}, "new warr\nclick \x07 1\n", "line 2: '\\x07' takes no row index\n"},
        {{"plan", "warr", "--reach", esc + "=5"}, "", "--reach: '\\x1b[31m' is not a row"},
        {{"plan", "warr", "--reach", "Sword=" + esc}, "", "--reach: '\\x1b[31m' is not a value for Sword\n"},
        {{"plan", "warr", "--reach", "Sword\x07"}, "", "--reach: 'Sword\\x07' is not NAME=VALUE\n"},
        {{"plan", "warr", "--maximize", esc, "--budget", "5"}, "", "--maximize: '\\x1b[31m' is not a row"},
        {{"plan", "warr", "--maximize", "Sword", "--budget", "\xff"}, "", "--budget: '\\xff' is not a number"},
        {{"plan", "warr", "--maximize", "Sword", "--level", "\x07"}, "", "--level: '\\x07' is not a number"},
        {{"plan", "warr", "--reach", "Sword=10", "--time-limit", esc}, "", "--time-limit: '\\x1b[31m' is not"},
        {{"plan", "warr", "--reach", "Sword=10", "--save", "kept" + esc + ".txt"},
         "",
         "kept\\x1b[31m.txt exists; --force replaces it\n"},
        {{"plan", "warr", "--reach", "Sword=10", "--save", std::string(300, 'n')}, "", ": File name too long\n"},
        {{"report", "warrior.txt", esc + "\xff"}, "", "unexpected argument '\\x1b[31m\\xff'\n"},
        // Found by fuzzing: a control byte in an argument no option takes, and a
        // line end that split the message in two.
        {{"plan", "warr", "mis\x01"}, "", "unexpected argument 'mis\\x01'\n"},
        {{"plan", "warr", "--reach", "a\nb=5"}, "", "--reach: 'a\\nb' is not a row"},
        {{"report", "warrior.txt", "--" + esc}, "", "unknown option '--\\x1b[31m'\n"},
        {{"report", "warrior.txt", "--format", esc}, "", "--format: '\\x1b[31m' is not one of text|json|csv\n"},
        {{"explain", "warrior.txt", esc}, "", "explain: '\\x1b[31m' is not a row"},
        {{esc}, "", "quorvel-cli: '\\x1b[31m' is not a subcommand"},
        {{"report", "-"}, esc + "\r\n", "-: '\\x1b[31m' is not a class (warr, mage or seyan), line 1\n"},
        {{"route", "kept" + esc + ".txt", "--to", "mage.txt"},
         "",
         "no route from kept\\x1b[31m.txt to mage.txt: FROM is a Warrior and GOAL a Mage\n"},
        {{"route", "mage.txt", "--to", "kept" + esc + ".txt"},
         "",
         "no route from mage.txt to kept\\x1b[31m.txt: FROM is a Mage and GOAL a Warrior\n"},
    };
    for (const Quoting& c : cases) {
        std::string trace = joined(c.args);
        // The label goes to the terminal of whoever runs the tests, so unprintable bytes are
        // replaced by question marks. Line ends stay, since harmless accepts them.
        std::replace_if(
            trace.begin(), trace.end(), [](char ch) { return !harmless(std::string(1, ch)); }, '?');
        SCOPED_TRACE(trace);
        const test::ProgramRun r = run(c.args, c.input);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(harmless(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        // A usage error has two lines, the message and the hint; other failures have one, and so
        // do script errors, though they also end with 2. The count shows a quoted line end that
        // got through: "a\nb=5" printed raw would make three lines instead of two.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), r.status == 2 && c.args[0] != "script" ? 2 : 1)
            << r.err;
    }

    // The other side of the rule, on success: the name is escaped in what is printed, but the file
    // on disk must keep the exact bytes asked for.
    const test::ProgramRun saved = run({"plan", "warr", "--reach", "Dagger=8", "--save", "new" + esc + ".txt"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_TRUE(harmless(saved.out));
    EXPECT_NE(saved.out.find("\nSaved to new\\x1b[31m.txt\n"), std::string::npos) << saved.out;
    EXPECT_TRUE(fs::exists("new" + esc + ".txt"));
}

TEST_F(Program, LongQuotesAreCut) {
    // Past 40 characters a quote ends in "...": no message line grows with its input.
    const std::string word(100000, 'w');
    // An opening quote, exactly 40 characters that are neither a quote nor a line end, three dots
    // and the closing quote. For an unknown option the two leading dashes count among the 40.
    const std::regex cut("'[^'\n]{40}\\.\\.\\.'");
    // The word goes in as script text, as an option's value, as a plain argument and as file
    // content. At 100,000 characters it stays below the 128 KiB that Linux allows for a single
    // argument; a longer one would keep the program from starting at all.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"script"}, "new warr\n" + word + "\n"},
        {{"script"}, "new " + word + "\n"},
        {{"script"}, "new warr\nclick " + word + "\n"},
        {{"plan", "warr", "--reach", word + "=5"}, ""},
        {{"plan", "warr", "--reach", word}, ""},
        {{"plan", "warr", "--maximize", word, "--budget", "5"}, ""},
        {{"plan", "warr", "--reach", "Sword=10", "--time-limit", word}, ""},
        {{"report", "warrior.txt", word}, ""},
        {{"report", "warrior.txt", "--" + word}, ""},
        {{"report", "warrior.txt", "--format", word}, ""},
        {{"explain", "warrior.txt", word}, ""},
        {{word}, ""},
        {{"report", "-"}, word + "\r\n0\r\n"},
    };
    for (const auto& [args, input] : cases) {
        // The label is cut too, or a failure would print the whole word into the log.
        SCOPED_TRACE(joined(args).substr(0, 60));
        const test::ProgramRun r = run(args, input);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(std::regex_search(r.err, cut)) << r.err.substr(0, 300);
        // The bound covers the whole of standard error, with the hint line of a usage error
        // included.
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);
    }
}

// The target of 90 is Sword's final value, not its base. The plan gets there with a base of 51 and
// a rise of Intuition from 10 to 28, so rows that were not asked for can change too.
TEST_F(Program, APlanFromAFileCountsFromItsBases) {
    // Sword 45 -> 51 costs 87,095 on top of what warrior.txt spent already.
    const test::ProgramRun text = run({"plan", "warrior.txt", "--reach", "Sword=90"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(
        text.out.find("\nIntuition          10     28       +15,183\nSword              45     51       +87,095\n"),
        std::string::npos)
        << text.out;
    // The same plan again as JSON: rows in the same order and the same costs, but as bare numbers,
    // 87095 where the text has +87,095.
    const test::ProgramRun json = run({"plan", "warrior.txt", "--reach", "Sword=90", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find(R"("changes":[{"row":4,"name":"Intuition","from":10,"to":28,"xp":15183},)"
                            R"({"row":9,"name":"Sword","from":45,"to":51,"xp":87095}])"),
              std::string::npos)
        << json.out;
}

TEST_F(Program, AnEmptySaveNameIsRefused) {
    // Counts the folder's entries before the runs, so that a leftover is noticed whatever its
    // name, a temporary file included.
    const auto before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    for (const char* format : {"text", "json"}) {
        SCOPED_TRACE(format);
        // An empty argument is still passed on as an argument, so this is --save with an empty
        // name and not --save left out. It ends with 1 and a single line, unlike the usage errors
        // with their hint, and no plan is printed first.
        const test::ProgramRun r = run({"plan", "warr", "--reach", "Dagger=8", "--save", "", "--format", format});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quorvel-cli: --save: Invalid file name.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), before);
    }
}

TEST_F(Program, ScriptIsReadAsEveryFileIs) {
    const std::string cli = QUORVEL_CLI;
    // A device without end runs under a memory limit, so a reader without
    // limit fails at once rather than fill the machine's memory; the end of
    // memory must not be taken for the end of the script either. (The
    // sanitizers reserve more address space than the limit allows.)
    const std::string limited = "ulimit -v 1000000 && exec \"$0\" script ";
    // After sh -c the first extra argument becomes $0, so the program's path reaches the shell
    // without any quoting. exec puts the program in the shell's place under the same limit, which
    // ulimit counts in KiB: about 1 GB, far above the 16 MiB at which a script is refused. Read
    // through standard input, the device is named "-" in the message.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{cli, "script", "."}, "quorvel-cli: .: a folder, not a file\n"},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        {{"/bin/sh", "-c", limited + "/dev/zero", cli}, "quorvel-cli: /dev/zero: larger than 16 MiB: not a script\n"},
        {{"/bin/sh", "-c", limited + "< /dev/zero", cli}, "quorvel-cli: -: larger than 16 MiB: not a script\n"},
#endif
    };
    for (const auto& [args, err] : cases) {
        SCOPED_TRACE(joined(args));
        // Each row is a complete command line with its own program, so the fixture's run, which
        // would put the path in front once more, is not used.
        const test::ProgramRun r = test::run_program(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace quorvel
