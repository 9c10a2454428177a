// quorvel-cli: the planner's figures without windows, one subcommand a verb.
//
// Conventions for every subcommand (cli_support.h holds the helpers):
// - Its work is a function run_NAME(..., std::ostream& out, std::ostream& err)
//   in a file of its own in src/cli, returning kSuccess (0) or kFailure (1).
//   Results go to `out`; every message goes to `err` through print_error(), one
//   line starting "quorvel-cli: ". File names pass through escaped() before
//   they are shown; a word typed or a line read is shown by quoted_start(),
//   which also cuts it to its start.
// - Exit status: 0 done, 1 any failure (a file that does not load, output that
//   cannot be written), 2 a usage error. A usage error goes through
//   print_usage_error(): its line, then "Try 'quorvel-cli SUB --help'.". Those
//   of CLI11 are caught in run_cli() (app.cpp) and named there (an unknown option, a word
//   no argument takes, a value given to a flag); of an option given twice the
//   last counts.
// - A FILE argument may be "-" for standard input. Read it with load_build(),
//   which loads as the Load command does and says why a file does not load;
//   show that with print_load_failure().
// - An option that picks one of a few names is added with add_choice(); the
//   output format is `--format text|json` (csv only where a table is the
//   output, quoted by csv_field()), text by default. JSON is one line and
//   keeps the scheme that quorvel-cli(1) writes under JSON FIELDS (and
//   tests/cli/json_scheme_test.cpp holds every subcommand to): the keys of a
//   build, an input and the summary values are the same everywhere.
// - Standard output goes through take_over_output()'s buffer, and main() ends
//   through finish_output(), which checks that it was written and says why not.
// - A placeholder names what an option takes (FILE, XP, SECONDS), and the help
//   is written in lower case throughout: help2man makes the manual page of it,
//   and the bash completion reads the options, choices and names there.
// - A new subcommand gets a block of its options in run_cli() (app.cpp) and one line
//   `if (*name) status = run_NAME(...)`; its README section's `$ ` examples
//   are run by tests/cli/readme_test.cpp as they stand.

#include <csignal>
#include <exception>
#include <iostream>

#include "cli/app.h"
#include "cli/cli_support.h"
#include "files/standard_descriptors.h"

using namespace quorvel::cli;

int main(int argc, char** argv) try {
    quorvel::open_standard_descriptors();
    // A file-size limit must fail the write, which Save reports, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    take_over_output();
    return finish_output(run_cli(argc, argv, std::cout, std::cerr));
} catch (const std::exception& e) {
    print_error(std::cerr, e.what());
    return kFailure;
}
