// Every example in README.md is the program's real output. An example is a
// fenced block holding command lines that begin with "$ "; the lines after a
// command, up to the next command or the end of the block, are what it prints.
//
// - The commands of one block run one after another, through sh, in a fresh
//   folder that holds copies of tests/cli/fixtures/ and the built program as
//   build/src/cli/quorvel-cli, so a command reads as a user types it after a
//   build, and may make files that a later command of its block reads.
// - Standard error is shown merged with standard output, as a terminal shows
//   them (the program writes its error lines before it flushes its output).
// - A command must end with status 0. An example of a failure shows the status
//   itself, by ending the command with `; echo "exit status $?"`.
// - An output line "..." stands for any run of lines, none included; a line
//   that ends in "..." stands for one line beginning with the text before it.
//
// New sections of the README are covered as they are written: nothing here
// names a subcommand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "program.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

struct Example {
    int line;             // of the command in README.md
    std::string command;  // without the "$ "
    std::vector<std::string> output;
};

using Block = std::vector<Example>;

std::vector<Block> examples_of(const std::string& readme) {
    std::vector<Block> blocks;
    std::istringstream in(readme);
    bool fenced = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            if (fenced) blocks.emplace_back();
            continue;
        }
        if (!fenced) continue;
        Block& block = blocks.back();
        if (line.rfind("$ ", 0) == 0)
            block.push_back({number, line.substr(2), {}});
        else if (!block.empty())
            block.back().output.push_back(line);
    }
    std::erase_if(blocks, [](const Block& b) { return b.empty(); });
    return blocks;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool line_matches(const std::string& expected, const std::string& actual) {
    const std::string ellipsis = "...";
    if (expected.size() > ellipsis.size() && expected.ends_with(ellipsis))
        return actual.rfind(expected.substr(0, expected.size() - ellipsis.size()), 0) == 0;
    return expected == actual;
}

bool matches(const std::vector<std::string>& expected, std::size_t e, const std::vector<std::string>& actual,
             std::size_t a) {
    if (e == expected.size()) return a == actual.size();
    if (expected[e] == "...") {
        for (std::size_t k = a; k <= actual.size(); ++k)
            if (matches(expected, e + 1, actual, k)) return true;
        return false;
    }
    return a < actual.size() && line_matches(expected[e], actual[a]) && matches(expected, e + 1, actual, a + 1);
}

std::string shown(const std::vector<std::string>& lines) {
    std::string text;
    // A dump is thousands of characters: its start is what tells.
    for (const std::string& l : lines) text += "    " + (l.size() > 240 ? l.substr(0, 240) + " [...]" : l) + "\n";
    return text;
}

TEST(Readme, EveryExampleIsRealOutput) {
    std::ifstream in(QUORVEL_README, std::ios::binary);
    ASSERT_TRUE(in) << QUORVEL_README;
    const std::string readme((std::istreambuf_iterator<char>(in)), {});
    const std::vector<Block> blocks = examples_of(readme);
    std::size_t commands = 0;
    for (const Block& block : blocks) {
        test::TempFolder folder;
        for (const auto& entry : fs::directory_iterator(QUORVEL_FIXTURES))
            fs::copy_file(entry.path(), entry.path().filename());
        fs::create_directories("build/src/cli");
        fs::create_symlink(QUORVEL_CLI, "build/src/cli/quorvel-cli");
        for (const Example& example : block) {
            ++commands;
            SCOPED_TRACE("README.md:" + std::to_string(example.line) + ": $ " + example.command);
            const test::ProgramRun run = test::run_program({"/bin/sh", "-c", "exec 2>&1\n" + example.command});
            EXPECT_EQ(run.status, 0);
            const std::vector<std::string> actual = lines_of(run.out);
            EXPECT_TRUE(matches(example.output, 0, actual, 0)) << "README.md shows:\n"
                                                               << shown(example.output) << "the command prints:\n"
                                                               << shown(actual);
        }
    }
    // A README that lost its examples, or a parser that no longer finds them, is no pass.
    EXPECT_GE(commands, 8u);
}

}  // namespace
}  // namespace quorvel
