// The explain window's table of terms, at the edges of its rules: the figure
// on either side of each edge takes the branch that the rule gives it.

#include "explain/explain_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derived/build.h"

namespace quorvel {
namespace {

using explain::Item;
using explain::Summary;
using explain::TermRow;
using test::Build;

// The part named `term` of a row, found down the path of terms.
const TermRow& part(const TermRow& row, const std::vector<std::string>& path) {
    const TermRow* at = &row;
    for (const std::string& term : path) {
        const TermRow* next = nullptr;
        for (const TermRow& p : at->parts)
            if (p.term == term) next = &p;
        if (!next) throw std::runtime_error("no term " + term + " under " + at->term);
        at = next;
    }
    return *at;
}

// The table's row of the item; the bless value comes first.
TermRow row_of(const Build& b, Item item) {
    const std::vector<Item> items{item};
    const std::vector<TermRow> table = explain::term_table(explain::explain(test::make(b)), items);
    return table.at(1);
}

struct Edge {
    const char* name;
    Build build;
    Item item;
    std::vector<std::string> path;
    std::string value;
    std::string how;
};

void PrintTo(const Edge& c, std::ostream* os) { *os << c.name; }

class Edges : public ::testing::TestWithParam<Edge> {};

TEST_P(Edges, TakeTheirRulesBranch) {
    const Edge& c = GetParam();
    const TermRow row = row_of(c.build, c.item);
    const TermRow& term = part(row, c.path);
    EXPECT_EQ(term.value, c.value);
    EXPECT_EQ(term.how, c.how);
}

// A Warrior's Sword base 44 lets gear up to Int(0.5 * 44) = 22 through.
Build sword_gear(const char* gear) { return Build{ClassId::warr, {{9, "44", gear}}}; }
// The Warrior's Sword, or its Armor Skill, on a base at or above 110.
Build sword_base(const char* base) { return Build{ClassId::warr, {{9, base}}}; }
Build armor_base(const char* base) { return Build{ClassId::warr, {{13, base}}}; }
// Hand to Hand wields the weapon; Body Control base 140 and its gear give its
// final value: 180 with gear 12, the turn of Hand to Hand's constant.
Build hand_fighter(const char* body_control_gear) {
    return Build{ClassId::warr, {{5, "60"}, {6, "70"}, {8, "100"}, {19, "140", body_control_gear}, {20, "34"}}};
}

const std::vector<std::string> kGear{"Gear bonus"};
const std::vector<std::string> kWasted{"Gear bonus", "Wasted"};
const std::vector<std::string> kTens{"Tens of the base"};
const std::vector<std::string> kConstant{"Constant"};

INSTANTIATE_TEST_SUITE_P(
    TermTable, Edges,
    ::testing::Values(
        Edge{"gear below its cap", sword_gear("21"), 9, kGear, "21", "the gear, within its cap"},
        Edge{"gear exactly at its cap", sword_gear("22"), 9, kGear, "22", "the gear, within its cap"},
        Edge{"nothing wasted at the cap", sword_gear("22"), 9, kWasted, "0", "above the cap"},
        Edge{"gear above its cap", sword_gear("23"), 9, kGear, "22", "the gear, cut to its cap"},
        Edge{"one wasted above the cap", sword_gear("23"), 9, kWasted, "1", "above the cap"},
        Edge{"weapon base 109", sword_base("109"), Summary::weapon, kTens, "100", "10 * Int(109 / 10)"},
        Edge{"weapon base 110, not capped", sword_base("110"), Summary::weapon, kTens, "110", "10 * Int(110 / 10)"},
        Edge{"weapon base 111, capped", sword_base("111"), Summary::weapon, kTens, "110",
             "10 * Int(110 / 10), the base capped at 110"},
        Edge{"Armor Skill base 110, not capped", armor_base("110"), Summary::armor, kTens, "110", "10 * Int(110 / 10)"},
        Edge{"Armor Skill base 111, capped", armor_base("111"), Summary::armor, kTens, "110",
             "10 * Int(110 / 10), the base capped at 110"},
        Edge{"Body Control 179", hand_fighter("11"), Summary::weapon, kConstant, "-10",
             "Int(0.75 * Body Control) - (tens 100 of the Hand to Hand base + Int(Body Control / 4)), Body Control up "
             "to 180"},
        Edge{"Body Control exactly at the turn", hand_fighter("12"), Summary::weapon, kConstant, "-10",
             "Int(0.75 * Body Control) - (tens 100 of the Hand to Hand base + Int(Body Control / 4)), Body Control up "
             "to 180"},
        Edge{"Body Control past the turn", hand_fighter("13"), Summary::weapon, kConstant, "-10",
             "90 - tens 100 of the Hand to Hand base, Body Control above 180"}));

// The Body Control the rows above stand on, that the turn is where they put it.
TEST(Edges, BodyControlOfTheFighters) {
    for (const auto& [gear, body_control] : {std::pair{"11", 179.0}, {"12", 180.0}, {"13", 181.0}}) {
        const explain::Explanation e = explain::explain(test::make(hand_fighter(gear)));
        EXPECT_EQ(e.weapon.row, 8);
        EXPECT_TRUE(e.weapon.hand_formula);
        EXPECT_EQ(e.weapon.body_control, body_control) << "gear " << gear;
    }
}

}  // namespace
}  // namespace quorvel
