#include "cli/plan_cli.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "plan/plan.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "sheet/sheet.h"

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
// What a target costs on its own is what the plan saves without it: the
// experience of the whole plan less that of an exact plan of the others (for
// the one target of a plan, less the source's own). Text and JSON agree.
TEST(PlanOutput, EachTargetCostsWhatAPlanWithoutItSaves) {
    struct Row {
        const char* name;
        const char* source;
        std::vector<std::string> reach;
    };
    const std::vector<Row> rows = {
        {"one target", "warr", {"Sword=60"}},
        {"a weapon row and the weapon", "warr", {"Sword=120", "weapon=100", "armor=60"}},
        {"a Mage's spells", "mage", {"Bless=80", "Freeze=70", "speed=40"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Sheet source = new_sheet(*class_from_tag(r.source));
        cli::PlanOptions o;
        o.source = r.source;
        o.reach = r.reach;
        o.json = true;
        std::ostringstream out, err;
        ASSERT_EQ(cli::run_plan(o, out, err), 0) << err.str();
        const Json j = Json::parse(out.str());
        ASSERT_EQ(j["targets"].size(), r.reach.size());
        o.json = false;
        std::ostringstream text;
        ASSERT_EQ(cli::run_plan(o, text, err), 0) << err.str();
        const std::vector<std::string> lines = block(text.str(), "Target ");
        ASSERT_EQ(lines.size(), r.reach.size() + 1);
        for (std::size_t k = 0; k < r.reach.size(); ++k) {
            SCOPED_TRACE(r.reach[k]);
            double without = 0;  // the source's own experience: a fresh sheet has none
            if (r.reach.size() > 1) {
                plan::Question q;
                for (std::size_t m = 0; m < r.reach.size(); ++m)
                    if (m != k) q.reach.push_back(*plan::parse_target(r.reach[m]).target);
                const plan::Answer rest = plan::solve(source, plan::free_bounds(source, false), q);
                ASSERT_EQ(rest.outcome, plan::Outcome::optimal);
                without = rest.xp;
            }
            const double cost = j["xp_after"].get<double>() - without;
            EXPECT_EQ(j["targets"][k]["cost_alone"], cost);
            EXPECT_EQ(j["targets"][k]["cost_alone_proven"], true);
            const std::vector<std::string> c = cells(lines[k + 1]);
            ASSERT_EQ(c.size(), 2u);
            EXPECT_EQ(c[1], group_thousands(cost));
        }
    }
}

// The costs share the plan's one time limit: begun when the plan had used all
// of it, none is proven, and each saves no more than the proven one (the
// searches stop at their first look at the clock, so the verdict does not
// depend on the machine's speed).
TEST(PlanOutput, TheCostsShareThePlansTimeLimit) {
    const Sheet source = new_sheet(ClassId::seyan);
    cli::PlanOptions o;
    o.source = "seyan";
    o.reach = {"Sword=100", "armor=120", "speed=100"};
    o.time_limit = "30";
    const cli::PlanQuestion q = cli::plan_question(o, source);
    ASSERT_EQ(q.problem, "");
    const plan::Answer a = plan::solve(source, q.bounds, q.question);
    ASSERT_EQ(a.outcome, plan::Outcome::optimal);
    const auto now = std::chrono::steady_clock::now();
    const std::vector<answers::TargetCost> in_time = answers::target_costs(source, q, a, now);
    const std::vector<answers::TargetCost> too_late =
        answers::target_costs(source, q, a, now - std::chrono::seconds(30));
    ASSERT_EQ(in_time.size(), o.reach.size());
    ASSERT_EQ(too_late.size(), o.reach.size());
    for (std::size_t k = 0; k < o.reach.size(); ++k) {
        SCOPED_TRACE(o.reach[k]);
        EXPECT_TRUE(in_time[k].proven);
        EXPECT_FALSE(too_late[k].proven);
        EXPECT_GE(too_late[k].saved, 0);
        EXPECT_LE(too_late[k].saved, in_time[k].saved);
    }
}

// The plan and its costs at once, the costs' plans beside the plan: the
// same figures as one after the other, and none where there is no build or
// the player cancelled.
TEST(PlanOutput, CostsBesideThePlanAreTheCostsAfterIt) {
    struct Row {
        const char* name;
        ClassId id;
        std::vector<std::string> reach;
        bool cancelled;
        std::size_t costs;
    };
    const std::vector<Row> rows = {
        {"four targets", ClassId::seyan, {"Sword=100", "armor=120", "speed=100", "Bless=40"}, false, 4},
        {"two targets", ClassId::mage, {"Fire=90", "armor=30"}, false, 2},
        {"one target", ClassId::warr, {"Dagger=8"}, false, 1},
        {"one out of reach", ClassId::warr, {"Sword=900", "Dagger=20"}, false, 0},
        {"cancelled", ClassId::warr, {"Sword=100", "weapon=80"}, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Sheet source = new_sheet(row.id);
        cli::PlanOptions o;
        o.source = "x";
        o.reach = row.reach;
        o.time_limit = "30";
        cli::PlanQuestion q = cli::plan_question(o, source);
        ASSERT_EQ(q.problem, "");
        std::atomic<bool> cancel{row.cancelled};
        q.question.cancelled = &cancel;
        const answers::Planned got = answers::plan_with_costs(source, q);
        EXPECT_EQ(got.costs.size(), row.costs);
        if (row.cancelled) continue;
        const plan::Answer a = answers::solve_confirmed(source, q.bounds, q.question);
        EXPECT_EQ(got.answer.outcome, a.outcome);
        EXPECT_EQ(got.answer.xp, a.xp);
        EXPECT_EQ(got.answer.bases, a.bases);
        const std::vector<answers::TargetCost> after =
            answers::target_costs(source, q, a, std::chrono::steady_clock::now());
        ASSERT_EQ(got.costs.size(), after.size());
        for (std::size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(got.costs[k].saved, after[k].saved) << k;
            EXPECT_EQ(got.costs[k].proven, after[k].proven) << k;
        }
    }
}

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
