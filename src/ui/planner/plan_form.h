#pragma once
// What the plan window's boxes ask, read into a plan question: the targets
// listed, the maximize form, the time limit, From the start.

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answers/plan_answers.h"

namespace quorvel::ui {

// The boxes as typed.
struct PlanForm {
    std::vector<std::pair<QString, QString>> targets;  // a name and its least value
    bool maximize = false;
    QString maximize_name;
    QString budget;  // experience, or a level with budget_is_level
    bool budget_is_level = false;
    bool from_start = false;
    QString time_limit;
};

// The question the boxes ask, or why they ask none.
struct FormQuestion {
    std::optional<answers::PlanAsk> ask;
    std::string problem;
};
FormQuestion read_plan_form(const PlanForm& form);

}  // namespace quorvel::ui
