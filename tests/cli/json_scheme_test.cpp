/*
 * Runs the program from its argument list, as a shell would, and checks the JSON it prints for a
 * set of subcommands. Each case pairs arguments with a check of its own; one loop adds the
 * program's name and the format, requires a single line of output, parses it, applies the rules
 * for keys and levels to the whole tree, then calls the case's check. Those checks share helpers
 * for the parts that builds and summaries have in common.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kFixtures = fs::path(QUORVEL_FIXTURES);

// What every subcommand's JSON keeps, as quorvel-cli(1) writes it under
// JSON FIELDS: keys in lower case with underscores, a level always a number,
// each build with its class, experience, level and ticks, each input under the
// name of its argument, the summary values by the same four names.

void expect_keys_and_levels(const Json& j, const std::string& at) {
    // The whole name must match: "next_base" passes, "_base" and "Base" do not. Being static, the
    // pattern is built once and not at each level of the recursion.
    static const std::regex key("[a-z][a-z0-9_]*");
    if (j.is_array()) {
        // The path grows with each step, as in "check[1].level", so that a failure says where it
        // is.
        for (std::size_t k = 0; k < j.size(); ++k) expect_keys_and_levels(j[k], at + "[" + std::to_string(k) + "]");
        return;
    }
    if (!j.is_object()) return;
    for (const auto& [name, value] : j.items()) {
        SCOPED_TRACE(at + "." + name);
        EXPECT_TRUE(std::regex_match(name, key));
        // Takes "level" itself and names such as "level_before", but not "levels".
        if (name == "level" || name.rfind("level_", 0) == 0) {
            // A null level is let through only under check, where a file that fails has none. The
            // test works because the path starts with the subcommand.
            EXPECT_TRUE(value.is_number() || (value.is_null() && at.find("check") != std::string::npos)) << value;
        }
        expect_keys_and_levels(value, at + "." + name);
    }
}

// A build: its class tag, and for each side ("" for one build, "_before" and
// "_after" for plan's two, "_from" for route's) its experience and level.
void expect_build(const Json& j, const std::vector<std::string>& sides = {""}) {
    EXPECT_TRUE(j["class"] == "warr" || j["class"] == "mage" || j["class"] == "seyan") << j["class"];
    for (const char* tick : {"hc", "maxbless"}) {
        // Reading a missing key of a const object is undefined, so its presence is settled first.
        // ASSERT leaves only this function; the caller goes on.
        ASSERT_TRUE(j.contains(tick)) << tick;
        EXPECT_TRUE(j[tick].is_number_integer() && j[tick] >= 0 && j[tick] <= 2) << tick << " " << j[tick];
    }
    for (const std::string& side : sides) {
        // With the sides "_before" and "_after" this reads xp_before and xp_after; with the
        // default "" it reads plain xp.
        EXPECT_TRUE(j["xp" + side].is_number()) << "xp" + side;
        EXPECT_TRUE(j["level" + side].is_number()) << "level" + side;
    }
}

void expect_summary(const Json& j) {
    for (const char* name : {"weapon", "armor", "speed", "athlete"})
        EXPECT_TRUE(j.contains(name) && j[name].is_number()) << name;
}

// The arguments leave out the program's name and the format, which the loop adds; holds gets the
// parsed output.
struct Scheme {
    std::vector<std::string> args;
    std::function<void(const Json&)> holds;
};

TEST(JsonScheme, EverySubcommandKeepsIt) {
    const test::TempFolder folder;
    // Copied under their bare names, since the checks expect the file names in the JSON to be just
    // those given as arguments.
    for (const char* name : {"warrior.txt", "mage.txt", "short.txt", "damaged.txt"})
        fs::copy_file(kFixtures / name, name);
    const Scheme cases[] = {
        {{"report", "warrior.txt"},
         [](const Json& j) {
             EXPECT_EQ(j["file"], "warrior.txt");
             expect_build(j);
             expect_summary(j);
         }},
        {{"compare", "warrior.txt", "mage.txt"},
         [](const Json& j) {
             for (const char* side : {"a", "b"}) {
                 expect_build(j[side]);
                 expect_summary(j[side]);
             }
             EXPECT_EQ(j["a"]["file"], "warrior.txt");
             EXPECT_EQ(j["b"]["file"], "mage.txt");
         }},
        {{"next", "short.txt"},
         [](const Json& j) {
             EXPECT_EQ(j["file"], "short.txt");
             expect_build(j);
         }},
        {{"check", "warrior.txt", "damaged.txt"},
         [](const Json& j) {
             ASSERT_TRUE(j.is_array());
             // The size must be right before the two elements are read by index.
             ASSERT_EQ(j.size(), 2u);
             EXPECT_EQ(j[0]["file"], "warrior.txt");
             expect_build(j[0]);
             // A file that fails has no build: each of its figures is null.
             EXPECT_EQ(j[1]["file"], "damaged.txt");
             // The keys must still be there, so a reader finds the same names whether or not the
             // file could be read.
             for (const char* name : {"class", "xp", "level", "hc", "maxbless"})
                 EXPECT_TRUE(j[1].contains(name) && j[1][name].is_null()) << name;
         }},
        {{"explain", "short.txt"},
         [](const Json& j) {
             EXPECT_EQ(j["file"], "short.txt");
             expect_build(j);
             // Allows only these four names but does not ask for all of them.
             for (const auto& [name, value] : j["summary"].items())
                 EXPECT_TRUE(name == "weapon" || name == "armor" || name == "speed" || name == "athlete") << name;
         }},
        {{"plan", "mage.txt", "--reach", "Dagger=8"},
         [](const Json& j) {
             EXPECT_EQ(j["source"], "mage.txt");
             // The class is given once, while experience and level are given for both sides.
             expect_build(j, {"_before", "_after"});
             EXPECT_EQ(j["hc"], 1);  // the Mage fixture's ticks, kept
             EXPECT_EQ(j["maxbless"], 1);
             expect_summary(j["summary_before"]);
             expect_summary(j["summary_after"]);
         }},
        {{"route", "warr", "--to-plan", "--reach", "Dagger=8"},
         [](const Json& j) {
             EXPECT_EQ(j["from"], "warr");
             // With --to-plan no target build is named, so the key is there but null.
             EXPECT_TRUE(j["to"].is_null());
             expect_build(j, {"_from"});
         }},
        {{"route", "mage.txt", "--to-plan", "--reach", "Dagger=8"},
         [](const Json& j) {
             EXPECT_EQ(j["from"], "mage.txt");
             expect_build(j, {"_from"});
             EXPECT_EQ(j["hc"], 1);
             EXPECT_EQ(j["maxbless"], 1);
         }},
    };
    for (const Scheme& c : cases) {
        // A copy, because the cases are const and the list is added to.
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "quorvel-cli");
        args.insert(args.end(), {"--format", "json"});
        std::string trace;
        for (const std::string& a : args) trace += " " + a;
        SCOPED_TRACE(trace);
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so they are taken after the last insert,
        // which could move the strings, and args must outlive the call.
        for (std::string& a : args) argv.push_back(a.data());
        std::ostringstream out, err;
        cli::run_cli(static_cast<int>(argv.size()), argv.data(), out, err);
        // One line: a script reads it with one read of a line.
        const std::string text = out.str();
        // Must come before the next check: for an empty text, npos equals size() - 1 and that
        // check would pass.
        ASSERT_FALSE(text.empty()) << err.str();
        EXPECT_EQ(text.find('\n'), text.size() - 1);
        const Json j = Json::parse(text);
        // Only check prints an array, with one element for each file.
        EXPECT_TRUE(j.is_object() || c.args[0] == "check");
        expect_keys_and_levels(j, c.args[0]);
        c.holds(j);
    }
}

}  // namespace
}  // namespace quorvel
