/*
 * Turns the plan window's boxes into a question for the planner, or into one message about the
 * first box that cannot be read. The helpers throw a Fault at that box, and read_plan_form catches
 * it, so callers see no exception of this kind and get either a question or a problem.
 */
#include "ui/planner/plan_form.h"

#include <cmath>

#include "answers/text.h"
#include "plan/plan.h"
#include "sheet/convert.h"

namespace quorvel::ui {
namespace {

// A box's reading, or its message. Messages name each box by the words the
// window shows beside it, and say what the box wants.
struct Fault {
    std::string message;
};

std::string quoted(const QString& text) { return answers::quoted_start(text.trimmed().toStdString()); }

double number(const QString& text, const std::string& box, const char* wanted, double least) {
    const answers::ReadNumber n = answers::read_number(text.toStdString(), least);
    if (!n.value) throw Fault{box + ": " + quoted(text) + " is not " + wanted + "."};
    return *n.value;
}

std::string not_a_name(const QString& name) {
    return quoted(name) + " is not a row with a final value, nor Weapon, Armor or Speed.";
}

answers::PlanAsk read(const PlanForm& f) {
    answers::PlanAsk q;
    for (const auto& [name, least] : f.targets) {
        // The name is checked first, so that a failure of read_target below can be put down to the
        // value.
        if (!plan::goal_from_name(name.trimmed().toStdString())) throw Fault{not_a_name(name)};
        const plan::ParsedTarget p = plan::read_target(name.toStdString(), least.toStdString(), answers::quoted_start);
        if (!p.target) {
            // Read a second time only to choose the message: a finite number that was still
            // refused is too large, anything else is not a number.
            const auto v = to_number(least.trimmed().toStdString());
            throw Fault{name.trimmed().toStdString() + ": " + quoted(least) +
                        (v && std::isfinite(*v) ? " is too large a value." : " is not a number.")};
        }
        q.reach.push_back(*p.target);
    }
    if (f.maximize) {
        q.maximize = plan::goal_from_name(f.maximize_name.toStdString());
        if (!q.maximize) throw Fault{not_a_name(f.maximize_name)};
    }
    // A budget left in its box does not count while the maximize form is off. Targets do count in
    // both forms.
    const bool budget_given = f.maximize && !f.budget.isEmpty();
    if (!q.maximize && q.reach.empty()) throw Fault{"Add a target, or choose the most of one name."};
    if (q.maximize && !budget_given)
        throw Fault{"Type a budget after within: the experience or the level to plan the most " +
                    f.maximize_name.toStdString() + " in."};
    q.from_start = f.from_start;
    q.time_limit = number(f.time_limit, "Time limit", "a number of seconds above 0", 1e-9);
    // Rounded down so that the plan never takes more than was typed: 1500.7 becomes 1500.
    if (budget_given && !f.budget_is_level)
        q.budget = std::floor(number(f.budget, "Budget", "a number of 0 or more", 0));
    if (budget_given && f.budget_is_level) {
        q.level = number(f.budget, "Budget", "a level of 0 or more", 0);
        // A level is turned into the experience budget, and the level itself stays in the question
        // beside it.
        const answers::LevelBudget b = answers::level_budget(*q.level);
        if (!b.problem.empty())
            throw Fault{"Budget: no build has a level of at most " + to_text(*q.level) + "; the least is level 1."};
        q.budget = b.budget;
    }
    return q;
}

}  // namespace

FormQuestion read_plan_form(const PlanForm& form) {
    try {
        // Just one of the two fields is filled: here the problem is empty, and in the catch below
        // there is no question.
        return {read(form), {}};
    } catch (const Fault& f) {
        return {std::nullopt, f.message};
    }
}

}  // namespace quorvel::ui
