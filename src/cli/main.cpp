#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <map>

#include "driver.h"
#include "plan_cli.h"

int main(int argc, char** argv) try {
    CLI::App app{"quorvel-cli: the Quorvel character planner without windows"};
    app.require_subcommand(1);

    std::string script_file;
    auto* script = app.add_subcommand("script", "runs a driver script, from stdin when FILE is absent");
    script->add_option("FILE", script_file, "the script to run");

    using quorvel::cli::Format;
    const std::map<std::string, Format> formats{{"text", Format::text}, {"json", Format::json}, {"csv", Format::csv}};

    std::string report_file;
    Format report_format = Format::text;
    auto* report = app.add_subcommand("report", "loads a character file and prints the build");
    report->add_option("FILE", report_file, "the character file")->required();
    report->add_option("--format", report_format, "text (the default), json or csv")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));

    std::string a_file;
    std::string b_file;
    bool changed_only = false;
    auto* compare = app.add_subcommand("compare", "two builds side by side, with the differences (B - A)");
    compare->add_option("A", a_file, "the first character file")->required();
    compare->add_option("B", b_file, "the second character file")->required();
    compare->add_flag("--changed", changed_only, "leave out the rows equal in both");

    std::string next_file;
    quorvel::cli::NextOrder next_order = quorvel::cli::NextOrder::row;
    Format next_format = Format::text;
    auto* next = app.add_subcommand("next", "what one more point in each row costs and changes");
    next->add_option("FILE", next_file, "the character file")->required();
    next->add_option("--sort", next_order, "row (the default) or cost")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, quorvel::cli::NextOrder>{{"row", quorvel::cli::NextOrder::row},
                                                           {"cost", quorvel::cli::NextOrder::cost}},
            CLI::ignore_case));
    next->add_option("--format", next_format, "text (the default) or json")
        ->transform(CLI::CheckedTransformer(
            std::map<std::string, Format>{{"text", Format::text}, {"json", Format::json}}, CLI::ignore_case));

    std::vector<std::string> check_files;
    auto* check = app.add_subcommand("check", "whether each character file would load, and if not why");
    check->add_option("FILE", check_files, "the character files")->required();

    quorvel::cli::add_plan_command(app);
    CLI11_PARSE(app, argc, argv);

    if (*report) return quorvel::cli::run_report(report_file, report_format, std::cout, std::cerr);
    if (*compare) return quorvel::cli::run_compare(a_file, b_file, changed_only, std::cout, std::cerr);
    if (*next) return quorvel::cli::run_next(next_file, next_order, next_format, std::cout, std::cerr);
    if (*check) return quorvel::cli::run_check(check_files, std::cout);

    if (*script) {
        if (script_file.empty()) return quorvel::cli::run_script(std::cin, std::cout, std::cerr);
        std::ifstream in(script_file, std::ios::binary);
        if (!in) {
            std::cerr << "quorvel-cli: cannot open script '" << script_file << "'\n";
            return 1;
        }
        return quorvel::cli::run_script(in, std::cout, std::cerr);
    }
    return 0;
} catch (const std::exception& e) {
    std::cerr << "quorvel-cli: " << e.what() << '\n';
    return 1;
}
