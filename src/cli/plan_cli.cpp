#include "cli/plan_cli.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <optional>
#include <ostream>

#include "answers/plan_report.h"
#include "answers/source.h"
#include "cli/cli_support.h"
#include "files/save_load.h"
#include "plan/plan.h"
#include "sheet/convert.h"

namespace quorvel::cli {
namespace {

using plan::Target;

// A class tag gives a fresh sheet; anything else is a file (or - for stdin),
// loaded as Load does.
Sheet load_source(const std::string& source) {
    Build build = answers::build_from(source);
    if (!build.sheet) throw Failure{escaped(source) + ": " + build.problem};
    return std::move(*build.sheet);
}

double number_option(const std::string& text, const char* option, double least) {
    const answers::ReadNumber n = answers::read_number(text, least);
    if (!n.value) throw Usage{std::string(option) + ": " + n.problem};
    return *n.value;
}

// The question the options ask, read and checked before any file is.
answers::PlanAsk read_question(const PlanOptions& o) {
    answers::PlanAsk q;
    for (const std::string& r : o.reach) {
        const plan::ParsedTarget p = plan::parse_target(r, quoted_start);
        if (!p.target) throw Usage{"--reach: " + p.error};
        q.reach.push_back(*p.target);
    }
    if (!o.maximize.empty()) {
        q.maximize = plan::goal_from_name(o.maximize);
        if (!q.maximize)
            throw Usage{"--maximize: " + quoted_start(o.maximize) +
                        " is not a row with a final value, nor weapon, armor or speed"};
    }
    if (!q.maximize && q.reach.empty()) throw Usage{"plan needs --reach NAME=VALUE or --maximize NAME"};
    if (!o.budget.empty() && !o.level.empty()) throw Usage{"--budget and --level cannot both be given"};
    if (q.maximize && o.budget.empty() && o.level.empty())
        throw Usage{"--maximize needs one of --budget XP and --level L"};
    if (!q.maximize && !(o.budget.empty() && o.level.empty())) throw Usage{"--budget and --level go with --maximize"};
    if (o.force && !o.save_given && o.save.empty()) throw Usage{"--force goes with --save FILE"};
    q.from_start = o.from_start;
    q.time_limit = number_option(o.time_limit, "--time-limit", answers::kLeastTimeLimit);
    if (!o.budget.empty()) q.budget = std::floor(number_option(o.budget, "--budget", 0));
    if (!o.level.empty()) {
        q.level = number_option(o.level, "--level", 0);
        const answers::LevelBudget b = answers::level_budget(*q.level);
        if (!b.problem.empty()) throw Failure{b.problem};
        q.budget = b.budget;
    }
    // As the sheet's Save says of a box left empty.
    if (o.save_given && o.save.empty()) throw Failure{"--save: " + std::string(kSaveFailedText)};
    // Standard output carries the answer; the build and the answer in one
    // stream would make neither readable.
    if (o.save_given && is_stdin(o.save))
        throw Usage{"--save: - would be standard output, which carries the answer; a file named - is ./-"};
    return q;
}

// The question and its bounds, checked against the source build.
PlanQuestion question_of(const PlanOptions& o, const Sheet& source) {
    PlanQuestion p = answers::plan_question(read_question(o), source);
    if (!p.problem.empty()) throw Usage{p.problem};
    return p;
}

int plan_or_throw(const PlanOptions& o, std::ostream& out, std::ostream& err) {
    const answers::PlanAsk ask = read_question(o);  // a usage fault is told before any file is read
    const Sheet source = load_source(o.source);
    PlanQuestion asked = question_of(o, source);
    if (!o.save.empty())
        if (const auto why = refuse_to_replace(o.save, o.force)) throw Failure{*why};

    plan::Question& q = asked.question;
    bool shown = false;
    if (o.progress) {
        q.progress = [&err, &shown](const plan::Progress& p) {
            if (p.seconds < 1) return;
            shown = true;
            err << "\rplanning: " << std::fixed << std::setprecision(1) << p.seconds << std::defaultfloat << " s, best "
                << (p.best < 0 ? std::string("none yet") : group_thousands(p.best)) << ", bound "
                << group_thousands(p.bound) << "   " << std::flush;
        };
    }
    const answers::Planned planned = answers::plan_with_costs(source, asked);
    const plan::Answer& a = planned.answer;
    if (shown) err << "\r\033[K" << std::flush;

    const std::vector<std::string> failed = answers::outcome_messages(ask, a);
    if (!failed.empty()) {
        std::string m;
        for (const std::string& line : failed) m += (m.empty() ? "" : "\nquorvel-cli: ") + line;
        throw Failure{m};
    }

    // Save asks first; the command line means yes. The box's one text stands
    // for every cause; here the system's is shown.
    std::string warning;
    if (!o.save.empty())
        if (const auto why = answers::save_build(*a.sheet, o.save, &warning))
            throw Failure{escaped(o.save) + ": cannot save: " + *why};
    print_answer(o, source, a, out, planned.costs);
    // Saved, but perhaps not for good: a failure like any other save's.
    if (!warning.empty()) {
        print_error(err, escaped(o.save) + ": " + warning);
        return kFailure;
    }
    return kSuccess;
}

}  // namespace

answers::PlanAsk plan_ask(const PlanOptions& o) { return read_question(o); }

// The form for callers that want a message instead of an exception: on a fault the question and
// bounds are left empty and the text is in the third field, which has to be looked at first.
PlanQuestion plan_question(const PlanOptions& o, const Sheet& source) {
    try {
        return question_of(o, source);
    } catch (const Usage& u) {
        return {{}, {}, u.message};
    } catch (const Failure& f) {
        return {{}, {}, f.message};
    }
}

void print_answer(const PlanOptions& o, const Sheet& source, const plan::Answer& a, std::ostream& out,
                  const std::vector<answers::TargetCost>& costs) {
    const answers::PlanAsk ask = read_question(o);
    if (o.json)
        answers::write_plan_json(o.source, ask, source, a, costs, o.save, out);
    else
        answers::write_plan_text(ask, source, a, costs, o.save, out);
}

int run_plan(const PlanOptions& o, std::ostream& out, std::ostream& err) {
    return run_reporting("plan", err, [&] { return plan_or_throw(o, out, err); });
}

}  // namespace quorvel::cli
