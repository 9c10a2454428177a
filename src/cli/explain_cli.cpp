/*
 * Explains the figures of a build as text or JSON and fails when the terms do not add up.
 * run_explain checks the row names, loads the file and hands the sheet to explain_sheet, which
 * resolves the names again because it can also be called directly with a loaded sheet.
 */
#include "cli/explain_cli.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "answers/explain_json.h"
#include "cli/cli_support.h"
#include "explain/explain.h"

namespace quorvel::cli {
namespace {

using explain::Explanation;

// The items the ROWs name, each once, or nothing (said on `err`) for a ROW that
// names none.
std::optional<std::vector<explain::Item>> find_items(const std::vector<std::string>& rows, std::ostream& err) {
    // With no names the result is an empty list, not nullopt, so callers test the optional and not
    // the list's size.
    std::vector<explain::Item> items;
    for (const std::string& name : rows) {
        const auto item = explain::find_item(name);
        if (!item) {
            print_usage_error(err,
                              "explain: " + quoted_start(name) +
                                  " is not a row (a row caption, an index 0..35, weapon, armor, speed or athlete)",
                              "explain");
            return std::nullopt;
        }
        // The first mention fixes the order: weapon, speed, weapon gives weapon, speed.
        if (std::find(items.begin(), items.end(), *item) == items.end()) items.push_back(*item);
    }
    return items;
}

}  // namespace

int run_explain(const std::string& file, const std::vector<std::string>& rows, Format format, std::ostream& out,
                std::ostream& err) {
    if (!find_items(rows, err)) return kUsageError;
    const Build loaded = load_build(file);
    if (!loaded.sheet) {
        print_load_failure(err, file, loaded);
        return kFailure;
    }
    return explain_sheet(file, *loaded.sheet, rows, format, out, err);
}

int explain_sheet(const std::string& file, const Sheet& sheet, const std::vector<std::string>& rows, Format format,
                  std::ostream& out, std::ostream& err) {
    const auto items = find_items(rows, err);
    if (!items) return kUsageError;
    const Explanation e = explain::explain(sheet);
    if (format == Format::json)
        answers::write_explanation_json(file, e, *items, out);
    else
        explain::write_text(e, *items, out);
    // This check is not told which items were asked for, and it runs after the output is written,
    // so status 1 can come with a complete answer on `out`.
    const std::vector<std::string> odd = e.disagreements();
    if (odd.empty()) return 0;
    std::string what = escaped(file) + ": the terms do not add up to the figures shown for";
    for (std::size_t n = 0; n < odd.size(); ++n) what += (n ? ", " : " ") + odd[n];
    print_error(err, what);
    return 1;
}

}  // namespace quorvel::cli
