#include <algorithm>
#include <cmath>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "commands.h"
#include "convert.h"
#include "driver.h"
#include "json_number.h"
#include "load_build.h"
#include "recalc.h"
#include "save_load.h"

namespace quorvel::cli {
namespace {

using Json = nlohmann::ordered_json;

const char* state_word(std::int16_t state) {
    switch (state) {
        case 0: return "no";
        case 1: return "yes";
        default: return "greyed";
    }
}

// The number a caption such as "Armor: 109.25" shows.
double caption_number(const std::string& caption) {
    const auto colon = caption.find(": ");
    return to_number(colon == std::string::npos ? caption : caption.substr(colon + 2)).value_or(0.0);
}

double number_of(const std::string& text) { return to_number(text).value_or(0.0); }

struct SummaryValue {
    const char* name;
    double value;
};

std::vector<SummaryValue> summary(const Sheet& s) {
    return {{"Weapon", caption_number(s.wv)},
            {"Armor", caption_number(s.arm)},
            {"Speed", caption_number(s.spd)},
            {"Athlete", caption_number(s.ath)}};
}

const Row& row(const Sheet& s, int i) { return s.rows[static_cast<std::size_t>(i)]; }

std::string signed_text(double v) { return v > 0 ? "+" + to_text(v) : to_text(v); }

std::string headline(const Sheet& s) {
    return std::string(s.rules().caption) + ", level " + s.level + ", experience " + group_thousands(s.xp);
}

void report_text(const Sheet& s, std::ostream& out) {
    out << headline(s) << '\n';
    out << "Hardcore: " << state_word(s.hc) << ", Maxing Bless: " << state_word(s.maxbless) << '\n';
    out << '\n';
    out << std::left << std::setw(14) << "Row" << std::right << std::setw(7) << "Base" << std::setw(7) << "Gear"
        << std::setw(7) << "Final" << '\n';
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = row(s, i);
        out << std::left << std::setw(14) << r.name << std::right << std::setw(7) << r.base << std::setw(7) << r.gear
            << std::setw(7) << (i < kBonusRows ? r.mods : "");
        if (i == kProfession) out << "  (gear: + to each stat)";
        out << '\n';
    }
    out << '\n' << s.wv << '\n' << s.arm << '\n' << s.spd << '\n' << s.ath << '\n';
}

void report_json(const std::string& file, const Sheet& s, std::ostream& out) {
    Json j;
    j["file"] = file;
    j["class"] = std::string(s.rules().tag);
    j["xp"] = json_number(s.xp);
    j["level"] = json_number(number_of(s.level));
    j["hc"] = s.hc;
    j["maxbless"] = s.maxbless;
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = row(s, i);
        const bool has_final = i < kBonusRows;
        rows.push_back(Json{{"row", i},
                            {"name", r.name},
                            {"base", json_number(number_of(r.base))},
                            {"gear", json_number(number_of(r.gear))},
                            {"bonus", has_final ? Json(s.bonus[static_cast<std::size_t>(i)]) : Json(nullptr)},
                            {"final", has_final ? json_number(number_of(r.mods)) : Json(nullptr)}});
    }
    j["rows"] = std::move(rows);
    for (const SummaryValue& v : summary(s)) {
        std::string key = v.name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        j[key] = json_number(v.value);
    }
    out << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void report_csv(const Sheet& s, std::ostream& out) {
    out << "row,name,base,gear,bonus,final\n";
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = row(s, i);
        out << i << ',' << r.name << ',' << to_text(number_of(r.base)) << ',' << to_text(number_of(r.gear)) << ',';
        if (i < kBonusRows)
            out << s.bonus[static_cast<std::size_t>(i)] << ',' << r.mods;
        else
            out << ',';
        out << '\n';
    }
}

}  // namespace

int run_report(const std::string& file, Format format, std::ostream& out, std::ostream& err) {
    const Loaded loaded = load_build(file);
    if (!loaded.sheet) {
        err << loaded.message << '\n';
        return 1;
    }
    switch (format) {
        case Format::text: report_text(*loaded.sheet, out); break;
        case Format::json: report_json(file, *loaded.sheet, out); break;
        case Format::csv: report_csv(*loaded.sheet, out); break;
    }
    return 0;
}

int run_compare(const std::string& a_file, const std::string& b_file, bool changed_only, std::ostream& out,
                std::ostream& err) {
    const Loaded a = load_build(a_file);
    const Loaded b = load_build(b_file);
    if (!a.sheet || !b.sheet) {
        if (!a.sheet) err << a_file << ": " << a.message << '\n';
        if (!b.sheet) err << b_file << ": " << b.message << '\n';
        return 1;
    }
    const Sheet& sa = *a.sheet;
    const Sheet& sb = *b.sheet;
    out << "A: " << a_file << ", " << headline(sa) << '\n';
    out << "B: " << b_file << ", " << headline(sb) << '\n';
    out << '\n';
    const auto w = [&out](int width) -> std::ostream& { return out << std::setw(width); };
    out << std::left << std::setw(14) << "Row" << std::right;
    for (const char* h : {"Base A", "Base B", "Diff", "Gear A", "Gear B", "Diff", "Final A", "Final B", "Diff"})
        w(9) << h;
    out << '\n';
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(sa.id(), i) && is_hidden_row(sb.id(), i)) continue;
        const Row& ra = row(sa, i);
        const Row& rb = row(sb, i);
        const bool has_final = i < kBonusRows;
        if (changed_only && number_of(ra.base) == number_of(rb.base) && number_of(ra.gear) == number_of(rb.gear) &&
            (!has_final || ra.mods == rb.mods))
            continue;
        out << std::left << std::setw(14) << ra.name << std::right;
        w(9) << ra.base;
        w(9) << rb.base;
        w(9) << signed_text(number_of(rb.base) - number_of(ra.base));
        w(9) << ra.gear;
        w(9) << rb.gear;
        w(9) << signed_text(number_of(rb.gear) - number_of(ra.gear));
        if (has_final) {
            w(9) << ra.mods;
            w(9) << rb.mods;
            w(9) << signed_text(number_of(rb.mods) - number_of(ra.mods));
        }
        out << '\n';
    }
    out << '\n';
    auto line = [&](const char* name, const std::string& va, const std::string& vb, const std::string& diff) {
        out << std::left << std::setw(14) << name << std::right;
        w(15) << va;
        w(15) << vb;
        w(15) << diff << '\n';
    };
    const double xp_diff = sb.xp - sa.xp;
    line("Experience", group_thousands(sa.xp), group_thousands(sb.xp),
         (xp_diff > 0 ? "+" : "") + group_thousands(xp_diff));
    line("Level", sa.level, sb.level, signed_text(number_of(sb.level) - number_of(sa.level)));
    const auto va = summary(sa);
    const auto vb = summary(sb);
    for (std::size_t k = 0; k < va.size(); ++k)
        line(va[k].name, to_text(va[k].value), to_text(vb[k].value), signed_text(vb[k].value - va[k].value));
    return 0;
}

namespace {

struct Change {
    std::string name;
    double before;
    double after;
};

struct NextPoint {
    int row;
    std::string name;
    double base;
    double next_base;
    double cost;
    std::string level;
    std::vector<Change> changes;
};

std::vector<NextPoint> next_points(const Sheet& s) {
    std::vector<NextPoint> points;
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const double base = number_of(row(s, i).base);
        if (!(base < s.cap[static_cast<std::size_t>(i)])) continue;
        // The row's own "+", on a copy: the figures are the windows' own.
        Sheet after = s;
        up_Click(after, i);
        NextPoint p{i, row(s, i).name, base, number_of(row(after, i).base), after.xp - s.xp, after.level, {}};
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

}  // namespace

int run_next(const std::string& file, NextOrder order, Format format, std::ostream& out, std::ostream& err) {
    const Loaded loaded = load_build(file);
    if (!loaded.sheet) {
        err << loaded.message << '\n';
        return 1;
    }
    const Sheet& s = *loaded.sheet;
    std::vector<NextPoint> points = next_points(s);
    if (order == NextOrder::cost)
        std::stable_sort(points.begin(), points.end(),
                         [](const NextPoint& x, const NextPoint& y) { return x.cost < y.cost; });

    if (format == Format::json) {
        Json j;
        j["file"] = file;
        j["class"] = std::string(s.rules().tag);
        j["xp"] = json_number(s.xp);
        j["level"] = json_number(number_of(s.level));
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
    out << headline(s) << "; one more point in each row:\n\n";
    for (const NextPoint& p : points) {
        out << p.name << ' ' << to_text(p.base) << " -> " << to_text(p.next_base) << ": " << group_thousands(p.cost)
            << " experience, level " << p.level;
        for (std::size_t k = 0; k < p.changes.size(); ++k) {
            out << (k == 0 ? "; final " : ", ") << p.changes[k].name << ' ' << to_text(p.changes[k].before) << " -> "
                << to_text(p.changes[k].after);
        }
        out << '\n';
    }
    return 0;
}

int run_check(const std::vector<std::string>& files, std::ostream& out) {
    int status = 0;
    for (const std::string& file : files) {
        out << file << ": ";
        const auto bytes = DiskFiles().read(file);
        if (!bytes) {
            out << "cannot be read (missing, not a file, or not allowed)\n";
            status = 1;
            continue;
        }
        const auto tag = first_field(*bytes);
        const auto id = tag ? class_from_tag(*tag) : std::nullopt;
        if (!tag || !id) {
            out << (tag ? "'" + *tag + "' is not a class (warr, mage or seyan)" : std::string("the file is empty"))
                << ", line 1\n";
            status = 1;
            continue;
        }
        const ReadResult read = read_character_file(*bytes, *tag);
        // The verdict is the Load command's own; the reader says where it stopped.
        const Loaded loaded = load_bytes(file, bytes);
        if (loaded.sheet && read.status == ReadStatus::ok) {
            out << "ok (" << class_rules(*id).caption << ", level " << loaded.sheet->level << ")\n";
        } else {
            out << (read.reason.empty() ? loaded.message : read.reason) << ", line " << read.line << '\n';
            status = 1;
        }
    }
    return status;
}

}  // namespace quorvel::cli
