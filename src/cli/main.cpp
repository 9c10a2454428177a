// quorvel-cli: the planner's figures without windows, one subcommand a verb.
//
// Conventions for every subcommand (cli_support.h holds the helpers):
// - Its work is a function run_NAME(..., std::ostream& out, std::ostream& err)
//   in a file of its own in src/cli, returning kSuccess (0) or kFailure (1).
//   Results go to `out`; every message goes to `err` through print_error(), one
//   line starting "quorvel-cli: ". File names and bytes read from a file pass
//   through escaped() before they are shown.
// - Exit status: 0 done, 1 any failure (a file that does not load, output that
//   cannot be written), 2 a usage error. Usage errors are CLI11's, caught in
//   main() and shown as one line.
// - A FILE argument may be "-" for standard input. Read it with load_build(),
//   which loads as the Load command does and says why a file does not load;
//   show that with print_load_failure().
// - An option that picks one of a few names is added with add_choice(); the
//   output format is `--format text|json` (csv only where a table is the
//   output), text by default. JSON is one line, numbers as numbers (`level`
//   too), with the field names of report's JSON where the figure is the same.
// - main() ends through finish_output(), which checks that stdout was written.
// - A new subcommand gets a block of its options in run() below and one line
//   `if (*name) status = run_NAME(...)`; its README section's `$ ` examples
//   are run by tests/cli/readme_test.cpp as they stand.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "cli_support.h"
#include "driver.h"
#include "explain_cli.h"
#include "plan_cli.h"
#include "standard_descriptors.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION comes from the project's version in CMake"
#endif

namespace {

using namespace quorvel::cli;

bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// An option whose value is one of a few names, shown and accepted by name only.
template <class T>
CLI::Option* add_choice(CLI::App* command, const std::string& option, T& value,
                        std::vector<std::pair<std::string, T>> choices, const std::string& help) {
    std::string names;
    for (const auto& choice : choices) names += (names.empty() ? "" : "|") + choice.first;
    auto* opt = command->add_option_function<std::string>(
        option,
        [&value, choices](const std::string& given) {
            for (const auto& [name, v] : choices)
                if (same_name(name, given)) value = v;
        },
        help);
    opt->type_name(names);
    opt->check(CLI::Validator(
        [choices, names](std::string& given) {
            for (const auto& choice : choices)
                if (same_name(choice.first, given)) return std::string();
            return "'" + escaped(given) + "' is not one of " + names;
        },
        "", ""));
    return opt;
}

const std::vector<std::pair<std::string, Format>> kTextOrJson{{"text", Format::text}, {"json", Format::json}};

// CLI11 explains an error over several lines; one line suits a script's log.
std::string one_line(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int run(int argc, char** argv) {
    CLI::App app{"quorvel-cli: the Quorvel character planner without windows", "quorvel-cli"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION, "print the version and exit");

    std::string script_file;
    auto* script = app.add_subcommand("script", "runs a driver script, from stdin when FILE is absent or -");
    script->add_option("FILE", script_file, "the script to run");

    std::string report_file;
    Format report_format = Format::text;
    auto* report = app.add_subcommand("report", "loads a character file and prints the build");
    report->add_option("FILE", report_file, "the character file, - for stdin")->required();
    add_choice(report, "--format", report_format,
               {{"text", Format::text}, {"json", Format::json}, {"csv", Format::csv}},
               "text (the default), json or csv");

    std::string a_file;
    std::string b_file;
    bool changed_only = false;
    Format compare_format = Format::text;
    auto* compare = app.add_subcommand("compare", "two builds side by side, with the differences (B - A)");
    compare->add_option("A", a_file, "the first character file, - for stdin")->required();
    compare->add_option("B", b_file, "the second character file, - for stdin")->required();
    compare->add_flag("--changed", changed_only, "leave out the rows equal in both");
    add_choice(compare, "--format", compare_format, kTextOrJson, "text (the default) or json");

    std::string next_file;
    NextOrder next_order = NextOrder::row;
    Format next_format = Format::text;
    auto* next = app.add_subcommand("next", "what one more point in each row costs and changes");
    next->add_option("FILE", next_file, "the character file, - for stdin")->required();
    add_choice(next, "--sort", next_order, {{"row", NextOrder::row}, {"cost", NextOrder::cost}},
               "row (the default) or cost");
    add_choice(next, "--format", next_format, kTextOrJson, "text (the default) or json");

    std::vector<std::string> check_files;
    CheckOptions check_options;
    auto* check = app.add_subcommand("check", "whether each character file loads, and if not why");
    check->add_option("FILE", check_files, "the character files, - for stdin")->required();
    check->add_flag("--strict", check_options.strict, "count a file that loads but is not as Save writes it as failed");
    add_choice(check, "--format", check_options.format, kTextOrJson, "text (the default) or json");

    std::string explain_file;
    std::vector<std::string> explain_rows;
    Format explain_format = Format::text;
    auto* explain = app.add_subcommand("explain", "how each final value of a build comes about, and what is wasted");
    explain->add_option("FILE", explain_file, "the character file, - for stdin")->required();
    explain->add_option("ROW", explain_rows, "row captions or indices 0..35, or weapon, armor, speed, athlete");
    add_choice(explain, "--format", explain_format, kTextOrJson, "text (the default) or json");

    PlanOptions plan_options;
    auto* plan = app.add_subcommand("plan", "the cheapest build that reaches given values, or the best for a budget");
    plan->add_option("SOURCE", plan_options.source,
                     "a character file (- for stdin), or warr, mage or seyan for a fresh sheet")
        ->required();
    plan->add_option("--reach", plan_options.reach,
                     "NAME=VALUE: a row caption or weapon, armor, speed, and its least value");
    plan->add_option("--maximize", plan_options.maximize, "NAME to make as large as the budget allows");
    plan->add_option("--budget", plan_options.budget, "XP: the most experience the build may cost");
    plan->add_option("--level", plan_options.level, "L: the highest level caption the build may show");
    plan->add_flag("--from-start", plan_options.from_start, "bases may also go down, to the row's start");
    plan->add_option("--time-limit", plan_options.time_limit,
                     "SECONDS before the best build found so far is given (30)");
    plan->add_option("--save", plan_options.save, "FILE to save the planned build to");
    plan->add_flag("--force", plan_options.force, "replace an existing --save FILE");
    add_choice(plan, "--format", plan_options.json, {{"text", false}, {"json", true}}, "text (the default) or json");

    // An unknown word in the place of the subcommand is named as such.
    const auto is_subcommand = [&app](const std::string& word) {
        const auto all = app.get_subcommands([](const CLI::App*) { return true; });
        return std::any_of(all.begin(), all.end(), [&word](const CLI::App* c) { return c->get_name() == word; });
    };
    if (argc > 1 && argv[1][0] != '-' && !is_subcommand(argv[1])) {
        std::string names;
        for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
            names += (names.empty() ? "" : ", ") + c->get_name();
        print_error(std::cerr, "'" + escaped(argv[1]) + "' is not a subcommand (" + names + ")");
        return kUsageError;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return finish_output(app.exit(e, std::cout, std::cerr));
    } catch (const CLI::CallForAllHelp& e) {
        return finish_output(app.exit(e, std::cout, std::cerr));
    } catch (const CLI::CallForVersion& e) {
        return finish_output(app.exit(e, std::cout, std::cerr));
    } catch (const CLI::ParseError& e) {
        print_error(std::cerr, one_line(e.what()));
        return kUsageError;
    }
    const auto stdin_twice = [](const std::vector<std::string>& files) {
        return std::count_if(files.begin(), files.end(), [](const std::string& f) { return is_stdin(f); }) > 1;
    };
    if (stdin_twice({a_file, b_file}) || stdin_twice(check_files)) {
        print_error(std::cerr, "- (standard input) can be given once");
        return kUsageError;
    }

    int status = kSuccess;
    if (*report) status = run_report(report_file, report_format, std::cout, std::cerr);
    if (*compare) status = run_compare(a_file, b_file, changed_only, compare_format, std::cout, std::cerr);
    if (*next) status = run_next(next_file, next_order, next_format, std::cout, std::cerr);
    if (*check) status = run_check(check_files, check_options, std::cout, std::cerr);
    if (*explain) status = run_explain(explain_file, explain_rows, explain_format, std::cout, std::cerr);
    if (*plan) {
        plan_options.progress = isatty(STDERR_FILENO) != 0;
        status = run_plan(plan_options, std::cout, std::cerr);
    }
    if (*script) {
        // The driver's own messages name the script line; the program's prefix
        // goes in front of each here, so the driver's stream stays as it was.
        std::ostringstream complaints;
        if (script_file.empty() || is_stdin(script_file)) {
            status = run_script(std::cin, std::cout, complaints);
        } else {
            std::ifstream in(script_file, std::ios::binary);
            if (!in) {
                print_error(std::cerr, escaped(script_file) + ": " + error_text(errno));
                return finish_output(kFailure);
            }
            status = run_script(in, std::cout, complaints);
        }
        std::istringstream lines(complaints.str());
        for (std::string line; std::getline(lines, line);) print_error(std::cerr, line);
    }
    return finish_output(status);
}

}  // namespace

int main(int argc, char** argv) try {
    quorvel::open_standard_descriptors();
    // A file-size limit must fail the write, which Save reports, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    return run(argc, argv);
} catch (const std::exception& e) {
    print_error(std::cerr, e.what());
    return kFailure;
}
