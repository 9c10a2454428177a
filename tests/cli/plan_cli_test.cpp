#include "plan_cli.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "plan.h"
#include "recalc.h"
#include "sheet.h"

namespace quorvel {
namespace {

using Json = nlohmann::json;

// The lines of the block of `text` that begins with `head`, up to a blank line.
std::vector<std::string> block(const std::string& text, const std::string& head) {
    std::vector<std::string> lines;
    std::istringstream in(text.substr(text.find(head)));
    for (std::string line; std::getline(in, line) && !line.empty();) lines.push_back(line);
    return lines;
}

// The cells of a table line, parted by two blanks or more.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> parts;
    const std::regex gap(" {2,}");
    for (std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), end; it != end; ++it)
        if (!it->str().empty()) parts.push_back(*it);
    return parts;
}

// A plan proven or stopped by its time limit: the JSON says which, and with
// what bound. The answer is the planner's own; only its outcome is set here,
// since a real run out of time depends on the machine's speed.
TEST(PlanOutput, TheJsonSaysWhetherTheAnswerIsProven) {
    const Sheet source = new_sheet(ClassId::warr);
    plan::Question q;
    q.reach = {*plan::parse_target("Dagger=8").target};
    plan::Answer a = plan::solve(source, plan::free_bounds(source, false), q);
    ASSERT_EQ(a.outcome, plan::Outcome::optimal);
    cli::PlanOptions o;
    o.source = "warr";
    o.reach = {"Dagger=8"};
    for (const bool proven : {true, false}) {
        SCOPED_TRACE(proven ? "proven" : "not proven");
        a.outcome = proven ? plan::Outcome::optimal : plan::Outcome::not_proven;
        a.lower_bound = proven ? 21 : 10;
        o.json = true;
        std::ostringstream json;
        cli::print_answer(o, source, a, json);
        const Json j = Json::parse(json.str());
        EXPECT_EQ(j["proven"], proven);
        EXPECT_EQ(j["lower_bound"], a.lower_bound);
        EXPECT_EQ(j["xp_after"], 21);
        o.json = false;
        std::ostringstream text;
        cli::print_answer(o, source, a, text);
        EXPECT_NE(text.str().find(proven ? "\nProven optimal.\n"
                                         : "\nNOT proven optimal: the time limit ran out. No build costs less than 10 "
                                           "experience (gap 11, 52.381%).\n"),
                  std::string::npos)
            << text.str();
    }
}

// Costs and targets wider than the columns were laid out for still leave
// blanks between the cells, and the right-aligned cells line up.
TEST(PlanOutput, TheTablesKeepTheirColumnsApart) {
    const Sheet source = new_sheet(ClassId::seyan);
    Sheet after = source;
    after.rows[4].base = "316";
    calculate_Click(after);
    plan::Answer a;
    a.outcome = plan::Outcome::optimal;
    a.sheet = after;
    a.xp = a.lower_bound = after.xp;
    cli::PlanOptions o;
    o.source = "seyan";
    o.reach = {"weapon=300", "Hand to Hand=1000000000"};
    std::ostringstream out;
    cli::print_answer(o, source, a, out);

    const std::vector<std::string> rows = block(out.str(), "Row ");
    ASSERT_EQ(rows.size(), 2u) << out.str();
    EXPECT_EQ(cells(rows[1]), (std::vector<std::string>{"Intuition", "10", "316", "+1,923,680,398"})) << rows[1];
    EXPECT_EQ(rows[0].size(), rows[1].size());

    const std::vector<std::string> values = block(out.str(), "Value ");
    ASSERT_EQ(values.size(), 7u) << out.str();
    EXPECT_EQ(cells(values[2]).front(), "Hand to Hand>=1000000000") << values[2];
    for (const std::string& line : values) {
        SCOPED_TRACE(line);
        EXPECT_EQ(cells(line).size(), 3u);
        EXPECT_EQ(line.size(), values[0].size());
    }
}

}  // namespace
}  // namespace quorvel
