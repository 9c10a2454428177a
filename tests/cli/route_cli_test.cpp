#include "cli/route_cli.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "cli/app.h"
#include "cli/cli_support.h"
#include "files/character_file.h"
#include "plan/plan.h"
#include "recalc/recalc.h"
#include "route/route.h"
#include "sheet/convert.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using Json = nlohmann::json;

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// Callers pass only what follows "quorvel-cli route". Those two words are inserted before the
// pointers are taken, because an insertion can move the strings; afterwards `args` must stay
// unchanged until run_cli returns, as argv points into it.
Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), {"quorvel-cli", "route"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int status = cli::run_cli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

std::string fixture(const char* name) { return std::string(QUORVEL_FIXTURES) + "/" + name; }

// Returns a sheet by value, so a test can change its own without touching another's. The load
// result is opened unchecked: the fixture has to load for any test that calls this.
Sheet warrior() { return *cli::load_build(fixture("warrior.txt")).sheet; }

// The warrior fixture changed and saved as `name` in the working folder.
std::string saved(const std::string& name, const std::function<void(Sheet&)>& change) {
    Sheet s = warrior();
    change(s);
    // The recalculation comes after the change and before the text is made, so the file is written
    // from a sheet that has been worked out with the new values.
    calculate_Click(s);
    std::ofstream(name, std::ios::binary) << character_file_text(s);
    return name;
}

// A FROM and a GOAL that make no route: what differs is named, status 1; a
// file that does not load gives the reader's message.
TEST(RouteCommand, BadPairsNameWhatDiffers) {
    // Has to exist before the rows are built: their saved() calls write under relative names,
    // which land in the working folder this object provides.
    const test::TempFolder folder;
    const std::string from = fixture("warrior.txt");
    struct Row {
        const char* name;
        std::string goal;
        std::string message;  // after "quorvel-cli: no route from FROM to GOAL: "
    };
    // Each saved goal changes one field of the warrior, so that only one difference can be
    // reported. The exception is "a base below", which lowers two bases to pin how several names
    // are joined in the message.
    const std::vector<Row> rows = {
        {"other class", fixture("mage.txt"), "FROM is a Warrior and GOAL a Mage"},
        {"other gear", saved("gear.txt", [](Sheet& s) { s.rows[9].gear = "17"; }), "the gear of Sword differs"},
        {"a base below", saved("below.txt", [](Sheet& s) { s.rows[9].base = "20", s.rows[13].base = "12"; }),
         "GOAL's bases of Sword and Armor Skill are below FROM's"},
        {"hardcore", saved("hc.txt", [](Sheet& s) { s.hc = 1; }), "Hardcore is unticked in FROM, ticked in GOAL"},
        {"athlete", saved("athlete.txt", [](Sheet& s) { s.athl = 6; }), "the athlete value is 9 in FROM, 6 in GOAL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Ran r = run({from, "--to", row.goal});
        EXPECT_EQ(r.status, 1);
        // The expected paths go through cli::escaped as well, so the check also holds where the
        // fixture folder's path has characters that get escaped.
        EXPECT_EQ(r.err, "quorvel-cli: no route from " + cli::escaped(from) + " to " + cli::escaped(row.goal) + ": " +
                             row.message + "\n");
        EXPECT_EQ(r.out, "");
    }
    // A file that fails to load is reported under its own name and line, without the "no route
    // from" wording, yet with the same status 1.
    const Ran damaged = run({from, "--to", fixture("damaged.txt")});
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "quorvel-cli: " + cli::escaped(fixture("damaged.txt")) +
                               ": the Hardcore field is not 0, 1 or 2, line 2\n");
    const Ran missing = run({"no-such-file.txt", "--to", from});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "quorvel-cli: no-such-file.txt: no such file\n");
}

// Having no step to take counts as success: the status is 0 in all three runs, the text is a
// single sentence, and the JSON has neither steps nor milestones.
TEST(RouteCommand, FromEqualToGoalHasNothingToRaise) {
    const std::string file = fixture("warrior.txt");
    const Ran text = run({file, "--to", file});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "Nothing to raise: GOAL has the bases of FROM.\n");
    // A plan the source already meets ends where it starts.
    const Ran plan = run({file, "--to-plan", "--reach", "Sword=10"});
    EXPECT_EQ(plan.status, 0) << plan.err;
    EXPECT_EQ(plan.out, text.out);
    const Ran json = run({file, "--to", file, "--format", "json"});
    EXPECT_EQ(json.status, 0);
    const Json j = Json::parse(json.out);
    EXPECT_TRUE(j["steps"].empty());
    EXPECT_TRUE(j["milestones"].empty());
}

// A class tag as GOAL is a fresh sheet: the GOAL of a fresh FROM, with
// nothing to raise, and no GOAL for any other FROM.
TEST(RouteCommand, AClassTagAsGoalIsAFreshSheet) {
    const Ran fresh = run({"warr", "--to", "warr"});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "Nothing to raise: GOAL has the bases of FROM.\n");
    const Ran other = run({"warr", "--to", "mage"});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "quorvel-cli: no route from warr to mage: FROM is a Warrior and GOAL a Mage\n");
    const std::string file = fixture("warrior.txt");
    const Ran grown = run({file, "--to", "warr"});
    EXPECT_EQ(grown.status, 1);
    EXPECT_EQ(grown.err,
              "quorvel-cli: GOAL warr is a fresh sheet, which is a GOAL only when FROM is fresh too: name a "
              "character file, a build code or --to-plan\n");
}

// Between FROM and GOAL lie whole levels, but no multiple of a step longer
// than the route: the summary says which.
TEST(RouteCommand, NoMilestoneSaysWhy) {
    const Ran r = run({"warr", "--to-plan", "--reach", "Sword=30", "--every", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nNo multiple of 100 levels lies between FROM and GOAL: no milestone.\n"), std::string::npos)
        << r.out;
}

TEST(RouteCommand, UsageErrorsSayWhatIsWrong) {
    const std::string file = fixture("warrior.txt");
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Row> rows = {
        {{file}, "route needs --to GOAL or --to-plan"},
        {{file, "--to", file, "--to-plan"}, "--to and --to-plan cannot both be given"},
        {{file, "--to", file, "--reach", "Sword=40"}, "--reach, --maximize, --budget and --level go with --to-plan"},
        {{file, "--to-plan"}, "--to-plan needs --reach NAME=VALUE or --maximize NAME"},
        {{file, "--to-plan", "--maximize", "weapon"}, "--maximize needs one of --budget XP and --level L"},
        {{file, "--to", file, "--keep", "Swrod"},
         "--keep: 'Swrod' is not a row with a final value, nor weapon, armor or speed"},
        {{file, "--to", file, "--keep", "Fire"}, "Fire is not a row a Warrior can use"},
        {{file, "--to", file, "--every", "0"}, "--every: '0' is not a whole number of levels above 0"},
        {{file, "--to", file, "--every", "1.5"}, "--every: '1.5' is not a whole number of levels above 0"},
        {{file, "--to", file, "--every", "1e9"}, "--every: '1e9' is more than 1000000 levels, beyond any build"},
        {{"-", "--to", "-"}, "- (standard input) can be given once"},
        {{file, "--to", file, "--format", "csv"}, "--format: 'csv' is not one of text|json"},
        // Below the least limit alike, to a file as to a plan.
        {{file, "--to", file, "--time-limit", "1e-10"}, "--time-limit: '1e-10' is below the least, 1e-09"},
        {{file, "--to-plan", "--reach", "Sword=40", "--time-limit", "1e-10"},
         "--time-limit: '1e-10' is below the least, 1e-09"},
        {{file, "--to", file, "--time-limit", "0"}, "--time-limit: '0' is not a number above 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const Ran r = run(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "quorvel-cli: " + row.message + "\nTry 'quorvel-cli route --help'.\n");
    }
}

// A NAME given twice to --keep is kept once, not as a second column of the
// same values (nor a JSON key given twice); a gap shows as the sheet's
// figures do, to four decimals.
TEST(RouteCommand, KeepsAndGapsAsTheSheetShowsThem) {
    // The --keep names arrive as armor, ARMOR, Fire, armor. Letter case is ignored and the first
    // mention sets the place, so two remain: armor, then Fire. The format option must stay last,
    // because the text run further down is made by cutting off the final two arguments.
    const std::vector<std::string> args = {"mage",          "--to-plan", "--reach",  "Fire=120", "--reach",
                                           "Lightning=100", "--reach",   "armor=40", "--reach",  "speed=50",
                                           "--keep",        "armor",     "--keep",   "ARMOR",    "--keep",
                                           "Fire",          "--keep",    "armor",    "--format", "json"};
    const Ran json = run(args);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json j = Json::parse(json.out);
    EXPECT_EQ(j["keep"], Json::array({"armor", "Fire"}));
    bool fractional = false;
    for (const Json& m : j["milestones"]) {
        const double gap = m["gap"].get<double>();
        SCOPED_TRACE("level " + to_text(m["level"].get<double>()));
        // Subtracting doubles can leave a tail, as 0.3 - 0.1 gives 0.19999999999999998. Rounding
        // the difference here as the route does makes an exact comparison possible.
        EXPECT_EQ(gap, round4(m["envelope"].get<double>() - m["kept"].get<double>()));
        // Whole gaps would look right even without rounding, so at least one milestone must have a
        // positive gap with a fraction for this test to mean anything.
        fractional = fractional || (gap > 0 && gap != int_part(gap));
    }
    EXPECT_TRUE(fractional) << "the case no longer shows a gap of a fraction";
    const Ran text = run(std::vector<std::string>(args.begin(), args.end() - 2));
    ASSERT_EQ(text.status, 0) << text.err;
    // Only the summary above the first blank line is searched. A run of five zeros or nines there
    // is the mark of an unrounded double, such as 0.30000000000000004.
    const std::string head = text.out.substr(0, text.out.find("\n\n"));
    EXPECT_NE(head.find("keeping armor, then Fire\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("00000"), std::string::npos) << head;
    EXPECT_EQ(head.find("99999"), std::string::npos) << head;
}

// A Mage with every base at its cap: a route to it outlasts a time limit of a second.
void save_most_mage(const std::string& name) {
    Sheet most = new_sheet(ClassId::mage);
    for (int i = 0; i < kRows; ++i)
        if (!is_hidden_row(most.id(), i)) most.rows[static_cast<std::size_t>(i)].base = std::to_string(most.cap[i]);
    calculate_Click(most);
    std::ofstream(name, std::ios::binary) << character_file_text(most);
}

// A route that outlasts a second says how far it is, on the error stream
// only, and clears the line before the route is printed.
TEST(RouteCommand, ALongRouteShowsItsProgress) {
    const test::TempFolder folder;
    save_most_mage("most.txt");
    cli::RouteOptions o;
    o.from = "mage";
    o.to = "most.txt";
    o.keep = {"armor", "speed"};
    o.time_limit = "1";
    o.progress = true;
    std::ostringstream out, err;
    ASSERT_EQ(cli::run_route(o, out, err), 0) << err.str();
    // The case needs a route whose planning outlasts its time limit.
    ASSERT_NE(out.str().find("the time limit ran out"), std::string::npos) << out.str();
    EXPECT_EQ(err.str().rfind("\rrouting: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(" parts"), std::string::npos) << err.str();
    EXPECT_TRUE(err.str().ends_with("\r\033[K")) << err.str();
    EXPECT_EQ(out.str().rfind("Mage: the route from level 1 to level ", 0), 0u);
}

// The progress line's control sequences go only to a terminal that takes
// them: standard error a terminal, and TERM naming one that is not dumb.
TEST(RouteCommand, TheProgressLineIsOnlyForATerminalThatTakesIt) {
    const test::TempFolder folder;
    save_most_mage("most.txt");
    int terminal = -1;
    int side = -1;
    ASSERT_EQ(openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    const int kept_stderr = dup(STDERR_FILENO);
    const char* term = std::getenv("TERM");
    const std::optional<std::string> kept_term = term ? std::optional<std::string>(term) : std::nullopt;
    struct Row {
        const char* term;  // nullptr: not set
        bool terminal;     // standard error is a terminal, else a pipe
        bool shown;
    };
    const Row rows[] = {
        {"xterm-256color", true, true},
        {"dumb", true, false},
        {nullptr, true, false},
        {"xterm-256color", false, false},
    };
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.term ? row.term : "TERM unset") + (row.terminal ? ", a terminal" : ", a pipe"));
        if (row.term)
            setenv("TERM", row.term, 1);
        else
            unsetenv("TERM");
        dup2(row.terminal ? side : pipe_ends[1], STDERR_FILENO);
        const Ran r = run({"mage", "--to", "most.txt", "--keep", "armor", "--keep", "speed", "--time-limit", "1"});
        dup2(kept_stderr, STDERR_FILENO);
        EXPECT_EQ(r.status, 0);
        if (row.shown) {
            EXPECT_EQ(r.err.rfind("\rrouting: ", 0), 0u) << r.err;
            EXPECT_TRUE(r.err.ends_with("\r\033[K")) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
    if (kept_term)
        setenv("TERM", kept_term->c_str(), 1);
    else
        unsetenv("TERM");
    for (const int fd : {kept_stderr, terminal, side, pipe_ends[0], pipe_ends[1]}) close(fd);
}

// Where the planner had no time, the summary claims no milestone at the
// envelope: it says which are not proven, and the text and the JSON that the
// limit cut the route.
TEST(RouteCommand, AnEnvelopeNotProvenIsNotClaimed) {
    const Sheet from = warrior();
    plan::Bases b = route::bases_of(from);
    b[static_cast<std::size_t>(plan::goal_from_name("Sword")->row)] += 12;
    b[static_cast<std::size_t>(plan::goal_from_name("Agility")->row)] += 6;
    const Sheet goal = plan::typed_build(from, b);
    route::Options hurried;
    hurried.time_limit = 0;
    const route::Route r = route::route(from, goal, hurried);
    ASSERT_FALSE(r.milestones.empty());
    cli::RouteOptions o;
    o.from = "from.txt";
    o.to = "goal.txt";
    std::ostringstream out, json;
    cli::print_route(o, from, r, out);
    o.json = true;
    cli::print_route(o, from, r, json);
    const Json j = Json::parse(json.str());
    EXPECT_EQ(j["cut"], true);
    EXPECT_EQ(j["chained"], 0);
    std::istringstream lines(out.str());
    std::string line;
    for (int k = 0; k < 4; ++k) std::getline(lines, line);
    EXPECT_EQ(line, "At the envelope at 0 of " + std::to_string(r.milestones.size()) + " milestones; not proven at " +
                        std::to_string(r.milestones.size()) +
                        " (the time limit ran out). The time limit cut the route after 0 of " +
                        std::to_string(r.milestones.size()) +
                        " milestones chained; the raises after them go greedily until the time ran out, then row by "
                        "row, unweighed.");
}

// A route to a plan the time limit left unproven says so: GOAL is only the
// best build found.
TEST(RouteCommand, APlanNotProvenIsSaidToBe) {
    const Ran r = run({"seyan", "--to-plan", "--reach", "weapon=250", "--reach", "armor=280", "--reach", "speed=550",
                       "--reach", "Meditate=555", "--reach", "Perception=600", "--time-limit", "0.2", "--every", "50"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "quorvel-cli: the plan is NOT proven optimal (the time limit ran out): GOAL is the best build found\n");
    EXPECT_EQ(r.out.rfind("Seyan'Du: the route from level 1 to level ", 0), 0u) << r.out;
}

// The text and the JSON show the library's route, step by step, and a route
// to a plan ends at the plan's answer.
TEST(RouteCommand, TextAndJsonShowTheRoute) {
    const Sheet fresh = new_sheet(ClassId::warr);
    plan::Question q;
    q.reach = {*plan::parse_target("Sword=30").target, *plan::parse_target("armor=10").target};
    const plan::Answer a = plan::solve(fresh, plan::free_bounds(fresh, false), q);
    ASSERT_EQ(a.outcome, plan::Outcome::optimal);
    route::Options o;
    // The order matters: `kept` in each step follows it, so index 0 is weapon and index 1 is armor
    // in the checks below.
    o.keep = {*plan::goal_from_name("weapon"), *plan::goal_from_name("armor")};
    o.every = 2;
    const route::Route expected = route::route(fresh, plan::typed_build(fresh, a.bases), o);
    ASSERT_FALSE(expected.steps.empty());

    // These arguments repeat the targets, kept names and spacing given to the library above. The
    // two have to be changed together, or the routes being compared are no longer the same.
    const std::vector<std::string> args = {"warr",   "--to-plan", "--reach", "Sword=30", "--reach", "armor=10",
                                           "--keep", "weapon",    "--keep",  "armor",    "--every", "2"};
    std::vector<std::string> with_json = args;
    with_json.insert(with_json.end(), {"--format", "json"});
    const Ran json = run(with_json);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json j = Json::parse(json.out);
    EXPECT_EQ(j["keep"], Json::array({"weapon", "armor"}));
    ASSERT_EQ(j["steps"].size(), expected.steps.size());
    for (std::size_t k = 0; k < expected.steps.size(); ++k) {
        const route::Step& s = expected.steps[k];
        const Json& js = j["steps"][k];
        SCOPED_TRACE("step " + std::to_string(k + 1));
        EXPECT_EQ(js["name"], std::string(row_caption(s.row)));
        EXPECT_EQ(js["from"], s.from);
        EXPECT_EQ(js["to"], s.to);
        // The figures are compared for equality, not within a tolerance, so the JSON has to carry
        // each double with enough digits to read back unchanged.
        EXPECT_EQ(js["xp"].get<double>(), s.xp);
        EXPECT_EQ(js["xp_after"].get<double>(), s.xp_after);
        EXPECT_EQ(js["kept"]["weapon"].get<double>(), s.kept[0]);
        EXPECT_EQ(js["kept"]["armor"].get<double>(), s.kept[1]);
    }
    // Ties the two libraries together: the experience after the last step has to be the total that
    // the plan gave for its answer.
    EXPECT_EQ(j["steps"].back()["xp_after"].get<double>(), a.xp);
    ASSERT_EQ(j["milestones"].size(), expected.milestones.size());
    for (std::size_t k = 0; k < expected.milestones.size(); ++k) {
        EXPECT_EQ(j["milestones"][k]["level"].get<double>(), expected.milestones[k].level);
        EXPECT_EQ(j["milestones"][k]["envelope"].get<double>(), expected.milestones[k].envelope);
        EXPECT_EQ(j["milestones"][k]["gap"].get<double>(), expected.milestones[k].gap);
    }

    const Ran text = run(args);
    ASSERT_EQ(text.status, 0) << text.err;
    std::istringstream lines(text.out);
    std::string line;
    // Skips the summary and consumes the table's heading too, so the next line read is step 1.
    // Without a heading the stream runs out and the first assertion in the loop fails.
    while (std::getline(lines, line) && line.rfind("Step ", 0) != 0) {
    }
    for (std::size_t k = 0; k < expected.steps.size(); ++k) {
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream cells(line);
        std::string number, rest;
        cells >> number;
        EXPECT_EQ(number, std::to_string(k + 1));
        EXPECT_NE(line.find(std::string(row_caption(expected.steps[k].row))), std::string::npos) << line;
        // The spaces on both sides make it match a whole cell: " 1,234 " is not found inside
        // "11,234".
        EXPECT_NE(line.find(" " + group_thousands(expected.steps[k].xp_after) + " "), std::string::npos) << line;
    }
    // A blank line must follow the last expected step, so a table with an extra row fails here.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "");  // the step table ends there
}

}  // namespace
}  // namespace quorvel
