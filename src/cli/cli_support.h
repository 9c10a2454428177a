#pragma once
// What the subcommands of quorvel-cli share: the one shape of their messages,
// reading a character file or standard input, and the final check of the
// output. main.cpp states the conventions that go with them.

#include <cstddef>
#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_commands.h"
#include "sheet/sheet.h"

namespace quorvel::cli {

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

// Bytes as they may safely go to a terminal: printable ASCII and valid UTF-8
// stay, a backslash becomes "\\", tab, line feed and carriage return "\t", "\n"
// and "\r", and every other control character or byte that is not UTF-8 (an
// escape sequence's ESC among them) "\xHH".
std::string escaped(std::string_view bytes);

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

// Text a message quotes, such as a word typed or a line of a file: its start
// (kQuotedLength characters at most, then "..."), escaped, in single quotes.
// A line may be megabytes long; its start is enough to find it.
inline constexpr std::size_t kQuotedLength = 40;
std::string quoted_start(std::string_view text);

// A character file is a few hundred bytes; the reader takes no more than this.
inline constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;

// Stands in for the message boxes of Save and Load: answers a confirmation
// with `ok` and keeps the first message as "Title: text".
class FirstMessage : public Prompter {
public:
    explicit FirstMessage(bool ok = false) : ok_(ok) {}
    bool ask_ok_cancel(std::string_view, std::string_view) override { return ok_; }
    void tell(std::string_view title, std::string_view text) override {
        if (message.empty()) message = std::string(title) + ": " + std::string(text);
    }
    std::string message;

private:
    bool ok_;
};

// "-" as a FILE argument names standard input.
inline bool is_stdin(std::string_view file) { return file == "-"; }

// The bytes of FILE, or of standard input for "-", read to the end: a pipe, a
// FIFO or a process substitution works as well as a regular file. The name is
// used as the bytes it is, UTF-8 or not.
// Past kLargestFile the problem names `kind`: "larger than 16 MiB: not a
// character file".
struct Input {
    std::optional<std::string> bytes;
    std::string problem;  // why there are none, e.g. "no such file"
};
Input read_input(const std::string& file, std::string_view kind = "a character file");

// What an errno value of a failed open or read means for the user, e.g.
// "no such file" or "not allowed to read it".
std::string error_text(int error);

// A build loaded from FILE (or "-") into a fresh sheet of the class its first
// field names, exactly as the Load command would load it. A file that does not
// load gives no sheet and the reason with the line where the reader stopped,
// e.g. "the Hardcore field is not 0, 1 or 2, line 2" (escaped, ready to show).
struct Build {
    std::optional<Sheet> sheet;
    std::string problem;
    std::string bytes;  // what was read, for a closer look (check)
};
Build load_build(const std::string& file);

// The message of a file that did not load, for `err`:
// "quorvel-cli: damaged.txt: the Hardcore field is not 0, 1 or 2, line 2".
void print_load_failure(std::ostream& err, const std::string& file, const Build& build);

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
