/*
 * Runs a text script that works one sheet the way a user works the window, one command a line.
 * run_script cuts the text into lines and hands each to Session::run, which picks the action by
 * the first word. The Session keeps the sheet, the boxes shown and the pending answer from line to
 * line, so `new` must come before any command that touches the sheet. A Malformed thrown on the
 * way stops the script with the line's number, after the output of earlier lines has been written.
 */
#include <algorithm>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_support.h"
#include "cli/driver.h"
#include "commands/commands.h"
#include "experience/experience.h"
#include "files/save_load.h"
#include "recalc/recalc.h"

namespace quorvel::cli {
namespace {

// Thrown for a line that cannot be carried out. It holds no line number, since only run_script
// knows that and adds it.
struct Malformed {
    std::string reason;
};

// The token before the first blank, and everything after that single blank.
std::pair<std::string_view, std::string_view> split_word(std::string_view s) {
    // One blank is taken and no more: `3  40` splits into `3` and ` 40`, so text typed into a box
    // can begin with a blank.
    auto blank = s.find(' ');
    if (blank == std::string_view::npos) return {s, {}};
    return {s.substr(0, blank), s.substr(blank + 1)};
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int parse_index(std::string_view token) {
    // Two characters at most keep the sum below from overflowing. `07` reads as 7, `100` is
    // refused here, `-1` at its sign and `36` by the range check.
    if (token.empty() || token.size() > 2) throw Malformed{"expected a row index 0..35, got " + quoted_start(token)};
    int value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') throw Malformed{"expected a row index 0..35, got " + quoted_start(token)};
        value = value * 10 + (c - '0');
    }
    if (value >= kRows) throw Malformed{"row index outside 0..35: " + std::string(token)};
    return value;
}

// Answers confirmations as the script says and remembers every box shown.
class ScriptPrompter : public Prompter {
public:
    bool ask_ok_cancel(std::string_view title, std::string_view text) override {
        messages.push_back({std::string(title), std::string(text)});
        const bool ok = next_answer_ok;
        // An answer holds for one question; the next is confirmed again unless the script says
        // otherwise.
        next_answer_ok = true;
        return ok;
    }
    void tell(std::string_view title, std::string_view text) override {
        messages.push_back({std::string(title), std::string(text)});
    }

    std::vector<Message> messages;
    bool next_answer_ok = true;
};

class Session {
public:
    Session(std::ostream& out, FileAccess& files) : out_(out), files_(files) {}

    void run(std::string_view line) {
        // A line that starts with a blank gives an empty verb and ends as an unknown command.
        auto [verb, rest] = split_word(line);
        if (verb == "new") return make_new(trim_blanks(rest));
        // The text for base, gear and model keeps its trailing blanks, because it stands for what
        // was typed into a box. Other arguments are trimmed.
        if (verb == "base" || verb == "gear") return type_into(verb, rest);
        if (verb == "click") return click(trim_blanks(rest));
        if (verb == "hover") return hover(trim_blanks(rest));
        if (verb == "model") return set_model_text(sheet(), std::string(rest));
        if (verb == "answer") return answer(trim_blanks(rest));
        if (verb == "dblclick") return mods_DblClick(sheet(), parse_index(trim_blanks(rest)));
        if (verb == "focus") return base_GotFocus(sheet(), parse_index(trim_blanks(rest)));
        if (verb == "dump") {
            if (!trim_blanks(rest).empty()) throw Malformed{"dump takes no argument"};
            out_ << dump_json(sheet(), prompter_.messages) << '\n';
            // Cleared so that each dump lists just the boxes shown since the one before.
            prompter_.messages.clear();
            return;
        }
        throw Malformed{"unknown command " + quoted_start(verb)};
    }

private:
    Sheet& sheet() {
        if (!sheet_) throw Malformed{"no sheet yet: start with 'new warr', 'new mage' or 'new seyan'"};
        return *sheet_;
    }

    void make_new(std::string_view tag) {
        auto id = class_from_tag(tag);
        if (!id) throw Malformed{"unknown class " + quoted_start(tag) + " (warr, mage or seyan)"};
        sheet_.emplace(new_sheet(*id));
        // A new sheet also forgets a pending `answer cancel` and any boxes not yet dumped.
        prompter_ = ScriptPrompter{};
    }

    void type_into(std::string_view box, std::string_view rest) {
        auto [index, text] = split_word(rest);
        const int i = parse_index(index);
        // Only the text changes, readable as a number or not. Nothing is recalculated until a
        // later command does so.
        Row& row = sheet().rows[static_cast<std::size_t>(i)];
        (box == "base" ? row.base : row.gear) = std::string(text);
    }

    void click(std::string_view rest) {
        auto [control, index] = split_word(rest);
        Sheet& s = sheet();
        if (control == "up") return up_Click(s, parse_index(index));
        if (control == "down") return down_Click(s, parse_index(index));
        // up and down, which need an index, have returned by now; anything left must come without
        // one. An unknown control with an index therefore gets this message and not the last one.
        if (!index.empty()) throw Malformed{quoted_start(control) + " takes no row index"};
        if (control == "calculate") return calculate_Click(s);
        if (control == "athup") return athup_Click(s);
        if (control == "athdown") return athdown_Click(s);
        if (control == "hc") return set_hc_state(s, state_after_click(s.hc));
        if (control == "maxbless") return set_maxbless_state(s, state_after_click(s.maxbless));
        if (control == "save") return save_Click(s, prompter_, files_);
        if (control == "load") return load_Click(s, prompter_, files_);
        throw Malformed{"unknown control " + quoted_start(control)};
    }

    void answer(std::string_view with) {
        // Called for its check alone: without a sheet it throws, and an answer given before `new`
        // would be lost anyway.
        sheet();
        if (with == "ok" || with == "cancel") {
            prompter_.next_answer_ok = with == "ok";
            return;
        }
        throw Malformed{"answer ok or answer cancel"};
    }

    void hover(std::string_view target) {
        if (target == "level") return update_level_tip(sheet());
        const int i = parse_index(target);
        update_row_tip(sheet(), i);
    }

    std::ostream& out_;
    FileAccess& files_;
    std::optional<Sheet> sheet_;
    ScriptPrompter prompter_;
};

}  // namespace

int run_script(std::string_view script, std::ostream& out, std::ostream& err, FileAccess* files) {
    DiskFiles disk;
    // The session keeps a reference to the file access, so `disk` is declared first and outlives
    // it.
    Session session(out, files ? *files : disk);
    long number = 0;
    while (!script.empty()) {
        // Without a line break find gives npos, and min turns that into the rest of the text. For
        // `a`, a break and `b`, the first pass removes two characters and the second one, so the
        // last line needs no break.
        const std::size_t end = std::min(script.find('\n'), script.size());
        std::string_view line = script.substr(0, end);
        script.remove_prefix(std::min(end + 1, script.size()));
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines and comments are skipped after being counted, so reported numbers match the
        // script as an editor shows it. A `#` marks a comment only as the very first character.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
        try {
            session.run(line);
        } catch (const Malformed& m) {
            // Earlier dumps are pushed out first, so they come before the error when both streams
            // share a terminal.
            out.flush();
            err << "line " << number << ": " << m.reason << '\n';
            return kUsageError;
        }
    }
    out.flush();
    return kSuccess;
}

int run_script(std::istream& in, std::ostream& out, std::ostream& err, FileAccess* files) {
    // No further than a byte past the limit: a stream without end (/dev/zero)
    // would otherwise fill the memory.
    std::string script;
    char chunk[65536];
    // The last read usually falls short and sets the stream's fail state, so the loop goes by
    // gcount, which still tells how many bytes arrived.
    while (script.size() <= kLargestFile && in.read(chunk, sizeof chunk).gcount() > 0)
        script.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (script.size() > kLargestFile) {
        err << "larger than 16 MiB: not a script\n";
        return kFailure;
    }
    return run_script(std::string_view(script), out, err, files);
}

}  // namespace quorvel::cli
