#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "cli/driver.h"

int main(int argc, char** argv) try {
    CLI::App app{"quorvel-cli: the Quorvel character planner without windows"};
    app.require_subcommand(1);

    std::string script_file;
    auto* script = app.add_subcommand("script", "runs a driver script, from stdin when FILE is absent");
    script->add_option("FILE", script_file, "the script to run");

    std::string report_file;
    auto* report = app.add_subcommand("report", "loads a character file and prints the build");
    report->add_option("FILE", report_file, "the character file")->required();

    CLI11_PARSE(app, argc, argv);

    if (*report) return quorvel::cli::run_report(report_file, std::cout, std::cerr);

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
