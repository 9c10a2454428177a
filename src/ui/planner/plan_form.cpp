#include "ui/planner/plan_form.h"

#include <cmath>

#include "answers/text.h"
#include "plan/plan.h"

namespace quorvel::ui {
namespace {

// A box's reading, or its message. Messages name each box by the option of
// quorvel-cli plan that asks the same, the words the manual uses for both.
struct Fault {
    std::string message;
};

double number(const QString& text, const char* option, double least) {
    const answers::ReadNumber n = answers::read_number(text.toStdString(), least);
    if (!n.value) throw Fault{std::string(option) + ": " + n.problem};
    return *n.value;
}

answers::PlanAsk read(const PlanForm& f) {
    answers::PlanAsk q;
    for (const auto& [name, least] : f.targets) {
        const plan::ParsedTarget p = plan::read_target(name.toStdString(), least.toStdString(), answers::quoted_start);
        if (!p.target) throw Fault{"--reach: " + p.error};
        q.reach.push_back(*p.target);
    }
    if (f.maximize) {
        const std::string name = f.maximize_name.toStdString();
        q.maximize = plan::goal_from_name(name);
        if (!q.maximize)
            throw Fault{"--maximize: " + answers::quoted_start(name) +
                        " is not a row with a final value, nor weapon, armor or speed"};
    }
    const bool budget_given = f.maximize && !f.budget.isEmpty();
    if (!q.maximize && q.reach.empty()) throw Fault{"plan needs --reach NAME=VALUE or --maximize NAME"};
    if (q.maximize && !budget_given) throw Fault{"--maximize needs one of --budget XP and --level L"};
    q.from_start = f.from_start;
    q.time_limit = number(f.time_limit, "--time-limit", 1e-9);
    if (budget_given && !f.budget_is_level) q.budget = std::floor(number(f.budget, "--budget", 0));
    if (budget_given && f.budget_is_level) {
        q.level = number(f.budget, "--level", 0);
        const answers::LevelBudget b = answers::level_budget(*q.level);
        if (!b.problem.empty()) throw Fault{b.problem};
        q.budget = b.budget;
    }
    return q;
}

}  // namespace

FormQuestion read_plan_form(const PlanForm& form) {
    try {
        return {read(form), {}};
    } catch (const Fault& f) {
        return {std::nullopt, f.message};
    }
}

}  // namespace quorvel::ui
