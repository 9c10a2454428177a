#pragma once
// What the subcommands of quorvel-cli share: the one shape of their messages,
// the statuses they end with, and the final check of the output. main.cpp
// states the conventions that go with them.

#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "answers/source.h"
#include "answers/text.h"

namespace quorvel::cli {

// Builds are read, and messages quote, as in every face of the program.
using answers::Build;
using answers::error_text;
using answers::escaped;
using answers::FirstMessage;
using answers::Input;
using answers::is_stdin;
using answers::kLargestFile;
using answers::kQuotedLength;
using answers::load_build;
using answers::quoted_start;
using answers::read_input;

// The exit statuses of every subcommand.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsageError = 2;

// One line on `err`: "quorvel-cli: " and the text. The text should already be
// escaped where it holds a file name or bytes of a file.
void print_error(std::ostream& err, std::string_view text);

// A usage error: its line, then "Try 'quorvel-cli SUBCOMMAND --help'." (or
// "Try 'quorvel-cli --help'." when `subcommand` is empty), as coreutils do.
void print_usage_error(std::ostream& err, std::string_view text, std::string_view subcommand);

// What a subcommand's body throws to end early: a usage error (status 2, with
// the "Try" line) or a failure (status 1), each with its message.
struct Usage {
    std::string message;
};
struct Failure {
    std::string message;
};

// Runs a subcommand's body and turns what it throws into its message and status.
template <class Body>
int run_reporting(std::string_view subcommand, std::ostream& err, Body&& body) {
    try {
        return body();
    } catch (const Usage& u) {
        print_usage_error(err, u.message, subcommand);
        return kUsageError;
    } catch (const Failure& f) {
        print_error(err, f.message);
        return kFailure;
    } catch (const std::exception& e) {
        print_error(err, escaped(e.what()));
        return kFailure;
    }
}

// Why FILE is not to be written without `force`: it exists ("FILE exists;
// --force replaces it"), or its name cannot be looked up (too long, in a
// folder not to be searched); nothing when it may be written, or with `force`.
std::optional<std::string> refuse_to_replace(const std::string& file, bool force);

// The message of a file that did not load, for `err`:
// "quorvel-cli: damaged.txt: the Hardcore field is not 0, 1 or 2, line 2".
void print_load_failure(std::ostream& err, const std::string& file, const Build& build);

// One field of a CSV line as RFC 4180 quotes it: in double quotes, with each
// quote doubled, when it holds a comma, a quote or a line end; else as it is.
std::string csv_field(std::string_view text);

// Whether standard error is a terminal that takes the progress line's control
// sequences: not a pipe or a file, and not a terminal that says TERM=dumb
// (or says nothing), where they would show as garbage.
bool takes_progress_line();

// Sends std::cout straight to descriptor 1 through a buffer that keeps the
// reason of the first write that failed (C's stdout loses it once a later call
// sets errno). Call it first, before anything is written.
void take_over_output();

// Flushes and closes standard output (std::cout and C's stdout). When any
// write, the flush or the close failed (a full disk, /dev/full, a closed
// descriptor) it says so and why in one line on std::cerr and gives kFailure;
// otherwise `status`. Call it once, last, on every path that wrote to stdout.
int finish_output(int status);

}  // namespace quorvel::cli
