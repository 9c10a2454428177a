/*
 * Feeds a script to the command line driver through string streams and parses each line of its
 * output as one JSON dump. Errors are collected apart, so they cannot mix with the dumps.
 */
#include "support/harness.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/driver.h"

namespace quorvel::test {

ScriptRun run_script_text(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    ScriptRun run;
    run.status = cli::run_script(in, out, err);
    run.err = err.str();
    std::istringstream lines(out.str());
    std::string line;
    while (std::getline(lines, line)) run.dumps.push_back(Json::parse(line));
    return run;
}

Json sheet_after(const std::string& script) {
    ScriptRun run = run_script_text(script + "\ndump\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // A failed EXPECT does not end the function, and back() on an empty vector is undefined, so a
    // script without output yields an empty object.
    if (run.dumps.empty()) return Json::object();
    return run.dumps.back();
}

std::string caption_value(const Json& sheet, const std::string& key) {
    const std::string caption = sheet.at(key).get<std::string>();
    const auto colon = caption.find(": ");
    return colon == std::string::npos ? caption : caption.substr(colon + 2);
}

}  // namespace quorvel::test
