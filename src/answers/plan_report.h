#pragma once
// A plan's answer as it is shown: its figures in sentences and tables (which
// the plan window shows as they are), the text a player reads (and copies from
// the plan window), and the one line of JSON a script reads.

#include <iosfwd>
#include <string>
#include <vector>

#include "answers/plan_answers.h"
#include "plan/plan.h"
#include "sheet/sheet.h"

namespace quorvel::answers {

// A table of the answer as the text prints it: its heading, then its rows.
struct ReportTable {
    std::vector<std::string> heading;
    std::vector<std::vector<std::string>> rows;
};

// The answer to `ask` of the build `before`, line by line and cell by cell:
// what was asked, whether it is proven (or, `cancelled`, that it was stopped
// before it was), experience and level before and after, the rows that change
// with the experience each costs, the values before and after, and each
// target's own cost when `costs` has one a target (else `own` has no rows).
// Only the plan window cancels; the command line's words are those of an
// answer not cancelled. The answer holds a build.
struct PlanReport {
    std::string question;
    std::string verdict;
    std::string experience;
    ReportTable changes;
    ReportTable values;
    ReportTable own;
};
PlanReport plan_report(const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                       const std::vector<TargetCost>& costs, bool cancelled = false);

// The report as text, with "Saved to FILE" when `saved` names the file the
// build went to.
void write_plan_text(const PlanReport& report, const std::string& saved, std::ostream& out);

// plan_report's text of an answer not cancelled.
void write_plan_text(const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                     const std::vector<TargetCost>& costs, const std::string& saved, std::ostream& out);

// The same figures as JSON, `source` being the name the build was read from.
void write_plan_json(const std::string& source, const PlanAsk& ask, const Sheet& before, const plan::Answer& answer,
                     const std::vector<TargetCost>& costs, const std::string& saved, std::ostream& out);

}  // namespace quorvel::answers
