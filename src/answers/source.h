#pragma once
// Where a build comes from and goes to, for every face: a character file or
// standard input read as the Load command reads it, a class tag for a fresh
// sheet, and a build saved as the Save command writes it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_commands.h"
#include "sheet/sheet.h"

namespace quorvel::answers {

// A character file is a few hundred bytes; the reader takes no more than this.
inline constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;

// "-" as a file names standard input.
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
// A build code or a link (quorvel:CODE) in place of FILE is read as the file
// it holds, with an empty model box; a damaged one gives the code's message.
// Where a file bears a name that reads as a code, the file is meant.
struct Build {
    std::optional<Sheet> sheet;
    std::string problem;
    std::string bytes;  // what was read, for a closer look (check)
};
Build load_build(const std::string& file);

// Whether load_build reads `source` as a code or link: it reads as one, and is
// no file's name (a link always is one).
bool names_a_code(const std::string& source);

// A class tag (warr, mage, seyan) gives a fresh sheet of that class; anything
// else is a file, or "-", loaded as load_build does.
Build build_from(const std::string& source);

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

// Saves `build` to FILE as the sheet's Save does, its confirmation answered
// yes (the caller has asked already). Nothing when it worked, else why not as
// the system says it; the Save box's one text stands for every cause. A save
// that worked but may not outlive a crash sets `warning`, when given.
std::optional<std::string> save_build(const Sheet& build, const std::string& file, std::string* warning = nullptr);

}  // namespace quorvel::answers
