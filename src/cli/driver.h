#pragma once
// The headless driver: runs a script of user actions on one sheet and prints the
// sheet as JSON. It is a test bench for the handlers, so a command runs its
// handler even when the control is hidden or disabled.

#include <iosfwd>
#include <string>
#include <vector>

#include "files/commands.h"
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
// Returns the exit status: 0, or 2 for a malformed line (the lines before it
// took effect). Save and Load use `files`, the disk when none is given.
int run_script(std::istream& in, std::ostream& out, std::ostream& err, FileAccess* files = nullptr);

// Loads a character file into a fresh sheet of the class its first line names,
// exactly as the Load command would, and prints what a player needs to read.
// Returns 0, or 1 when the file cannot be loaded (the Load message on `err`).
int run_report(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace quorvel::cli
