// Questions that ask for a row and for a summary value that reads it, each
// against the brute force on a small space where Bless, Wisdom and Intuition
// move too. The search keeps what a group of rows costs by what it reads: a
// key that leaves out a row's own target, or a stat part the group reads,
// lets two totals share a cost they do not share, and only such a question
// shows it.

#include <gtest/gtest.h>

#include "derived/build.h"
#include "oracle.h"
#include "plan/plan.h"

namespace quorvel::plan {
namespace {

using test::Build;
using test::make;

Target reach(const char* name, double value) { return {*goal_from_name(name), value}; }

struct Mixed {
    const char* name;
    Build source;
    std::vector<oracle::Free> free;
    std::vector<Target> reach;
};

TEST(PlanMixed, ARowAndTheValueThatReadsItAgreeWithTheBruteForce) {
    const std::vector<Mixed> cases = {
        {"warrior speed with Speed Skill",
         Build{ClassId::warr, {{3, "10"}, {4, "10"}, {5, "10"}, {6, "10"}, {20, "1"}}},
         {{3, 10, 12}, {4, 10, 12}, {5, 10, 16}, {6, 10, 14}, {20, 1, 12}},
         {reach("speed", 17), reach("Speed Skill", 16)}},
        {"seyan speed with Speed Skill, its own Bless",
         Build{ClassId::seyan, {{21, "1"}, {20, "1"}}},
         {{21, 1, 5}, {3, 10, 12}, {4, 10, 12}, {5, 10, 14}, {20, 1, 10}},
         {reach("speed", 16), reach("Speed Skill", 15)}},
        // Armor Skill's own target reads its stat part, which the armor alone
        // does not: the weapon group's key must hold it.
        {"warrior armor with Armor Skill and speed",
         Build{ClassId::warr, {{4, "40"}, {5, "17"}, {6, "34"}, {13, "34"}, {19, "23"}, {20, "30"}}},
         {{3, 10, 11}, {4, 40, 44}, {5, 17, 22}, {6, 34, 43}, {13, 34, 36}, {19, 23, 25}, {20, 30, 34}},
         {reach("armor", 56.25), reach("Armor Skill", 51), reach("speed", 41)}},
        {"warrior weapon with Body Control",
         Build{ClassId::warr, {{9, "1"}, {19, "1"}}},
         {{3, 10, 11}, {4, 10, 12}, {5, 10, 13}, {6, 10, 13}, {9, 1, 8}, {19, 1, 8}},
         {reach("weapon", 15), reach("Body Control", 13)}},
        {"seyan weapon with Body Control, its own Bless",
         Build{ClassId::seyan, {{9, "1"}, {19, "1"}}},
         {{21, 1, 4}, {3, 10, 11}, {4, 10, 12}, {5, 10, 12}, {9, 1, 6}, {19, 1, 6}},
         {reach("weapon", 16), reach("Body Control", 12)}},
        // The spells see Bless only up to what their sum lacks: two Bless
        // values that give the same must still differ in whether Bless meets
        // its own target.
        {"mage armor with Bless, its target above what the armor needs",
         Build{ClassId::mage, {{21, "13"}, {3, "39"}, {4, "11"}, {22, "30"}, {23, "9"}}},
         {{21, 13, 17}, {3, 39, 40}, {4, 11, 12}, {22, 30, 32}, {23, 9, 16}},
         {reach("Bless", 32), reach("armor", 18.15)}},
        // Bless is a term of the spells' sum: the spells' kept bound must
        // tell its values apart.
        {"mage armor with Bless, Bless a term of the spells' sum",
         Build{ClassId::mage, {{21, "13"}, {3, "44"}, {4, "46"}, {22, "39"}, {23, "31"}}},
         {{21, 13, 20}, {3, 44, 47}, {4, 46, 48}, {22, 39, 44}, {23, 31, 38}},
         {reach("Bless", 39), reach("armor", 26.55)}},
        {"mage armor with a spell",
         Build{ClassId::mage, {{21, "1"}, {22, "1"}}},
         {{21, 1, 5}, {3, 10, 12}, {4, 10, 12}, {22, 1, 8}, {24, 1, 8}},
         {reach("Heal", 15), reach("armor", 8.5)}},
        {"seyan Bless with armor",
         Build{ClassId::seyan, {{21, "1"}, {13, "1"}, {19, "1"}}},
         {{21, 1, 9}, {3, 10, 12}, {4, 10, 12}, {13, 1, 6}, {19, 1, 5}},
         {reach("Bless", 15), reach("armor", 18)}},
    };
    for (const Mixed& c : cases) {
        SCOPED_TRACE(c.name);
        const Sheet source = make(c.source);
        const Bounds bounds = oracle::held_except(source, c.free);
        const oracle::Oracle o = oracle::brute_force(source, bounds, c.reach);
        ASSERT_TRUE(o.found) << "the case has no answer";
        Question q;
        q.reach = c.reach;
        const Answer a = solve(source, bounds, q);
        ASSERT_EQ(a.outcome, Outcome::optimal);
        EXPECT_EQ(a.xp, o.xp);
        EXPECT_EQ(oracle::describe(a.bases, bounds), oracle::describe(o.bases, bounds));
        EXPECT_NE(o.bases, bounds.lo) << "the answer is the space's cheapest build: a weak case";
    }
}

}  // namespace
}  // namespace quorvel::plan
