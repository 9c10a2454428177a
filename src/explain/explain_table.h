#pragma once
// The terms of a value as the rows of a table, for a window: each term with its
// figure and how it comes about, the figures it is made of beneath it. The
// figures are the explanation's, written as the text writes them.

#include <span>
#include <string>
#include <vector>

#include "explain/explain.h"

namespace quorvel::explain {

struct TermRow {
    std::string term;
    std::string value;
    std::string how;
    std::vector<TermRow> parts;
};

// The bless value the stats draw on, then a row for each item with its terms
// as parts.
std::vector<TermRow> term_table(const Explanation& e, std::span<const Item> items);

}  // namespace quorvel::explain
