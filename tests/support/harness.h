#pragma once
// Runs driver scripts in-process; the tests read the sheet back from the dumps,
// as a player reads it off the window.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvel::test {

using Json = nlohmann::json;

struct ScriptRun {
    int status = 0;
    std::vector<Json> dumps;
    std::string err;
};

ScriptRun run_script_text(const std::string& script);

// Runs the script, which must succeed, and returns its last dump (a "dump" is
// added at the end).
Json sheet_after(const std::string& script);

// The number that a caption such as "Armor: 109.25" shows after its prefix.
std::string caption_value(const Json& sheet, const std::string& key);

}  // namespace quorvel::test
