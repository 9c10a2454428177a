#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/driver.h"
#include "experience/experience.h"
#include "sheet/recalc.h"

namespace quorvel::cli {
namespace {

struct Malformed {
    std::string reason;
};

// The token before the first blank, and everything after that single blank.
std::pair<std::string_view, std::string_view> split_word(std::string_view s) {
    auto blank = s.find(' ');
    if (blank == std::string_view::npos) return {s, {}};
    return {s.substr(0, blank), s.substr(blank + 1)};
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

int parse_index(std::string_view token) {
    if (token.empty() || token.size() > 2) throw Malformed{"expected a row index 0..35, got '" + std::string(token) + "'"};
    int value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') throw Malformed{"expected a row index 0..35, got '" + std::string(token) + "'"};
        value = value * 10 + (c - '0');
    }
    if (value >= kRows) throw Malformed{"row index outside 0..35: " + std::string(token)};
    return value;
}

class Session {
public:
    explicit Session(std::ostream& out) : out_(out) {}

    void run(std::string_view line) {
        auto [verb, rest] = split_word(line);
        if (verb == "new") return make_new(trim_blanks(rest));
        if (verb == "base" || verb == "gear") return type_into(verb, rest);
        if (verb == "click") return click(trim_blanks(rest));
        if (verb == "hover") return hover(trim_blanks(rest));
        if (verb == "dump") {
            if (!trim_blanks(rest).empty()) throw Malformed{"dump takes no argument"};
            out_ << dump_json(sheet(), messages_) << '\n';
            messages_.clear();
            return;
        }
        throw Malformed{"unknown command '" + std::string(verb) + "'"};
    }

private:
    Sheet& sheet() {
        if (!sheet_) throw Malformed{"no sheet yet: start with 'new warr', 'new mage' or 'new seyan'"};
        return *sheet_;
    }

    void make_new(std::string_view tag) {
        auto id = class_from_tag(tag);
        if (!id) throw Malformed{"unknown class '" + std::string(tag) + "' (warr, mage or seyan)"};
        sheet_.emplace(new_sheet(*id));
        messages_.clear();
    }

    void type_into(std::string_view box, std::string_view rest) {
        auto [index, text] = split_word(rest);
        const int i = parse_index(index);
        Row& row = sheet().rows[static_cast<std::size_t>(i)];
        (box == "base" ? row.base : row.gear) = std::string(text);
    }

    void click(std::string_view control) {
        if (control == "calculate") return calculate_Click(sheet());
        throw Malformed{"unknown control '" + std::string(control) + "'"};
    }

    void hover(std::string_view target) {
        if (target == "level") return update_level_tip(sheet());
        const int i = parse_index(target);
        update_row_tip(sheet(), i);
    }

    std::ostream& out_;
    std::optional<Sheet> sheet_;
    std::vector<Message> messages_;
};

}  // namespace

int run_script(std::istream& in, std::ostream& out, std::ostream& err) {
    Session session(out);
    std::string line;
    long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line.front() == '#') continue;
        try {
            session.run(line);
        } catch (const Malformed& m) {
            out.flush();
            err << "line " << number << ": " << m.reason << '\n';
            return 2;
        }
    }
    out.flush();
    return 0;
}

}  // namespace quorvel::cli
