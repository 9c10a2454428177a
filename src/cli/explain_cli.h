#pragma once
// quorvel-cli explain FILE [ROW...]: how each final value of a saved build comes
// about, in the engine's own terms, and where points or gear are wasted.

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/driver.h"

namespace quorvel::cli {

// ROWs are row captions (any case), indices 0..35, or weapon, armor, speed,
// athlete; none means everything. Status 2 for a ROW that names nothing (before
// the file is read), 1 when the file does not load or the terms do not add up
// to the engine's figures (then said so, never explained wrongly), else 0.
int run_explain(const std::string& file, const std::vector<std::string>& rows, Format format, std::ostream& out,
                std::ostream& err);

// The same for a sheet already loaded from `file`.
int explain_sheet(const std::string& file, const Sheet& sheet, const std::vector<std::string>& rows, Format format,
                  std::ostream& out, std::ostream& err);

}  // namespace quorvel::cli
