#pragma once
// An explanation as one line of JSON: every term with its figures, as the
// text of the explanation gives them.

#include <iosfwd>
#include <string>
#include <vector>

#include "explain/explain.h"

namespace quorvel::answers {

// The items asked (every row the class uses and the summary, with the waste,
// when none is) of the explanation of the build read from `file`.
void write_explanation_json(const std::string& file, const explain::Explanation& explanation,
                            const std::vector<explain::Item>& items, std::ostream& out);

}  // namespace quorvel::answers
