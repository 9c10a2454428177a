#pragma once
// A plan's answer as it is shown: the text a player reads (and copies from
// the plan window), and the one line of JSON a script reads.

#include <iosfwd>
#include <string>
#include <vector>

#include "answers/plan_answers.h"
#include "plan/plan.h"
#include "sheet/sheet.h"

namespace quorvel::answers {

// The answer to `ask` of the build `before`: whether it is proven, the rows
// that change with the experience each costs, the values before and after,
// each target's own cost when `costs` has one a target, and "Saved to FILE"
// when `saved` names the file the build went to. The answer holds a build.
void write_plan_text(const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                     const std::vector<TargetCost>& costs, const std::string& saved, std::ostream& out);

// The same figures as JSON, `source` being the name the build was read from.
void write_plan_json(const std::string& source, const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                     const std::vector<TargetCost>& costs, const std::string& saved, std::ostream& out);

}  // namespace quorvel::answers
