#pragma once
// The whole of quorvel-cli's argument handling, apart from the process: main()
// adds the final check of standard output. Files named on the command line are
// read and written as given, and "-" reads standard input.

#include <iosfwd>

namespace quorvel::cli {

// Parses the arguments and runs the subcommand; results go to `out`, messages
// to `err`. Returns the exit status.
int run_cli(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace quorvel::cli
