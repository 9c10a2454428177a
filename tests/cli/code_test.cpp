// quorvel-cli code and save, and a code or link read in place of a file.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "cli/driver.h"
#include "files/build_code.h"
#include "support/builds.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

// What one command gave back; the two streams are kept apart so that a test can tell a result from
// a message.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome report(const std::string& source) {
    std::ostringstream out, err;
    const int status = cli::run_report(source, out, err);
    return {status, out.str(), err.str()};
}

Outcome code_of(const std::string& source) {
    std::ostringstream out, err;
    const int status = cli::run_code(source, out, err);
    return {status, out.str(), err.str()};
}

// The name is relative, so the tests that call this make a TempFolder first.
Outcome save(const std::string& source, const std::string& name, bool force = false) {
    std::ostringstream out, err;
    const int status = cli::run_save(source, name, force, out, err);
    return {status, out.str(), err.str()};
}

// A code stands for the file it was made from wherever a build is read.
RC_GTEST_PROP(CodeCommand, ACodeReportsAndSavesAsItsFile, ()) {
    // Draws a new build for each run of the property.
    const std::string file = *test::builds();
    test::TempFolder folder;
    test::write_bytes("build.txt", file);
    const Outcome code = code_of("build.txt");
    RC_ASSERT(code.status == 0);
    RC_ASSERT(code.out.back() == '\n');
    // Drops the line end checked just above, which leaves the bare code.
    const std::string line = code.out.substr(0, code.out.size() - 1);
    const Outcome from_file = report("build.txt");
    // The last form below is broken here by a line end and a space: a code of 9 characters is
    // split after 4. Space inside or after a code must not change what it stands for.
    const std::size_t half = line.size() / 2;
    for (const std::string& given :
         {line, std::string(kLinkScheme) + line, "quorvel:" + line.substr(0, half) + "\n " + line.substr(half) + " "}) {
        const Outcome from_code = report(given);
        RC_ASSERT(from_code.status == 0);
        RC_ASSERT(from_code.out == from_file.out);
    }
    RC_ASSERT(save(line, "copy.txt").status == 0);
    RC_ASSERT(test::read_bytes("copy.txt") == file);
    // "-" is standard output, not a file of that name.
    const Outcome to_stdout = save(line, "-");
    RC_ASSERT(to_stdout.status == 0);
    RC_ASSERT(to_stdout.out == file);
    RC_ASSERT(!std::filesystem::exists("-"));
}

TEST(CodeCommand, ABadCodeFailsInOneLineAndWritesNothing) {
    test::TempFolder folder;
    const std::string code = code_of("warr").out.substr(0, code_of("warr").out.size() - 1);
    std::string changed = code;
    // The character must really change, so an 'A' becomes a 'B' and all else becomes an 'A'. The
    // length stays the same, which sets this case apart from the one cut short.
    changed[5] = changed[5] == 'A' ? 'B' : 'A';
    const std::pair<std::string, std::string> cases[] = {
        {changed, "This build code is damaged."},
        {code.substr(0, code.size() - 3), "This build code is damaged."},
        {"R" + code.substr(1), "This build code was made by a newer Quorvel."},
        {"quorvel:hello world", "This build code is damaged."},
    };
    for (const auto& [given, says] : cases) {
        SCOPED_TRACE(given);
        const Outcome r = save(given, "never.txt");
        EXPECT_EQ(r.status, 1);
        // The first line end must be the last character, so there is one line only. An empty text
        // would pass here, as npos equals 0 - 1 in size_t, but the next check still needs the
        // message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists("never.txt"));
        // Reading alone must refuse the text too, not just saving it.
        EXPECT_EQ(report(given).status, 1);
    }
}

TEST(CodeCommand, SaveReplacesAFileOnlyWhenForced) {
    test::TempFolder folder;
    test::write_bytes("kept.txt", "x");
    const Outcome refused = save("mage", "kept.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "quorvel-cli: kept.txt exists; --force replaces it\n");
    EXPECT_EQ(test::read_bytes("kept.txt"), "x");
    EXPECT_EQ(save("mage", "kept.txt", true).status, 0);
    // The first 6 bytes are the class tag and a CR LF pair, which shows that the old "x" was
    // replaced and not added to.
    EXPECT_EQ(test::read_bytes("kept.txt").substr(0, 6), "mage\r\n");
}

// A file is what its name says even where the name would read as a code.
TEST(CodeCommand, AFileNamedLikeACodeIsTheFile) {
    test::TempFolder folder;
    const std::string fresh = code_of("warr").out.substr(0, code_of("warr").out.size() - 1);
    // The file is named by a valid code for one class but holds a build of another, so the
    // report's first words tell which of the two was read. Without the file the last check would
    // mean nothing, hence the ASSERT.
    ASSERT_EQ(save("seyan", fresh).status, 0);
    EXPECT_EQ(report(fresh).out.substr(0, 9), "Seyan'Du,");
}

}  // namespace
}  // namespace quorvel
