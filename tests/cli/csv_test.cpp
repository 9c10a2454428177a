/*
 * Holds the CSV output of compare and next against the other formats of the same commands: compare
 * against its JSON, next against its text. A small parser, itself used to read back what csv_field
 * writes, turns the output into records. The Csv fixture copies the builds in, runs a command that
 * must succeed, and requires each record to be as wide as the header before a test looks at
 * columns by number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/driver.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Record = std::vector<std::string>;

const fs::path kFixtures = fs::path(QUORVEL_FIXTURES);

// The records of a CSV text read as RFC 4180 reads them: a field in double
// quotes may hold commas, line ends and doubled quotes. Each record must end
// in a line end, as every line the commands print does.
std::vector<Record> parse_csv(const std::string& text) {
    std::vector<Record> records;
    Record record;
    std::string field;
    // True between an opening quote and its closing one; while it holds, commas and line ends are
    // plain text.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The pair has to be looked for before the single quote, or the first of two would
            // close the field. For "a ""b""" the result is a "b": each pair adds one quote and
            // skips the second, and the last quote closes.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty()) {
            // A quote opens a field only when nothing of it has been read; after other characters
            // it is kept as text by the last branch.
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::move(field));
            // A moved-from string has no certain value, so it is cleared before the next field
            // uses it.
            field.clear();
        } else if (c == '\n') {
            // The field is stored even when empty, so a bare line end gives a record of one empty
            // field. The empty case of the CsvField test relies on this.
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
        } else {
            field += c;
        }
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_FALSE(quoted) << "a quote left open";
    EXPECT_TRUE(field.empty() && record.empty()) << "a last line without its end";
    return records;
}

TEST(CsvField, QuotesWhatWouldBreakARow) {
    // A comma, a quote, a line feed or a carriage return calls for quotes; spaces and bytes above
    // ASCII do not. A lone quote becomes four: one to open, two for itself, one to close.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Hand to Hand", "Hand to Hand"},
        {"total + to each stat from cw,dw,lw", "\"total + to each stat from cw,dw,lw\""},
        {"a \"quoted\" word", "\"a \"\"quoted\"\" word\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& [text, field] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cli::csv_field(text), field);
        // Read back, it is the one field it was.
        EXPECT_EQ(parse_csv(cli::csv_field(text) + "\n"), std::vector<Record>{{text}});
    }
}

class Csv : public test::TempFolderTest {
protected:
    void SetUp() override {
        for (const char* name : {"warrior.txt", "mage.txt", "seyan.txt", "short.txt"})
            fs::copy_file(kFixtures / name, name);
    }
    template <class F>
    static std::string output(F&& command) {
        std::ostringstream out, err;
        // The command's error text is shown if its status is not 0.
        EXPECT_EQ(command(out, err), 0) << err.str();
        return out.str();
    }
    // Every record as wide as the header.
    static std::vector<Record> table(const std::string& text) {
        const std::vector<Record> records = parse_csv(text);
        EXPECT_FALSE(records.empty());
        // A comma left unquoted would make its record wider than the header and show up here.
        for (const Record& r : records) EXPECT_EQ(r.size(), records.front().size()) << r.front();
        return records;
    }
};

// A null is an empty field in the CSV; other values are written as the JSON library writes them,
// so the texts can be compared directly.
std::string number_text(const Json& j) {
    if (j.is_null()) return "";
    std::ostringstream s;
    s << j;
    return s.str();
}

// Each row's figures are those of the JSON, the side of a row a class cannot
// use is empty, and the summary follows in the final columns.
TEST_F(Csv, CompareGivesTheFiguresOfTheJson) {
    const std::pair<const char*, const char*> pairs[] = {
        {"warrior.txt", "short.txt"}, {"warrior.txt", "mage.txt"}, {"seyan.txt", "mage.txt"}};
    for (const auto& [a, b] : pairs) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(a) + " " + b + (changed ? " --changed" : ""));
            const auto csv = table(output(
                [&](auto& out, auto& err) { return cli::run_compare(a, b, changed, cli::Format::csv, out, err); }));
            const Json json = Json::parse(output(
                [&](auto& out, auto& err) { return cli::run_compare(a, b, changed, cli::Format::json, out, err); }));
            ASSERT_EQ(csv.front(), (Record{"row", "name", "base_a", "base_b", "base_diff", "gear_a", "gear_b",
                                           "gear_diff", "final_a", "final_b", "final_diff"}));
            const Json& rows = json["rows"];
            // The header, the rows, then 6 summary records: with 10 rows there are 17 records, the
            // summary at 11 to 16.
            ASSERT_EQ(csv.size(), 1 + rows.size() + 6);
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const Record& r = csv[1 + k];
                const Json& row = rows[k];
                SCOPED_TRACE(r[1]);
                EXPECT_EQ(r[0], std::to_string(row["row"].get<int>()));
                EXPECT_EQ(r[1], row["name"]);
                const char* const figures[] = {"base", "gear", "final"};
                for (int f = 0; f < 3; ++f) {
                    const auto side = [&](const char* s) {
                        // The null test comes first because looking up a key in a const null
                        // throws.
                        return row[s].is_null() ? std::string() : number_text(row[s][figures[f]]);
                    };
                    // Each figure takes three columns after row and name: base is 2 to 4, gear 5
                    // to 7, final 8 to 10.
                    EXPECT_EQ(r[2 + 3 * f], side("a"));
                    EXPECT_EQ(r[3 + 3 * f], side("b"));
                    // A difference needs both sides. The sides are tested before the figure, so a
                    // null side is not looked into.
                    EXPECT_EQ(r[4 + 3 * f].empty(),
                              row["a"].is_null() || row["b"].is_null() || row["a"][figures[f]].is_null());
                }
            }
            const Record& xp = csv[1 + rows.size()];
            EXPECT_EQ(xp[1], "Experience");
            EXPECT_EQ(xp[8], number_text(json["a"]["xp"]));
            EXPECT_EQ(xp[9], number_text(json["b"]["xp"]));
            const Record& athlete = csv.back();
            EXPECT_EQ(athlete[1], "Athlete");
            EXPECT_EQ(athlete[8], number_text(json["a"]["athlete"]));
            EXPECT_EQ(athlete[9], number_text(json["b"]["athlete"]));
        }
    }
}

// One record a row, in the order of the text; the changes, which hold commas,
// stay one field and read as the text says them.
TEST_F(Csv, NextKeepsTheChangesInOneField) {
    for (const cli::NextOrder order : {cli::NextOrder::row, cli::NextOrder::cost}) {
        for (const char* file : {"short.txt", "seyan.txt"}) {
            SCOPED_TRACE(file);
            const auto csv = table(
                output([&](auto& out, auto& err) { return cli::run_next(file, order, cli::Format::csv, out, err); }));
            ASSERT_EQ(csv.front(), (Record{"row", "name", "base", "next_base", "cost", "level", "changes"}));
            std::istringstream text(
                output([&](auto& out, auto& err) { return cli::run_next(file, order, cli::Format::text, out, err); }));
            std::string line;
            // Two lines of the text come before its first row, where the CSV has one header.
            std::getline(text, line);
            std::getline(text, line);
            bool a_comma = false;
            for (std::size_t k = 1; k < csv.size(); ++k) {
                ASSERT_TRUE(std::getline(text, line));
                const Record& r = csv[k];
                SCOPED_TRACE(line);
                // Searching back from position 0 can match only at the start, so this asks whether
                // the line begins with, say, "Dagger 5 -> 6: ".
                EXPECT_EQ(line.rfind(r[1] + " " + r[2] + " -> " + r[3] + ": ", 0), 0u);
                const auto final = line.find("; final ");
                // "; final " is 8 characters long, so the changes start 8 past its position. A
                // line without it has no changes, and the field must be empty.
                EXPECT_EQ(r[6], final == std::string::npos ? "" : line.substr(final + 8));
                a_comma = a_comma || r[6].find(',') != std::string::npos;
            }
            // The text may not hold more rows than the CSV.
            EXPECT_FALSE(std::getline(text, line)) << line;
            EXPECT_TRUE(a_comma) << "no field held a comma to quote";
        }
    }
}

}  // namespace
}  // namespace quorvel
