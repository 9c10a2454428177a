#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "program.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUORVEL_FIXTURES);

class Program : public test::TempFolderTest {
protected:
    void SetUp() override {
        for (const char* name : {"warrior.txt", "mage.txt", "seyan.txt", "short.txt", "damaged.txt"})
            fs::copy_file(kFixtures / name, name);
        fs::copy_file("warrior.txt", "-odd.txt");
        fs::copy_file("warrior.txt", "caf\xe9.txt");
    }
    static test::ProgramRun run(std::vector<std::string> args, const std::string& input = {},
                                const std::string& stdout_to = {}) {
        args.insert(args.begin(), QUORVEL_CLI);
        return test::run_program(args, input, stdout_to);
    }
};

struct Case {
    std::vector<std::string> args;
    std::string input;  // the name of a fixture fed to standard input, or the bytes themselves
    int status;
    bool prints;           // whether anything goes to standard output
    const char* err;       // the whole of standard error, as a regular expression
    const char* out = "";  // a part of standard output, as a regular expression
};

std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

TEST_F(Program, TheTableOfCases) {
    const std::string script = "new warr\nbase 7 2\nclick calculate\ndump\n";
    const Case cases[] = {
        {{"--version"}, "", 0, true, "", "^quorvel-cli 0\\.3\\.0\n$"},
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
         "^quorvel-cli: 'bogus' is not a subcommand \\(script, report, compare, next, check, explain, plan\\)\n$"},
        {{}, "", 2, false, "^quorvel-cli: A subcommand is required\n$"},
        {{"report"}, "", 2, false, "^quorvel-cli: [^\n]*FILE is required\n$"},
        {{"report", "warrior.txt", "--bogus"}, "", 2, false, "^quorvel-cli: [^\n]*--bogus\n$"},
        {{"report", "warrior.txt", "--format"}, "", 2, false, "^quorvel-cli: [^\n]*--format[^\n]*\n$"},
        {{"report", "warrior.txt", "--format", "xml"},
         "",
         2,
         false,
         "^quorvel-cli: --format: 'xml' is not one of text\\|json\\|csv\n$"},
        {{"report", "warrior.txt", "--format", "1"},
         "",
         2,
         false,
         "^quorvel-cli: --format: '1' is not one of text\\|json\\|csv\n$"},
        {{"next", "warrior.txt", "--sort", "0"}, "", 2, false, "^quorvel-cli: --sort: '0' is not one of row\\|cost\n$"},
        {{"next", "warrior.txt", "--format", "csv"},
         "",
         2,
         false,
         "^quorvel-cli: --format: 'csv' is not one of text\\|json\n$"},
        {{"compare", "-", "-"}, "warrior.txt", 2, false, "^quorvel-cli: - \\(standard input\\) can be given once\n$"},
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
        const std::string input =
            fs::exists(kFixtures / c.input) && !c.input.empty() ? test::read_bytes(kFixtures / c.input) : c.input;
        const test::ProgramRun r = run(c.args, input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(!r.out.empty(), c.prints) << r.out;
        EXPECT_TRUE(std::regex_search(r.err, std::regex(c.err))) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(c.out))) << r.out;
    }
}

TEST_F(Program, PipesAndProcessSubstitutionAreRead) {
    const std::string cli = QUORVEL_CLI;
    const std::pair<std::string, const char*> cases[] = {
        {"cat mage.txt | '" + cli + "' report -", "^Mage, level 49\\.064, experience 5,794,993\n"},
        {"'" + cli + "' compare <(cat warrior.txt) mage.txt", "\nB: mage\\.txt, Mage, level 49\\.064"},
        {"mkfifo pipe.txt && { cat seyan.txt > pipe.txt & } && '" + cli + "' check pipe.txt",
         "^pipe\\.txt: ok \\(Seyan'Du, level [0-9.]+\\)\n$"},
    };
    for (const auto& [command, out] : cases) {
        SCOPED_TRACE(command);
        const test::ProgramRun r = test::run_program({"/bin/bash", "-c", command});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex(out))) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(Program, AFailedOutputIsAFailure) {
    const std::vector<std::string> commands[] = {
        {"report", "warrior.txt"},
        {"report", "warrior.txt", "--format", "json"},
        {"compare", "warrior.txt", "mage.txt"},
        {"next", "short.txt"},
        {"check", "warrior.txt"},
        {"script"},
        {"--version"},
        {"--help"},
    };
    for (const char* to : {"/dev/full", "-"}) {
        for (const auto& args : commands) {
            SCOPED_TRACE(joined(args) + " > " + to);
            const test::ProgramRun r = run(args, "new seyan\ndump\n", to);
            EXPECT_EQ(r.status, 1);
            // The reason is the system's, where it gave one.
            EXPECT_TRUE(std::regex_search(r.err, std::regex("^quorvel-cli: cannot write the output(: [^\n]+)?\n$")))
                << r.err;
        }
    }
}

}  // namespace
}  // namespace quorvel
