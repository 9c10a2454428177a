// quorvel-cli's argument handling: the options of every subcommand, the usage
// errors, and the call of the subcommand's run_NAME().

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "cli/app.h"
#include "cli/cli_support.h"
#include "cli/driver.h"
#include "cli/explain_cli.h"
#include "cli/plan_cli.h"
#include "cli/route_cli.h"
#include "sheet/rules.h"

#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION comes from the project's version in CMake"
#endif
namespace quorvel::cli {

namespace {

// The sizes are compared first because this form of std::equal takes no end for `b` and would read
// past a shorter one. The lambda takes unsigned char since std::tolower is undefined for most
// negative values, which a UTF-8 byte in a plain char can be.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// An option whose value is one of a few names, shown and accepted by name only.
template <class T>
CLI::Option* add_choice(CLI::App* command, const std::string& option, T& value,
                        std::vector<std::pair<std::string, T>> choices, const std::string& help) {
    // Builds "text|json|csv" from the choices, both for the type shown in the help and for the
    // list in the refusal below.
    std::string names;
    for (const auto& choice : choices) names += (names.empty() ? "" : "|") + choice.first;
    // Both lambdas hold their own copy of `choices` because they run during parsing, after this
    // function has returned. `value` is held by reference, so the caller's variable must outlive
    // the parse; it keeps its initial value when the option is not given.
    auto* opt = command->add_option_function<std::string>(
        option,
        [&value, choices](const std::string& given) {
            // Case is ignored, so JSON selects json. A word that matches nothing would leave the
            // value alone, but the check below has refused it by then: CLI11 runs an option's
            // checks before its function.
            for (const auto& [name, v] : choices)
                if (same_name(name, given)) value = v;
        },
        help);
    opt->type_name(names);
    // An empty result accepts the word. A refusal leaves here with the user's text already escaped
    // by quoted_start(), and run_cli() relies on that when it prints a ValidationError.
    opt->check(CLI::Validator(
        [choices, names](std::string& given) {
            for (const auto& choice : choices)
                if (same_name(choice.first, given)) return std::string();
            return quoted_start(given) + " is not one of " + names;
        },
        "", ""));
    return opt;
}

const std::vector<std::pair<std::string, Format>> kTextOrJson{{"text", Format::text}, {"json", Format::json}};
// Where the output is a table.
const std::vector<std::pair<std::string, Format>> kTables{
    {"text", Format::text}, {"json", Format::json}, {"csv", Format::csv}};

// CLI11 explains an error over several lines; one line suits a script's log.
std::string one_line(std::string text) {
    // A line feed at the end turns into a blank, so the trim has to come after the replacement.
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The names a NAME or ROW may be, for the help (and so for the completion,
// which reads them there), wrapped as CLI11 wraps its own text.
std::string names_footer(const std::string& lead, const std::vector<std::string>& names) {
    std::string text = lead + " one of these, in any case:\n ";
    // Counts the blank that starts each line. A name is measured with its leading blank and its
    // comma, so lines of several names end by column 78: at width 70 an item of 9 would make 79,
    // so it opens a new line and leaves width 10.
    std::size_t width = 1;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string item = " " + names[k] + (k + 1 < names.size() ? "," : "");
        if (width + item.size() > 78) {
            text += "\n ";
            width = 1;
        }
        text += item;
        width += item.size();
    }
    return text + "\n";
}

// Messages start in lower case, as coreutils' do; CLI11 starts some sentences
// with a capital ("A subcommand is required"). A placeholder (FILE) stays.
std::string lower_start(std::string text) {
    // The bounds test lets the condition below ask about characters that a short or empty text
    // does not have; the cast keeps bytes above 0x7F within what std::isupper accepts.
    const auto upper = [&text](std::size_t i) {
        return i < text.size() && std::isupper(static_cast<unsigned char>(text[i])) != 0;
    };
    const auto lower = [&text](std::size_t i) {
        return i < text.size() && std::islower(static_cast<unsigned char>(text[i])) != 0;
    };
    // "A subcommand" has a blank after its capital and becomes "a subcommand", "File" becomes
    // "file", while "FILE" has a second capital and stays. A text of one letter stays too.
    if (upper(0) && (lower(1) || (text.size() > 1 && text[1] == ' ')))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// `names` comes by value and is extended in place, so the caller's own names lead and the captions
// of rows 0 to rows - 1 follow in index order.
std::vector<std::string> captions(std::vector<std::string> names, int rows) {
    for (int i = 0; i < rows; ++i) names.emplace_back(row_caption(i));
    return names;
}

// The subcommand the arguments name: the first word that is not an option.
std::string subcommand_of(int argc, char** argv) {
    // Looks at the raw words, before CLI11 has parsed anything. The first word without a dash can
    // stand for the subcommand because the options run_cli() gives the app itself, help and
    // version, take no value that could be mistaken for it. A lone - begins with a dash and is
    // passed over.
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        if (word == "--") break;
        if (word.empty() || word[0] != '-') return word;
    }
    return {};
}

// CLI11 takes "--strict=yes" as a value for the flag; a flag takes none.
std::optional<std::string> flag_given_a_value(const CLI::App& app, int argc, char** argv) {
    // A filter that accepts everything yields each registered subcommand; without one, CLI11
    // returns those already parsed, and at this point there are none.
    std::vector<const CLI::App*> commands = app.get_subcommands([](const CLI::App*) { return true; });
    commands.push_back(&app);
    // The flags of all commands share one list, whichever command was given. A long name must
    // therefore be a flag in every command that has it: were --save a flag in one, plan's
    // --save=FILE would be refused.
    std::vector<std::string> flags;
    for (const CLI::App* command : commands)
        for (const CLI::Option* opt : command->get_options())
            if (opt->get_expected_max() == 0)
                for (const std::string& name : opt->get_lnames()) flags.push_back("--" + name);
    for (int k = 1; k < argc; ++k) {
        const std::string word = argv[k];
        if (word == "--") break;
        // The first equals sign ends the name: --strict=yes gives --strict, which is in the list
        // and is returned, while --reach=NAME=5 gives --reach, which takes a value and passes.
        const auto equals = word.find('=');
        if (word.rfind("--", 0) != 0 || equals == std::string::npos) continue;
        const std::string name = word.substr(0, equals);
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) return name;
    }
    return std::nullopt;
}

// What CLI11 left over: an unknown option, or a word no positional takes.
// After "--" every word is an argument (as coreutils read it), an option's
// name too.
std::optional<std::string> unexpected_word(const CLI::App& app) {
    // The argument true gathers the leftovers of the subcommands too, not just those of the app.
    // With none left, the caller falls back on CLI11's own message.
    const std::vector<std::string> left = app.remaining(true);
    if (left.empty()) return std::nullopt;
    if (left.front() == "--" && left.size() > 1) return "unexpected argument " + quoted_start(left[1]) + " after '--'";
    const std::string& word = left.front();
    // A lone - stands for standard input, so it is reported as an argument and not as an option.
    if (word.size() > 1 && word[0] == '-') return "unknown option " + quoted_start(word);
    return "unexpected argument " + quoted_start(word);
}

}  // namespace

// Registers the subcommands, refuses an unknown subcommand or a flag with a value, parses, and
// then calls the run_ function of the subcommand that was given. A bad command line returns
// kUsageError before any run_ function is called.
int run_cli(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"quorvel-cli: the Quorvel character planner without windows", "quorvel-cli"};
    // Exactly one subcommand, which the dispatch at the end counts on.
    app.require_subcommand(1);
    // As coreutils: of an option given twice the last counts.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Must come before the first add_subcommand(), as must the option defaults above: CLI11 copies
    // both into a subcommand when it is created. The version flag is not copied and works on the
    // app alone.
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", "quorvel-cli " QUORVEL_VERSION, "print the version and exit");
    // A positional shows its name alone, not "FILE TEXT".
    const auto positional = [](CLI::App* command, const std::string& name, auto& value, const std::string& help) {
        return command->add_option(name, value, help)->type_name("");
    };

    // CLI11 keeps references to the option variables declared from here on and fills them in
    // parse(), so they must live until the run_ calls. Their initial values are what an option
    // that is not given leaves in place.
    std::string script_file;
    auto* script = app.add_subcommand("script", "runs a driver script, from stdin when FILE is absent or -");
    positional(script, "FILE", script_file, "the script to run");

    std::string report_file;
    Format report_format = Format::text;
    auto* report = app.add_subcommand("report", "loads a character file and prints the build");
    positional(report, "FILE", report_file, "the character file (- for stdin), or a build code or link")->required();
    add_choice(report, "--format", report_format, kTables, "text (the default), json or csv");

    std::string a_file;
    std::string b_file;
    bool changed_only = false;
    Format compare_format = Format::text;
    auto* compare = app.add_subcommand("compare", "two builds side by side, with the differences (B - A)");
    positional(compare, "A", a_file, "the first character file (- for stdin), or a build code or link")->required();
    positional(compare, "B", b_file, "the second character file (- for stdin), or a build code or link")->required();
    compare->add_flag("--changed", changed_only, "leave out the rows equal in both");
    add_choice(compare, "--format", compare_format, kTables, "text (the default), json or csv");

    std::string next_file;
    NextOrder next_order = NextOrder::row;
    Format next_format = Format::text;
    auto* next = app.add_subcommand("next", "what one more point in each row costs and changes");
    positional(next, "FILE", next_file, "the character file (- for stdin), or a build code or link")->required();
    add_choice(next, "--sort", next_order, {{"row", NextOrder::row}, {"cost", NextOrder::cost}},
               "row (the default) or cost");
    add_choice(next, "--format", next_format, kTables, "text (the default), json or csv");

    std::vector<std::string> check_files;
    CheckOptions check_options;
    auto* check = app.add_subcommand("check", "whether each character file loads, and if not why");
    // The vector lets this positional take several words, and required() asks for at least one.
    positional(check, "FILE", check_files, "the character files, - for stdin")->required();
    check->add_flag("--strict", check_options.strict, "count a file that loads but is not as Save writes it as failed");
    add_choice(check, "--format", check_options.format, kTextOrJson, "text (the default) or json");

    std::string explain_file;
    std::vector<std::string> explain_rows;
    Format explain_format = Format::text;
    auto* explain = app.add_subcommand("explain", "how each final value of a build comes about, and what is wasted");
    positional(explain, "FILE", explain_file, "the character file (- for stdin), or a build code or link")->required();
    // FILE was added first and takes one word, so the words after it land here; with none the
    // vector stays empty.
    positional(explain, "ROW", explain_rows, "a row by name or index 0..35 (all of them when none is given)");
    add_choice(explain, "--format", explain_format, kTextOrJson, "text (the default) or json");
    // The footer lists the four extra names first and then all kRows captions; plan and route list
    // three extra names and the first kBonusRows rows.
    explain->footer(names_footer("ROW is an index 0..35 or", captions({"weapon", "armor", "speed", "athlete"}, kRows)));

    std::string code_source;
    auto* code =
        app.add_subcommand("code", "prints the build code of a build, one line to paste where players read it");
    positional(code, "SOURCE", code_source,
               "a character file (- for stdin), a build code or link, or warr, mage or seyan for a fresh sheet")
        ->required();

    std::string save_source;
    std::string save_name;
    bool save_force = false;
    auto* save_command =
        app.add_subcommand("save", "writes a build to a character file, as the sheet's Save writes it");
    positional(save_command, "SOURCE", save_source,
               "a character file (- for stdin), a build code or link, or warr, mage or seyan for a fresh sheet")
        ->required();
    positional(save_command, "NAME", save_name, "the character file to write (- for stdout)")->required();
    save_command->add_flag("--force", save_force, "replace an existing NAME");

    PlanOptions plan_options;
    auto* plan = app.add_subcommand("plan", "the cheapest build that reaches given values, or the best for a budget");
    positional(plan, "SOURCE", plan_options.source,
               "a character file (- for stdin), a build code or link, or warr, mage or seyan for a fresh sheet")
        ->required();
    plan->add_option("--reach", plan_options.reach, "a value to reach: NAME shows at least VALUE")
        ->type_name("NAME=VALUE");
    plan->add_option("--maximize", plan_options.maximize, "the NAME to make as large as the budget allows")
        ->type_name("NAME");
    plan->add_option("--budget", plan_options.budget, "the most experience the build may cost")->type_name("XP");
    plan->add_option("--level", plan_options.level, "the highest level caption the build may show")->type_name("L");
    plan->add_flag("--from-start", plan_options.from_start, "bases may also go down, to the row's start");
    plan->add_option("--time-limit", plan_options.time_limit,
                     "how long to search before the best build found is given (30)")
        ->type_name("SECONDS");
    // The pointer is kept because its count tells, after parsing, whether --save was given.
    auto* save = plan->add_option("--save", plan_options.save, "where to save the planned build")->type_name("FILE");
    plan->add_flag("--force", plan_options.force, "replace an existing --save FILE");
    // The choices map to a bool here: json sets it to true and text back to false, so --format
    // json --format text ends as text.
    add_choice(plan, "--format", plan_options.json, {{"text", false}, {"json", true}}, "text (the default) or json");
    plan->footer(names_footer("NAME is", captions({"weapon", "armor", "speed"}, kBonusRows)));

    RouteOptions route_options;
    auto* route = app.add_subcommand("route", "the order of raises from one build to another that keeps values high");
    positional(route, "FROM", route_options.from,
               "the character file to start from (- for stdin), a build code or link, or warr, mage or seyan")
        ->required();
    route->add_option("--to", route_options.to, "the character file to end at (- for stdin), or a build code or link")
        ->type_name("FILE");
    route->add_flag("--to-plan", route_options.to_plan, "end at the plan of --reach or --maximize from FROM");
    route
        ->add_option("--keep", route_options.keep,
                     "what to keep as high as possible on the way, the first first (weapon)")
        ->type_name("NAME");
    route->add_option("--every", route_options.every, "levels between milestones (1)")->type_name("LEVELS");
    route->add_option("--reach", route_options.reach, "with --to-plan: a value to reach, as plan takes it")
        ->type_name("NAME=VALUE");
    route->add_option("--maximize", route_options.maximize, "with --to-plan: the NAME to make as large as it can be")
        ->type_name("NAME");
    route->add_option("--budget", route_options.budget, "with --to-plan and --maximize: the most experience")
        ->type_name("XP");
    route->add_option("--level", route_options.level, "with --to-plan and --maximize: the highest level caption")
        ->type_name("L");
    route->add_option("--time-limit", route_options.time_limit, "how long the plans of the route may search (30)")
        ->type_name("SECONDS");
    add_choice(route, "--format", route_options.json, {{"text", false}, {"json", true}}, "text (the default) or json");
    route->footer(names_footer("NAME is", captions({"weapon", "armor", "speed"}, kBonusRows)));

    // An unknown word in the place of the subcommand is named as such.
    const auto is_subcommand = [&app](const std::string& word) {
        const auto all = app.get_subcommands([](const CLI::App*) { return true; });
        return std::any_of(all.begin(), all.end(), [&word](const CLI::App* c) { return c->get_name() == word; });
    };
    const std::string sub = subcommand_of(argc, argv);
    // An empty `sub`, as with --help alone or no words at all, is left to the parser, which prints
    // the help or reports the missing subcommand.
    if (!sub.empty() && !is_subcommand(sub)) {
        std::string names;
        for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
            names += (names.empty() ? "" : ", ") + c->get_name();
        print_usage_error(err, quoted_start(sub) + " is not a subcommand (" + names + ")", "");
        return kUsageError;
    }
    // Has to come before parse(), which would accept --strict=yes and set the flag without an
    // error.
    if (const auto flag = flag_given_a_value(app, argc, argv)) {
        print_usage_error(err, "option '" + *flag + "' takes no value", sub);
        return kUsageError;
    }
    // Help and version arrive as exceptions derived from ParseError, so their handlers must stand
    // before the general one, or they would be reported as usage errors. For them app.exit()
    // prints to `out` and returns 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        // A word CLI11 did not know is the fault, whatever it stumbled on next.
        // Only the checks of add_choice() quote the user's text themselves.
        const auto word = unexpected_word(app);
        // The text of an add_choice() refusal is already escaped; a second pass would double each
        // backslash in it, showing \x1b as \\x1b.
        const bool own = dynamic_cast<const CLI::ValidationError*>(&e) != nullptr;
        // one_line() runs before escaped(), which would otherwise spell out CLI11's line feeds as
        // \n in the message.
        print_usage_error(err, word ? *word : own ? one_line(e.what()) : lower_start(escaped(one_line(e.what()))), sub);
        return kUsageError;
    }
    const auto stdin_twice = [](const std::vector<std::string>& files) {
        // Standard input is read to its end, so a second - in one command would find nothing left.
        return std::count_if(files.begin(), files.end(), [](const std::string& f) { return is_stdin(f); }) > 1;
    };
    // The variables of a subcommand that was not given are empty and match nothing, so both tests
    // can run whichever subcommand it was.
    if (stdin_twice({a_file, b_file}) || stdin_twice(check_files)) {
        print_usage_error(err, "- (standard input) can be given once", sub);
        return kUsageError;
    }

    // A CLI::App converts to true when it was parsed. As exactly one subcommand is required, one
    // of the blocks below runs and sets the status.
    int status = kSuccess;
    if (*report) status = run_report(report_file, report_format, out, err);
    if (*compare) status = run_compare(a_file, b_file, changed_only, compare_format, out, err);
    if (*next) status = run_next(next_file, next_order, next_format, out, err);
    if (*check) status = run_check(check_files, check_options, out, err);
    if (*code) status = run_code(code_source, out, err);
    if (*save_command) status = run_save(save_source, save_name, save_force, out, err);
    if (*explain) status = run_explain(explain_file, explain_rows, explain_format, out, err);
    if (*plan) {
        // Taken from the option's count and not from its value, so an empty FILE still counts as
        // given.
        plan_options.save_given = save->count() > 0;
        plan_options.progress = takes_progress_line();
        status = run_plan(plan_options, out, err);
    }
    if (*route) {
        route_options.progress = takes_progress_line();
        status = run_route(route_options, out, err);
    }
    if (*script) {
        // Read as every FILE is, so a folder, a device without end or a script
        // past the limit is refused before any line runs.
        const std::string name = script_file.empty() ? "-" : script_file;
        // An absent FILE has become - by now, so read_input() takes standard input. The kind goes
        // into the size message: "larger than 16 MiB: not a script".
        const Input input = read_input(name, "a script");
        if (!input.bytes) {
            // The name holds whatever bytes the user gave, so it is escaped before it goes into
            // the message.
            print_error(err, escaped(name) + ": " + input.problem);
            return kFailure;
        }
        // The driver's own messages name the script line; the program's prefix
        // goes in front of each here, so the driver's stream stays as it was.
        std::ostringstream complaints;
        // `out` is handed through while the complaints are collected, so they reach `err` after
        // the whole script has run, not between its output.
        status = run_script(*input.bytes, out, complaints);
        std::istringstream lines(complaints.str());
        // std::getline also yields a last line that lacks a line feed, and no line when nothing
        // was written, so a script without complaints prints no error.
        for (std::string line; std::getline(lines, line);) print_error(err, line);
    }
    return status;
}

}  // namespace quorvel::cli
