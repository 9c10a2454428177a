/*
 * Turns saved builds into command-line answers: a report on one, a comparison of two, what one
 * more point in each row would do, a build code, a rewritten save, or a verdict on each file. A
 * run function loads its source into a Build, which has no sheet when loading failed; run_check
 * makes that a verdict, while the others print the problem to err and return a failure status. The
 * loaded Sheet then goes to the code for the chosen format. Text, JSON and CSV share the test for
 * hidden rows and the summary list, so they agree on which rows appear and in what order. No state
 * is kept between calls, and changes to a build are made on a copy of its Sheet.
 */
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "answers/json_number.h"
#include "cli/cli_support.h"
#include "cli/driver.h"
#include "commands/commands.h"
#include "files/build_code.h"
#include "files/character_file.h"
#include "files/save_load.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel::cli {

using answers::json_number;
namespace {

using Json = nlohmann::ordered_json;

// Text that to_number gives no value for counts as 0, so each figure and difference can be worked
// out, but such text then looks the same as a written 0.
double number_of(const std::string& text) { return to_number(text).value_or(0.0); }

// The name is a borrowed pointer. summary() fills it with string literals, so copies of the struct
// may outlive the sheet.
struct SummaryValue {
    const char* name;
    double value;
};

// The comparing code pairs two of these lists by position, so their length and order must be the
// same for every sheet, whatever its class. The names are also the source of the JSON keys.
std::vector<SummaryValue> summary(const Sheet& s) {
    return {{"Weapon", caption_number(s.wv)},
            {"Armor", caption_number(s.arm)},
            {"Speed", caption_number(s.spd)},
            {"Athlete", caption_number(s.ath)}};
}

// The caller keeps i from 0 to kRows - 1, as the index is not checked. The reference points into
// the sheet and lasts no longer than it does.
const Row& row(const Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)]; }

// A plus is added for gains alone: 3 becomes "+3", 0 stays bare, and a loss carries the minus sign
// that comes with the number.
std::string signed_text(double v) { return v > 0 ? "+" + to_text(v) : to_text(v); }

std::string headline(const Sheet& s) {
    return std::string(s.rules().caption) + ", level " + s.level + ", experience " + group_thousands(s.xp);
}

// Prints the row texts as the sheet holds them, without number_of, so a box with odd text shows
// that text here, where the JSON gives a number.
void report_text(const Sheet& s, std::ostream& out) {
    out << headline(s) << '\n';
    out << "Hardcore: " << state_word(s.hc) << ", Maxing Bless: " << state_word(s.maxbless) << '\n';
    out << '\n';
    out << std::left << std::setw(14) << "Row" << std::right << std::setw(7) << "Base" << std::setw(7) << "Gear"
        << std::setw(7) << "Final" << '\n';
    for (int i = 0; i < kRows; ++i) {
        // Skipping a row does not renumber those after it: i stays the row's place in the sheet,
        // so the row numbers in JSON and CSV can have gaps.
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = row(s, i);
        // Left and right alignment stay set on the stream while setw lasts for one item, so each
        // row sets left for its name, then right for its figures, and gives a width every time.
        out << std::left << std::setw(14) << r.name << std::right << std::setw(7) << r.base << std::setw(7) << r.gear
            << std::setw(7) << (i < kBonusRows ? r.mods : "");
        if (i == kProfession) out << "  (gear: + to each stat)";
        out << '\n';
    }
    out << '\n' << s.wv << '\n' << s.arm << '\n' << s.spd << '\n' << s.ath << '\n';
}

// What report's JSON gives before its rows: the file, the class and the ticks.
Json build_head_json(const std::string& file, const Sheet& s) {
    // Json is the ordered kind, which writes its keys in the order they are added. Moving these
    // lines changes the output.
    Json j;
    j["file"] = file;
    j["class"] = std::string(s.rules().tag);
    j["xp"] = json_number(s.xp);
    // The sheet holds the level as text but the experience as a number, so the level alone goes
    // through number_of.
    j["level"] = json_number(number_of(s.level));
    j["hc"] = s.hc;
    j["maxbless"] = s.maxbless;
    return j;
}

// The four summary values, after the rows.
void add_summary_json(Json& j, const Sheet& s) {
    for (const SummaryValue& v : summary(s)) {
        j[lower(v.name)] = json_number(v.value);
    }
}

void report_json(const std::string& file, const Sheet& s, std::ostream& out) {
    Json j = build_head_json(file, s);
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = row(s, i);
        // Rows from kBonusRows on have no bonus or final figure. They get null for both, so each
        // row object has the same keys and s.bonus is not read for them.
        const bool has_final = i < kBonusRows;
        rows.push_back(Json{{"row", i},
                            {"name", r.name},
                            {"base", json_number(number_of(r.base))},
                            {"gear", json_number(number_of(r.gear))},
                            {"bonus", has_final ? Json(s.bonus[static_cast<std::size_t>(i)]) : Json(nullptr)},
                            {"final", has_final ? json_number(number_of(r.mods)) : Json(nullptr)}});
    }
    j["rows"] = std::move(rows);
    add_summary_json(j, s);
    // An indent of -1 puts the whole answer on one line. The replace handler matters for file
    // names and other text that are not valid UTF-8: bad bytes become the replacement character,
    // where the default handler would throw.
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void report_csv(const Sheet& s, std::ostream& out) {
    out << "row,name,base,gear,bonus,final\n";
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = row(s, i);
        out << i << ',' << csv_field(r.name) << ',' << to_text(number_of(r.base)) << ',' << to_text(number_of(r.gear))
            << ',';
        // Both branches must leave six fields. A row without a bonus already has four commas
        // behind it, and the one written below makes five: bonus and final are there but empty.
        if (i < kBonusRows)
            out << s.bonus[static_cast<std::size_t>(i)] << ',' << csv_field(r.mods);
        else
            out << ',';
        out << '\n';
    }
}

}  // namespace

// The sheet is checked before a writer is chosen, so a file that fails to load puts nothing on
// out.
int run_report(const std::string& file, Format format, std::ostream& out, std::ostream& err) {
    const Build loaded = load_build(file);
    if (!loaded.sheet) {
        print_load_failure(err, file, loaded);
        return 1;
    }
    switch (format) {
        case Format::text: report_text(*loaded.sheet, out); break;
        case Format::json: report_json(file, *loaded.sheet, out); break;
        case Format::csv: report_csv(*loaded.sheet, out); break;
    }
    return 0;
}

namespace {

// The figures of a build that report's JSON gives outside its rows.
Json build_json(const std::string& file, const Sheet& s) {
    Json j = build_head_json(file, s);
    add_summary_json(j, s);
    return j;
}

// One side of a compared row: nothing where the class cannot use the row.
Json side_json(const Sheet& s, int i) {
    if (is_hidden_row(s.id(), i)) return nullptr;
    const Row& r = row(s, i);
    const bool has_final = i < kBonusRows;
    return Json{{"base", json_number(number_of(r.base))},
                {"gear", json_number(number_of(r.gear))},
                {"bonus", has_final ? Json(s.bonus[static_cast<std::size_t>(i)]) : Json(nullptr)},
                {"final", has_final ? json_number(number_of(r.mods)) : Json(nullptr)}};
}

// Decides what changed_only leaves out, for all three formats. Base and gear are compared as
// numbers, so two spellings of one number match, while the final figure is compared as text.
bool rows_equal(const Sheet& sa, const Sheet& sb, int i) {
    const bool hidden_a = is_hidden_row(sa.id(), i);
    const bool hidden_b = is_hidden_row(sb.id(), i);
    // With a hidden side there are no figures to compare: hidden in both counts as equal, hidden
    // in one as a difference, so such a row stays in a changed_only listing.
    if (hidden_a || hidden_b) return hidden_a == hidden_b;
    const Row& ra = row(sa, i);
    const Row& rb = row(sb, i);
    return number_of(ra.base) == number_of(rb.base) && number_of(ra.gear) == number_of(rb.gear) &&
           (i >= kBonusRows || ra.mods == rb.mods);
}

void compare_text(const std::string& a_file, const Sheet& sa, const std::string& b_file, const Sheet& sb,
                  bool changed_only, std::ostream& out) {
    out << "A: " << escaped(a_file) << ", " << headline(sa) << '\n';
    out << "B: " << escaped(b_file) << ", " << headline(sb) << '\n';
    out << '\n';
    // A width is used up by the next item written, so each cell asks for its own. Returning the
    // stream lets the cell's value follow directly.
    const auto w = [&out](int width) -> std::ostream& { return out << std::setw(width); };
    out << std::left << std::setw(14) << "Row" << std::right;
    for (const char* h : {"Base A", "Base B", "Diff", "Gear A", "Gear B", "Diff", "Final A", "Final B", "Diff"})
        w(9) << h;
    out << '\n';
    for (int i = 0; i < kRows; ++i) {
        const bool hidden_a = is_hidden_row(sa.id(), i);
        const bool hidden_b = is_hidden_row(sb.id(), i);
        if (hidden_a && hidden_b) continue;
        if (changed_only && rows_equal(sa, sb, i)) continue;
        // Both rows are fetched even if one is hidden. The figures of a hidden one are not
        // printed, and the name is then taken from the side that can use the row.
        const Row& ra = row(sa, i);
        const Row& rb = row(sb, i);
        // A class that cannot use the row has no figures for it, and so no difference.
        const auto triple = [&](const std::string& va, const std::string& vb) {
            w(9) << (hidden_a ? "-" : va);
            w(9) << (hidden_b ? "-" : vb);
            // Differences are B minus A throughout: 7 in A and 9 in B gives "+2".
            w(9) << (hidden_a || hidden_b ? "-" : signed_text(number_of(vb) - number_of(va)));
        };
        out << std::left << std::setw(14) << (hidden_a ? rb.name : ra.name) << std::right;
        triple(ra.base, rb.base);
        triple(ra.gear, rb.gear);
        // Rows without a final figure end after six columns here; the CSV pads them instead.
        if (i < kBonusRows) triple(ra.mods, rb.mods);
        out << '\n';
    }
    out << '\n';
    auto line = [&](const char* name, const std::string& va, const std::string& vb, const std::string& diff) {
        out << std::left << std::setw(14) << name << std::right;
        w(15) << va;
        w(15) << vb;
        w(15) << diff << '\n';
    };
    // The sign is added by hand because signed_text would write the number without grouping its
    // thousands.
    const double xp_diff = sb.xp - sa.xp;
    line("Experience", group_thousands(sa.xp), group_thousands(sb.xp),
         (xp_diff > 0 ? "+" : "") + group_thousands(xp_diff));
    line("Level", sa.level, sb.level, signed_text(number_of(sb.level) - number_of(sa.level)));
    // The two lists are walked with one index, which relies on summary() giving the same names in
    // the same order for both sheets.
    const auto va = summary(sa);
    const auto vb = summary(sb);
    for (std::size_t k = 0; k < va.size(); ++k)
        line(va[k].name, to_text(va[k].value), to_text(vb[k].value), signed_text(vb[k].value - va[k].value));
}

void compare_json(const std::string& a_file, const Sheet& sa, const std::string& b_file, const Sheet& sb,
                  bool changed_only, std::ostream& out) {
    Json j;
    j["a"] = build_json(a_file, sa);
    j["b"] = build_json(b_file, sb);
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(sa.id(), i) && is_hidden_row(sb.id(), i)) continue;
        if (changed_only && rows_equal(sa, sb, i)) continue;
        // Both choices are references into the sheets, so the name is not copied at this point. A
        // row hidden in both has been skipped above, so one side can name it.
        const std::string& name = is_hidden_row(sa.id(), i) ? row(sb, i).name : row(sa, i).name;
        rows.push_back(Json{{"row", i}, {"name", name}, {"a", side_json(sa, i)}, {"b", side_json(sb, i)}});
    }
    j["rows"] = std::move(rows);
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// One line a row, then one a summary figure with only its final columns: the
// same table as the text, each figure as a plain number.
void compare_csv(const Sheet& sa, const Sheet& sb, bool changed_only, std::ostream& out) {
    out << "row,name,base_a,base_b,base_diff,gear_a,gear_b,gear_diff,final_a,final_b,final_diff\n";
    // Writes three fields, each with its comma in front, so it can follow whatever is already on
    // the line. A missing side leaves its own field and the difference empty, which keeps it apart
    // from a real 0.
    const auto triple = [&out](std::optional<double> a, std::optional<double> b) {
        out << ',' << (a ? to_text(*a) : "") << ',' << (b ? to_text(*b) : "") << ','
            << (a && b ? to_text(*b - *a) : "");
    };
    for (int i = 0; i < kRows; ++i) {
        const bool hidden_a = is_hidden_row(sa.id(), i);
        const bool hidden_b = is_hidden_row(sb.id(), i);
        if ((hidden_a && hidden_b) || (changed_only && rows_equal(sa, sb, i))) continue;
        // The member pointer picks base, gear or mods, so one function serves all three groups of
        // columns. A hidden row gives no value, not 0.
        const auto figure = [i](const Sheet& s, bool hidden, std::string Row::*field) -> std::optional<double> {
            if (hidden) return std::nullopt;
            return number_of(row(s, i).*field);
        };
        out << i << ',' << csv_field(hidden_a ? row(sb, i).name : row(sa, i).name);
        triple(figure(sa, hidden_a, &Row::base), figure(sb, hidden_b, &Row::base));
        triple(figure(sa, hidden_a, &Row::gear), figure(sb, hidden_b, &Row::gear));
        // Each line needs eleven fields. Where there is no final figure, three bare commas stand
        // in for the third triple.
        if (i < kBonusRows)
            triple(figure(sa, hidden_a, &Row::mods), figure(sb, hidden_b, &Row::mods));
        else
            out << ",,,";
        out << '\n';
    }
    const auto line = [&](const char* name, double a, double b) {
        // The first comma leaves the row number empty. The six after the name open the base and
        // gear fields, all empty, and triple then fills the last three: 2 + 6 + 3 makes the eleven
        // of the header.
        out << ',' << csv_field(name) << ",,,,,,";
        triple(a, b);
        out << '\n';
    };
    line("Experience", sa.xp, sb.xp);
    line("Level", number_of(sa.level), number_of(sb.level));
    const auto va = summary(sa);
    const auto vb = summary(sb);
    for (std::size_t k = 0; k < va.size(); ++k) line(va[k].name, va[k].value, vb[k].value);
}

}  // namespace

int run_compare(const std::string& a_file, const std::string& b_file, bool changed_only, Format format,
                std::ostream& out, std::ostream& err) {
    // Both files are loaded before either is checked, so one run can report that both failed.
    const Build a = load_build(a_file);
    const Build b = load_build(b_file);
    if (!a.sheet || !b.sheet) {
        if (!a.sheet) print_load_failure(err, a_file, a);
        if (!b.sheet) print_load_failure(err, b_file, b);
        return 1;
    }
    switch (format) {
        case Format::text: compare_text(a_file, *a.sheet, b_file, *b.sheet, changed_only, out); break;
        case Format::json: compare_json(a_file, *a.sheet, b_file, *b.sheet, changed_only, out); break;
        case Format::csv: compare_csv(*a.sheet, *b.sheet, changed_only, out); break;
    }
    return 0;
}

namespace {

// Recorded for a figure that the extra point altered, so a reader can take each entry as a real
// change.
struct Change {
    std::string name;
    double before;
    double after;
};

// The outcome of one more point in one row, taken alone. cost is the rise in the build's total
// experience, and level is the level after the point, kept as text.
struct NextPoint {
    int row;
    std::string name;
    double base;
    double next_base;
    double cost;
    std::string level;
    std::vector<Change> changes;
};

// Tries every usable row separately, starting from the loaded sheet each time, so the results do
// not add up: two entries together may cost something other than the sum of their costs.
std::vector<NextPoint> next_points(const Sheet& s) {
    std::vector<NextPoint> points;
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const double base = number_of(row(s, i).base);
        // A row at its cap or past it gets no entry: with a cap of 20, base 19 is tried and base
        // 20 is skipped.
        if (!(base < s.cap[static_cast<std::size_t>(i)])) continue;
        // The row's own "+", on a copy: the figures are the windows' own.
        Sheet after = s;
        up_Click(after, i);
        // Cost, level and new base are all read back from the copy, so they depend on up_Click
        // having brought those fields up to date.
        NextPoint p{i, row(s, i).name, base, number_of(row(after, i).base), after.xp - s.xp, after.level, {}};
        // All rows with a final figure are checked, not just row i, because a point in one row can
        // move the final figure of another.
        for (int k = 0; k < kBonusRows; ++k) {
            if (row(s, k).mods != row(after, k).mods)
                p.changes.push_back({row(s, k).name, number_of(row(s, k).mods), number_of(row(after, k).mods)});
        }
        const auto before_summary = summary(s);
        const auto after_summary = summary(after);
        for (std::size_t k = 0; k < before_summary.size(); ++k) {
            if (before_summary[k].value != after_summary[k].value)
                p.changes.push_back({before_summary[k].name, before_summary[k].value, after_summary[k].value});
        }
        points.push_back(std::move(p));
    }
    return points;
}

// "Dagger 7 -> 8, Weapon 12 -> 5"
std::string changes_text(const NextPoint& p) {
    std::string text;
    for (const Change& c : p.changes)
        text += (text.empty() ? "" : ", ") + c.name + ' ' + to_text(c.before) + " -> " + to_text(c.after);
    return text;
}

}  // namespace

int run_next(const std::string& file, NextOrder order, Format format, std::ostream& out, std::ostream& err) {
    const Build loaded = load_build(file);
    if (!loaded.sheet) {
        print_load_failure(err, file, loaded);
        return 1;
    }
    const Sheet& s = *loaded.sheet;
    std::vector<NextPoint> points = next_points(s);
    // Otherwise the points stay in row order. The stable sort keeps that order among equal costs:
    // rows 0, 1 and 2 costing 300, 100 and 300 come out as 1, 0, 2.
    if (order == NextOrder::cost)
        std::stable_sort(points.begin(), points.end(),
                         [](const NextPoint& x, const NextPoint& y) { return x.cost < y.cost; });

    if (format == Format::json) {
        Json j = build_head_json(file, s);
        Json rows = Json::array();
        for (const NextPoint& p : points) {
            Json changes = Json::array();
            for (const Change& c : p.changes)
                changes.push_back(
                    Json{{"name", c.name}, {"old", json_number(c.before)}, {"new", json_number(c.after)}});
            rows.push_back(Json{{"row", p.row},
                                {"name", p.name},
                                {"base", json_number(p.base)},
                                {"next_base", json_number(p.next_base)},
                                {"cost", json_number(p.cost)},
                                {"level", json_number(number_of(p.level))},
                                {"changes", std::move(changes)}});
        }
        j["rows"] = std::move(rows);
        out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
        return 0;
    }
    if (format == Format::csv) {
        // The changes in one field, as the text says them: quoted, since they hold commas.
        out << "row,name,base,next_base,cost,level,changes\n";
        for (const NextPoint& p : points)
            out << p.row << ',' << csv_field(p.name) << ',' << to_text(p.base) << ',' << to_text(p.next_base) << ','
                << to_text(p.cost) << ',' << csv_field(p.level) << ',' << csv_field(changes_text(p)) << '\n';
        return 0;
    }
    out << headline(s) << "; one more point in each row:\n\n";
    for (const NextPoint& p : points) {
        out << p.name << ' ' << to_text(p.base) << " -> " << to_text(p.next_base) << ": " << group_thousands(p.cost)
            << " experience, level " << p.level << (p.changes.empty() ? "" : "; final " + changes_text(p)) << '\n';
    }
    return 0;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How a file that loads differs from what Save writes: 76 lines, each ended by
// CR LF, nothing before the tag. Load takes fewer rows and a last line without
// its end; a file cut short is one of those, so it is named here.
std::vector<std::string> doubts_about(std::string_view bytes, std::size_t rows) {
    // The doubts are gathered in a fixed order, and an empty list is what lets run_check go on to
    // compare line by line.
    std::vector<std::string> doubts;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        doubts.push_back("it starts with a byte-order mark");
        // Taken off the local view so that the counting below starts at the text itself; the
        // caller's bytes are untouched.
        bytes.remove_prefix(kByteOrderMark.size());
    }
    int lines = 0;
    bool other_line_ends = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // CR LF is stepped over as a pair and counts as one line. A CR or LF on its own also ends
        // a line, but is remembered as a doubt.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
            ++lines;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            other_line_ends = true;
            ++lines;
        }
    }
    // Text after the last line end counts as a line too. "a\r\nb\nc" gives three lines and sets
    // both flags; an empty file gives no lines and is not cut.
    const bool cut = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
    if (cut) ++lines;
    // Missing rows are named in place of the line count, which would say the same thing twice. The
    // messages spell out 36 and 76, so they must be changed by hand along with kRows or the file's
    // shape.
    if (rows < static_cast<std::size_t>(kRows))
        doubts.push_back(std::to_string(rows) + " of 36 rows");
    else if (lines != 76)
        doubts.push_back(std::to_string(lines) + (lines == 1 ? " line" : " lines") + ", not 76");
    if (other_line_ends) doubts.push_back("not every line ends in CR LF");
    if (cut) doubts.push_back("the last line has no line end: its value may be cut");
    return doubts;
}

// For a file of the right shape: the first line that Save would write
// otherwise (a hand-made "05" where Save writes "5"), or nothing.
std::optional<std::string> first_other_line(std::string_view bytes, const Sheet& loaded) {
    // Kept in a variable because b is a view into it and the text must last until the loop ends.
    const std::string saved = character_file_text(loaded);
    std::string_view a = bytes;
    std::string_view b = saved;
    // Runs until both texts are used up. If one ends first, its line reads as empty and differs
    // from the next line of the other that is not.
    for (int line = 1; !a.empty() || !b.empty(); ++line) {
        const std::string_view line_a = a.substr(0, a.find("\r\n"));
        const std::string_view line_b = b.substr(0, b.find("\r\n"));
        if (line_a != line_b)
            return "line " + std::to_string(line) + " reads " + quoted_start(line_a) + " where Save writes " +
                   quoted_start(line_b);
        // The 2 is for CR LF. A last line without its end has nothing more to remove, and taking
        // more than the view holds is undefined, hence the minimum: for "7" that is 1, not 3.
        a.remove_prefix(std::min(a.size(), line_a.size() + 2));
        b.remove_prefix(std::min(b.size(), line_b.size() + 2));
    }
    return std::nullopt;
}

// "ok" has no reasons, "loads" has at least one, and "fails" has exactly one, the load problem.
// The sheet is borrowed from the Build and is null for "fails", so a Verdict must not outlive that
// Build.
struct Verdict {
    std::string word;  // "ok", "loads" or "fails"
    std::vector<std::string> reasons;
    const Sheet* sheet = nullptr;
};

// Semicolons separate the parts because a doubt can hold a comma itself, as in "75 lines, not 76".
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : "; ") + p;
    return text;
}

}  // namespace

namespace {

// The build as Save would write it.
std::optional<Sheet> saved_source(const std::string& source, std::ostream& err) {
    const Build b = answers::build_from(source);
    if (!b.sheet) {
        print_load_failure(err, source, b);
        return std::nullopt;
    }
    // The loaded build is const, so calculate_Click works on a copy. It has to run before either
    // caller makes bytes from the sheet.
    Sheet s = *b.sheet;
    calculate_Click(s);
    return s;
}

}  // namespace

int run_code(const std::string& source, std::ostream& out, std::ostream& err) {
    const auto s = saved_source(source, err);
    if (!s) return kFailure;
    // The code is made from the same text that run_save writes for this source.
    out << build_code(character_file_text(*s)) << '\n';
    return kSuccess;
}

// The order of the checks matters: "-" is dealt with before the tests meant for real file names,
// and a refusal to replace comes before anything is written.
int run_save(const std::string& source, const std::string& name, bool force, std::ostream& out, std::ostream& err) {
    const auto s = saved_source(source, err);
    if (!s) return kFailure;
    // The bytes Save would write, for a pipe or a redirection.
    if (is_stdin(name)) {
        out << character_file_text(*s);
        return kSuccess;
    }
    // As the sheet's Save says of a box left empty.
    if (name.empty()) {
        print_error(err, std::string(kSaveFailedText));
        return kFailure;
    }
    if (const auto why = refuse_to_replace(name, force)) {
        print_error(err, *why);
        return kFailure;
    }
    std::string warning;
    // A value here is the reason the save failed; no value means it went through.
    if (const auto why = answers::save_build(*s, name, &warning)) {
        print_error(err, escaped(name) + ": cannot save: " + *why);
        return kFailure;
    }
    // Reached after a save that reported no failure. The warning still ends in the failure status,
    // so a script that looks at the status alone will notice.
    if (!warning.empty()) {
        print_error(err, escaped(name) + ": " + warning);
        return kFailure;
    }
    return kSuccess;
}

// Goes through all the files even after a bad one, and the status stays 1 once set. A file that
// fails to load is an answer here, so it goes to out with the others and err is not used.
int run_check(const std::vector<std::string>& files, const CheckOptions& options, std::ostream& out, std::ostream&) {
    int status = 0;
    Json all = Json::array();
    for (const std::string& file : files) {
        const Build build = load_build(file);
        Verdict v;
        if (!build.sheet) {
            v = {"fails", {build.problem}, nullptr};
        } else {
            // Reads the bytes a second time, with the tag of the class just loaded, to learn how
            // many rows the file itself held.
            const ReadResult read = read_character_file(build.bytes, build.sheet->rules().tag);
            v.reasons = doubts_about(build.bytes, read.file.rows.size());
            // The line comparison expects CR LF ends and no byte-order mark, so it is tried when
            // no doubt was found.
            if (v.reasons.empty()) {
                if (auto other = first_other_line(build.bytes, *build.sheet)) v.reasons.push_back(std::move(*other));
            }
            v.word = v.reasons.empty() ? "ok" : "loads";
            // Points into build, which lasts for this turn of the loop; v is made anew each turn
            // as well.
            v.sheet = &*build.sheet;
        }
        // A file with doubts counts against the status under strict alone: one "ok" and one
        // "loads" give 0 without it and 1 with it.
        if (v.word == "fails" || (v.word == "loads" && options.strict)) status = 1;

        if (options.format == Format::json) {
            Json j;
            j["file"] = file;
            j["verdict"] = v.word;
            // A failed file has null for what would come from its sheet, so each entry has the
            // same keys.
            j["class"] = v.sheet ? Json(std::string(v.sheet->rules().tag)) : Json(nullptr);
            j["xp"] = v.sheet ? json_number(v.sheet->xp) : Json(nullptr);
            j["level"] = v.sheet ? json_number(number_of(v.sheet->level)) : Json(nullptr);
            j["hc"] = v.sheet ? Json(v.sheet->hc) : Json(nullptr);
            j["maxbless"] = v.sheet ? Json(v.sheet->maxbless) : Json(nullptr);
            j["reasons"] = v.reasons;
            all.push_back(std::move(j));
            continue;
        }
        out << escaped(file) << ": ";
        if (v.word == "fails") {
            // A failed file was given its one reason above, so front() has something to take. It
            // has no sheet, so the line below must not be reached for it.
            out << v.reasons.front() << '\n';
            continue;
        }
        out << (v.word == "ok" ? "ok" : "loads, but " + joined(v.reasons)) << " (" << v.sheet->rules().caption
            << ", level " << v.sheet->level << ")\n";
    }
    // The text lines go out file by file, but the JSON is one array and has to wait for the last.
    // With no files it is "[]".
    if (options.format == Format::json) out << all.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return status;
}

}  // namespace quorvel::cli
