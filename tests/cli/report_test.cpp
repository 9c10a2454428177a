/*
 * Checks the text report of a saved build, and the one-line error given for a file that does not
 * load. The fixture runs the report on a file name and holds what it writes to each of its two
 * streams, so a test can tell what was printed from what had to stay empty. Input files are made
 * first, in the working folder, either by a harness script that saves a sheet or byte by byte.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/driver.h"
#include "support/harness.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

class Report : public test::TempFolderTest {
protected:
    // Both buffers are emptied first, so a test can call this in a loop and check the text of the
    // last call alone.
    int report(const std::string& file) {
        out_.str("");
        err_.str("");
        return cli::run_report(file, out_, err_);
    }
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(Report, PrintsTheBuildOfASavedFile) {
    test::sheet_after(
        "new mage\nbase 0 50\nbase 22 50\ngear 22 30\nclick hc\nclick athup\nclick calculate\n"
        "model Élise's build.txt\nclick save");
    ASSERT_EQ(report("Élise's build.txt"), 0) << err_.str();
    const std::string text = out_.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Mage, level 27.1301, experience 541,760");
    EXPECT_NE(text.find("Hardcore: yes, Maxing Bless: no\n"), std::string::npos);
    EXPECT_NE(text.find("\nRow              Base   Gear  Final\n"), std::string::npos);
    EXPECT_NE(text.find("\nHitpoints          50      0     50\n"), std::string::npos);
    EXPECT_NE(text.find("\nHeal               50     30     81\n"), std::string::npos);  // 50 + 6 + gear capped at 25
    EXPECT_NE(text.find("\nProfession          1      0         (gear: + to each stat)\n"), std::string::npos);
    EXPECT_EQ(text.find("Sword"), std::string::npos);  // a row the Mage cannot use
    EXPECT_NE(text.find("\nWeapon: 11\nArmor: 13.45\nSpeed: 24\nAthlete: 6\n"), std::string::npos);
    // The sum is 33 line ends: a line too many or too few fails here, even where the searches
    // above still find their text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 24 + 6);
    EXPECT_TRUE(err_.str().empty());
}

TEST_F(Report, FilesThatDoNotLoadSayWhy) {
    test::write_bytes("knight.txt", "knight\r\n0\r\n");
    test::write_bytes("short.txt", "seyan\r\n0\r\n");
    test::write_bytes("empty.txt", "");
    const std::pair<const char*, const char*> cases[] = {
        {"missing.txt", "quorvel-cli: missing.txt: no such file\n"},
        {"empty.txt", "quorvel-cli: empty.txt: the file is empty, line 1\n"},
        {"short.txt", "quorvel-cli: short.txt: the file ends before the Maxing Bless field, line 3\n"},
        {"knight.txt", "quorvel-cli: knight.txt: 'knight' is not a class (warr, mage or seyan), line 1\n"},
        {".", "quorvel-cli: .: a folder, not a file\n"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(report(file), 1);
        EXPECT_EQ(err_.str(), message);
        EXPECT_TRUE(out_.str().empty());
    }
}

}  // namespace
}  // namespace quorvel
