#pragma once
// The headless driver: runs a script of user actions on one sheet and prints the
// sheet as JSON. It is a test bench for the handlers, so a command runs its
// handler even when the control is hidden or disabled.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_commands.h"
#include "sheet/sheet.h"

namespace quorvel::cli {

struct Message {
    std::string title;
    std::string text;
};

// The whole sheet as one line of JSON, with the message boxes shown since the
// last dump.
std::string dump_json(const Sheet& sheet, const std::vector<Message>& messages);

// Runs the script read from `in`; dumps go to `out`, complaints to `err`.
// Returns the exit status: 0, 2 for a malformed line (the lines before it
// took effect), or 1 for a script larger than 16 MiB, as a character file may
// be at most (none of it runs). Save and Load use `files`, the disk when none
// is given.
int run_script(std::istream& in, std::ostream& out, std::ostream& err, FileAccess* files = nullptr);
// The same for a script already read.
int run_script(std::string_view script, std::ostream& out, std::ostream& err, FileAccess* files = nullptr);

// The subcommands that read character files. Each loads a file (or standard
// input for "-") into a fresh sheet of the class its first field names, exactly
// as the Load command would; a file that does not load gives one line on `err`
// saying why, and status 1.
enum class Format { text, json, csv };

// The build, for a player to read.
int run_report(const std::string& file, Format format, std::ostream& out, std::ostream& err);
inline int run_report(const std::string& file, std::ostream& out, std::ostream& err) {
    return run_report(file, Format::text, out, err);
}

// Two builds side by side, with the differences (B - A); "-" where a class
// cannot use the row.
int run_compare(const std::string& a, const std::string& b, bool changed_only, Format format, std::ostream& out,
                std::ostream& err);
inline int run_compare(const std::string& a, const std::string& b, bool changed_only, std::ostream& out,
                       std::ostream& err) {
    return run_compare(a, b, changed_only, Format::text, out, err);
}

// What "+" on each row below its cap would cost and change.
enum class NextOrder { row, cost };
int run_next(const std::string& file, NextOrder order, Format format, std::ostream& out, std::ostream& err);

// The build code of a build: a file, "-", a code or link, or a class tag.
int run_code(const std::string& source, std::ostream& out, std::ostream& err);

// Writes the build of `source` to NAME as the sheet's Save writes it (atomic);
// an existing NAME only with `force`. A NAME of "-" writes the same bytes to `out`.
int run_save(const std::string& source, const std::string& name, bool force, std::ostream& out, std::ostream& err);

// One verdict a file: "ok" for a file exactly as Save writes it, "loads, but"
// and what differs for one that loads all the same, or why it would not load
// and the line where the reader stopped. Status 1 when any file fails, and
// with `strict` also when one only "loads, but".
struct CheckOptions {
    bool strict = false;
    Format format = Format::text;
};
int run_check(const std::vector<std::string>& files, const CheckOptions& options, std::ostream& out, std::ostream& err);
inline int run_check(const std::vector<std::string>& files, std::ostream& out) {
    std::ostream& err = out;
    return run_check(files, CheckOptions{}, out, err);
}

}  // namespace quorvel::cli
