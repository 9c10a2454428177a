/*
 * Pins the exact text of the errors the program prints: its name, the message and a line end, and
 * for a usage error a second line whose help command changes with the subcommand given.
 */
#include "cli/cli_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

TEST(PrintError, UsageErrorsSayWhereHelpIs) {
    for (const auto& [sub, tail] : {std::pair<std::string, std::string>{"plan", "Try 'quorvel-cli plan --help'.\n"},
                                    {"", "Try 'quorvel-cli --help'.\n"}}) {
        std::ostringstream err;
        cli::print_usage_error(err, "unknown option '-x'", sub);
        EXPECT_EQ(err.str(), "quorvel-cli: unknown option '-x'\n" + tail);
    }
}

TEST(PrintError, OneLineWithTheProgramsName) {
    std::ostringstream err;
    cli::print_error(err, "x.txt: no such file");
    EXPECT_EQ(err.str(), "quorvel-cli: x.txt: no such file\n");
}

}  // namespace
}  // namespace quorvel
