/*
 * Checks the text that takes the final values of a calculated sheet apart into the terms they are
 * made of. explain works the terms out beside the captions the engine has written, agrees and
 * disagreements tell whether the two match, and write_text prints the result. Small helpers cut
 * that text into the bless block, the items asked for and the Waste section, so that a test can
 * compare one stretch of it literally. The property test at the end demands agreement on random
 * builds as well as on the hand-worked ones.
 */
#include "explain/explain.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <sstream>

#include "derived/build.h"

namespace quorvel {
namespace {

using explain::Item;
using explain::Summary;
using test::Build;
using test::make;

// An empty item list prints the whole sheet: the shown rows, a blank line, the summary, a blank
// line and the Waste section. With items named, just those follow the headline block, a hidden row
// among them if it was asked for.
std::string text_of(const Sheet& s, const std::vector<Item>& items = {}) {
    std::ostringstream out;
    explain::write_text(explain::explain(s), items, out);
    return out.str();
}

// What follows the headline block, which ends at the first blank line.
std::string body(const Sheet& s, const std::vector<Item>& items = {}) {
    // The + 2 steps over both newlines, so the result begins with the first item's own line.
    // Cutting at the first blank line relies on the bless value holding none, even where it runs
    // to several lines.
    const std::string text = text_of(s, items);
    return text.substr(text.find("\n\n") + 2);
}

// The lines between the headline and the first blank line: the bless value.
std::string bless_block(const Sheet& s) {
    // Two lines stand before the bless value, so the cut starts after the second newline. The + 1
    // at the other end keeps the newline of the last bless line, as the expected texts have it.
    const std::string text = text_of(s, {});
    const auto first = text.find('\n', text.find('\n') + 1) + 1;
    return text.substr(first, text.find("\n\n") + 1 - first);
}

// The last line gets its newline too, so an expected text ends the way the written one does. An
// empty string in the list makes a blank line, as before "Waste: none" in the whole-sheet test.
std::string joined(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* line : lines) s += std::string(line) + '\n';
    return s;
}

// Maxing Bless sets the bless value to 1000, which offers Int(1000 / 4) = 250 to each stat. For
// the Warrior gear bonus and bless share one cap: Agility 60 has cap 30, the gear takes 20 of it
// and the bless gets the other 10.
Build warrior_ticked() {
    Build b = test::worked_warrior(9);
    b.max_bless = true;
    return b;
}

// The worked Mage: Bless base 50 with gear 10, own Bless value 116.
Build worked_mage(bool ticked = false) {
    // A row is its index, base and gear; gear left out counts as 0. The Mage caps gear bonus and
    // bless apart, unlike the Warrior: Intuition takes 35 of its gear 40 and still the full
    // Int(116 / 4) = 29, which makes 70 + 35 + 29 = 134.
    Build b{ClassId::mage, {{21, "50", "10"}, {3, "60", "10"}, {4, "70", "40"}, {5, "20"}, {6, "15"}}};
    b.max_bless = ticked;
    return b;
}

// Warrior: Agility 60, Strength 70; Hand to Hand the weapon row.
Build fighter(const char* body_control_base, const char* hand_base, const char* armor_base) {
    // Bases 84 and 154 put Body Control at 112 and 182, on either side of the 180 where the Hand
    // to Hand constant changes. Above 180 a base past 110 lowers the weapon value: base 130 adds
    // tens capped at 110 while the constant takes off all 130, so 110 + (90 - 130) + 45 = 115.
    return Build{ClassId::warr,
                 {{5, "60"}, {6, "70"}, {8, hand_base}, {19, body_control_base}, {20, "34"}, {13, armor_base}}};
}

struct Case {
    // This becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Build build;
    // Row indexes and Summary members may be mixed. The expected lines follow in the same order.
    std::vector<Item> items;
    // The exact text after the headline block, with a newline after the last line.
    std::string expected;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class WorkedExamples : public ::testing::TestWithParam<Case> {};

TEST_P(WorkedExamples, ExplainTheirFinalValues) {
    const Case& c = GetParam();
    const Sheet s = make(c.build);
    // This stops the test at once if a term is off. The text would then say "not explained"
    // instead of giving the terms, and a comparison would show little more.
    ASSERT_TRUE(explain::explain(s).agrees());
    // A skill line follows the order of the calculation: base and stat part are held to the limit
    // first, and the gear bonus is added afterwards. The Warrior's Two-Handed has 30 + 61 = 91
    // against the limit 90 and loses 1; his Sword has 80 + 46 = 126, within 240, and then gains 12
    // for 138.
    EXPECT_EQ(body(s, c.items), c.expected);
}

// Every figure below is worked out by hand from the rules: stat totals of the
// Warrior 25, 35, 85, 110 (gear 5 to each stat), of the Mage 99, 134, 30, 22.
const Case kCases[] = {
    {"warrior_pools_and_stats",
     test::worked_warrior(9),
     {0, 3, 5, 6},
     joined({"Hitpoints: 75 = base 50 + gear bonus 25",
             "  gear bonus 25 = gear 30 cut to its cap 25 = Int(0.5 * 50): 5 wasted",
             "Wisdom: 25 = base 20 + each-stat gear 5 + gear bonus 0 + bless 0",
             "  gear bonus 0 = gear 0, below its cap 10 = Int(0.5 * 20)",
             "Agility: 85 = base 60 + each-stat gear 5 + gear bonus 20 + bless 0",
             "  gear bonus 20 = gear 20, below its cap 30 = Int(0.5 * 60)",
             "Strength: 110 = base 70 + each-stat gear 5 + gear bonus 35 + bless 0",
             "  gear bonus 35 = gear 40 cut to its cap 35 = Int(0.5 * 70): 5 wasted"})},
    {"warrior_skills",
     test::worked_warrior(9),
     {7, 8, 9, 10, 12, 13, 19, 20},
     joined({"Dagger: 16 = base 1 + stat part 46 - 31 over the limit + gear bonus 0",
             "  stat part 46 = Int((Intuition 35 + Agility 85 + Strength 110) / 5)",
             "  limit 16 = base + 15: 47 cut to 16",
             "  gear bonus 0 = gear 0, at its cap 0 = Int(0.5 * 1)",
             "Hand to Hand: 101 = base 40 + stat part 61 + gear bonus 0",
             "  stat part 61 = Int((Agility 85 + Strength 110 + Strength 110) / 5)",
             "  limit 120 = 3 * base: 101 within it",
             "  gear bonus 0 = gear 0, below its cap 20 = Int(0.5 * 40)",
             "Sword: 138 = base 80 + stat part 46 + gear bonus 12",
             "  stat part 46 = Int((Intuition 35 + Agility 85 + Strength 110) / 5)",
             "  limit 240 = 3 * base: 126 within it",
             "  gear bonus 12 = gear 12, below its cap 40 = Int(0.5 * 80)",
             "Two-Handed: 90 = base 30 + stat part 61 - 1 over the limit + gear bonus 0",
             "  stat part 61 = Int((Agility 85 + Strength 110 + Strength 110) / 5)",
             "  limit 90 = 3 * base: 91 cut to 90",
             "  gear bonus 0 = gear 0, below its cap 15 = Int(0.5 * 30)",
             "Rage: 60 = base 20 + stat part 51 - 11 over the limit + gear bonus 0",
             "  stat part 51 = Int((Intuition 35 + Strength 110 + Strength 110) / 5)",
             "  limit 60 = 3 * base: 71 cut to 60",
             "  gear bonus 0 = gear 0, below its cap 10 = Int(0.5 * 20)",
             "Armor Skill: 131 = base 75 + stat part 56 + gear bonus 0",
             "  stat part 56 = Int((Agility 85 + Agility 85 + Strength 110) / 5)",
             "  limit 225 = 3 * base: 131 within it",
             "  gear bonus 0 = gear 0, below its cap 37 = Int(0.5 * 75)",
             "Body Control: 96 = base 50 + stat part 46 + gear bonus 0",
             "  stat part 46 = Int((Intuition 35 + Agility 85 + Strength 110) / 5)",
             "  limit 150 = 3 * base: 96 within it",
             "  gear bonus 0 = gear 0, below its cap 25 = Int(0.5 * 50)",
             "Speed Skill: 86 = base 40 + stat part 46 + gear bonus 0",
             "  stat part 46 = Int((Intuition 35 + Agility 85 + Strength 110) / 5)",
             "  limit 120 = 3 * base: 86 within it",
             "  gear bonus 0 = gear 0, below its cap 20 = Int(0.5 * 40)"})},
    {"warrior_summary_athlete_9",
     test::worked_warrior(9),
     {Summary::weapon, Summary::armor, Summary::speed, Summary::athlete},
     joined({"Weapon: 118 = tens of the base 80 + constant 14 + Body Control 24",
             "  weapon row Sword, the first highest final value of Dagger 16, Hand to Hand 101, Sword 138, "
             "Two-Handed 90, Staff 16",
             "  tens of the base 80 = 10 * Int(80 / 10)", "  constant 14 for Sword", "  Body Control 24 = Int(96 / 4)",
             "Armor: 109.25 = 14 + tens of the Armor Skill base 70 + quarter 25.25",
             "  tens of the Armor Skill base 70 = 10 * Int(75 / 10)",
             "  quarter 25.25 = (Body Control 96 + Armor Skill base 75 - 70) / 4",
             "Speed: 126 = Agility and Strength 56 + athlete 27 + Speed Skill 43",
             "  Agility and Strength 56 = Int((2 * 85 + 110) / 5)", "  athlete 27 = 3 * 9",
             "  Speed Skill 43 = Int(86 / 2)", "Athlete: 9 = the athlete value"})},
    {"warrior_ticked_stats",
     warrior_ticked(),
     {3, 5, 6},
     joined({"Wisdom: 35 = base 20 + each-stat gear 5 + gear bonus 0 + bless 10",
             "  gear bonus 0 = gear 0, below its cap 10 = Int(0.5 * 20)",
             "  bless 10 = Int(1000 / 4) = 250, 240 of it above the cap 10 of gear bonus and bless",
             "Agility: 95 = base 60 + each-stat gear 5 + gear bonus 20 + bless 10",
             "  gear bonus 20 = gear 20, below its cap 30 = Int(0.5 * 60)",
             "  bless 10 = Int(1000 / 4) = 250, 240 of it above the cap 30 of gear bonus and bless",
             "  beside the bless, 20 of the gear adds nothing",
             "Strength: 110 = base 70 + each-stat gear 5 + gear bonus 35 + bless 0",
             "  gear bonus 35 = gear 40 cut to its cap 35 = Int(0.5 * 70): 5 wasted",
             "  bless 0 = Int(1000 / 4) = 250, 250 of it above the cap 35 of gear bonus and bless",
             "  beside the bless, 40 of the gear adds nothing"})},
    {"mage_stats_and_bless",
     worked_mage(),
     {3, 4, 5, 6, 21},
     joined({"Wisdom: 99 = base 60 + each-stat gear 0 + gear bonus 10 + bless 29",
             "  gear bonus 10 = gear 10, below its cap 30 = Int(0.5 * 60)",
             "  bless 29 = Int(116 / 4), capped apart at 30 = Int(0.5 * 60)",
             "Intuition: 134 = base 70 + each-stat gear 0 + gear bonus 35 + bless 29",
             "  gear bonus 35 = gear 40 cut to its cap 35 = Int(0.5 * 70): 5 wasted",
             "  bless 29 = Int(116 / 4), capped apart at 35 = Int(0.5 * 70)",
             "Agility: 30 = base 20 + each-stat gear 0 + gear bonus 0 + bless 10",
             "  gear bonus 0 = gear 0, below its cap 10 = Int(0.5 * 20)",
             "  bless 10 = Int(116 / 4) = 29, 19 of it above its own cap 10 = Int(0.5 * 20)",
             "Strength: 22 = base 15 + each-stat gear 0 + gear bonus 0 + bless 7",
             "  gear bonus 0 = gear 0, below its cap 7 = Int(0.5 * 15)",
             "  bless 7 = Int(116 / 4) = 29, 22 of it above its own cap 7 = Int(0.5 * 15)",
             "Bless: 133 = base 50 + stat part 73 + gear bonus 10",
             "  stat part 73 = Int((Wisdom 99 + Intuition 134 + Intuition 134) / 5)",
             "  limit 150 = 3 * base: 123 within it", "  gear bonus 10 = gear 10, below its cap 25 = Int(0.5 * 50)"})},
    {"mage_ticked_intuition",
     worked_mage(true),
     {4},
     joined({"Intuition: 140 = base 70 + each-stat gear 0 + gear bonus 35 + bless 35",
             "  gear bonus 35 = gear 40 cut to its cap 35 = Int(0.5 * 70): 5 wasted",
             "  bless 35 = Int(1000 / 4) = 250, 215 of it above its own cap 35 = Int(0.5 * 70)"})},
    {"mage_as_created_summary",
     Build{ClassId::mage, {}},
     {Summary::weapon, Summary::armor, Summary::speed},
     joined({"Weapon: 11 = tens of the base 0 + constant 11",
             "  weapon row Dagger, the first highest final value of Dagger 7, Hand to Hand 7, Sword 7, Two-Handed 7, "
             "Staff 7",
             "  tens of the base 0 = 10 * Int(1 / 10)", "  constant 11 for Dagger",
             "Armor: 5.35 = Int(2.188 * spells 49) / 20 = 107 / 20",
             "  spells 49 = Bless 7 + Heal 7 + Freeze 7 + Magic Shield 7 + Lightning 7 + Fire 7 + Pulse 7",
             "Speed: 6 = Agility and Strength 6 + athlete 0", "  Agility and Strength 6 = Int((2 * 11 + 11) / 5)",
             "  athlete 0 = 3 * 0"})},
    {"mage_hand_to_hand",
     Build{ClassId::mage, {{5, "40"}, {6, "40"}, {8, "40"}}},
     {8, Summary::weapon},
     joined({"Hand to Hand: 64 = base 40 + stat part 24 + gear bonus 0",
             "  stat part 24 = Int((Agility 41 + Strength 41 + Strength 41) / 5)",
             "  limit 120 = 3 * base: 64 within it", "  gear bonus 0 = gear 0, below its cap 20 = Int(0.5 * 40)",
             "Weapon: 40 = tens of the base 40 + constant 0",
             "  weapon row Hand to Hand, the first highest final value of Dagger 16, Hand to Hand 64, Sword 16, "
             "Two-Handed 16, Staff 16",
             "  tens of the base 40 = 10 * Int(40 / 10)", "  constant 0 for Hand to Hand"})},
    {"hand_to_hand_body_control_112",
     fighter("84", "60", "40"),
     {Summary::weapon, Summary::speed},
     joined({"Weapon: 84 = tens of the base 60 + constant -4 + Body Control 28",
             "  weapon row Hand to Hand, the first highest final value of Dagger 16, Hand to Hand 100, Sword 16, "
             "Two-Handed 16, Staff 16",
             "  tens of the base 60 = 10 * Int(60 / 10)",
             "  constant -4 = Int(0.75 * 112) - (tens 60 of the Hand to Hand base + Int(112 / 4)), Body Control up "
             "to 180",
             "  Body Control 28 = Int(112 / 4)", "Speed: 69 = Agility and Strength 38 + athlete 0 + Speed Skill 31",
             "  Agility and Strength 38 = Int((2 * 60 + 70) / 5)", "  athlete 0 = 3 * 0",
             "  Speed Skill 31 = Int(62 / 2)"})},
    {"hand_to_hand_base_130_body_control_182",
     fighter("154", "130", "40"),
     {Summary::weapon, Summary::armor},
     joined({"Weapon: 115 = tens of the base 110 + constant -40 + Body Control 45",
             "  weapon row Hand to Hand, the first highest final value of Dagger 16, Hand to Hand 170, Sword 16, "
             "Two-Handed 16, Staff 16",
             "  tens of the base 110 = 10 * Int(110 / 10), the base 130 capped at 110",
             "  constant -40 = 90 - tens 130 of the Hand to Hand base, Body Control above 180",
             "  Body Control 45 = Int(182 / 4)", "Armor: 99.5 = 14 + tens of the Armor Skill base 40 + quarter 45.5",
             "  tens of the Armor Skill base 40 = 10 * Int(40 / 10)",
             "  quarter 45.5 = (Body Control 182 + Armor Skill base 40 - 40) / 4"})},
    {"armor_skill_base_150",
     fighter("84", "60", "150"),
     {Summary::armor},
     joined({"Armor: 162 = 14 + tens of the Armor Skill base 110 + quarter 38",
             "  tens of the Armor Skill base 110 = 10 * Int(110 / 10), the base 150 capped at 110",
             "  quarter 38 = (Body Control 112 + Armor Skill base 150 - 110) / 4"})},
    {"seyan_as_created",
     Build{ClassId::seyan, {}},
     {3, Summary::weapon, Summary::armor, Summary::speed, Summary::athlete},
     joined({"Wisdom: 11 = base 10 + each-stat gear 0 + gear bonus 0 + bless 1",
             "  gear bonus 0 = gear 0, below its cap 7 = Int(0.725 * 10)",
             "  bless 1 = Int(7 / 4); gear bonus and bless are capped together at 7",
             "Weapon: 12 = tens of the base 0 + constant 11 + Body Control 1",
             "  weapon row Dagger, the first highest final value of Dagger 7, Hand to Hand 7, Sword 7, Two-Handed 7, "
             "Staff 7",
             "  tens of the base 0 = 10 * Int(1 / 10)", "  constant 11 for Dagger", "  Body Control 1 = Int(7 / 4)",
             "Armor: 16 = 14 + tens of the Armor Skill base 0 + quarter 2",
             "  tens of the Armor Skill base 0 = 10 * Int(1 / 10)",
             "  quarter 2 = (Body Control 7 + Armor Skill base 1 - 0) / 4",
             "Speed: 9 = Agility and Strength 6 + athlete 0 + Speed Skill 3",
             "  Agility and Strength 6 = Int((2 * 11 + 11) / 5)", "  athlete 0 = 3 * 0", "  Speed Skill 3 = Int(7 / 2)",
             "Athlete: 0 = the athlete value"})},
};

// The lambda names each test after its case. By default gtest would number them, and a new case in
// the middle would shift the later names.
INSTANTIATE_TEST_SUITE_P(Explain, WorkedExamples, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Goes through the sources a bless value can have: none at all, Maxing Bless, and an own Bless
// value with and without gear.
TEST(Explain, TheBlessValueAndWhereItComesFrom) {
    EXPECT_EQ(bless_block(make(test::worked_warrior())),
              "Bless value: 0 (Maxing Bless off; the Warrior has no own Bless value)\n");
    EXPECT_EQ(bless_block(make(warrior_ticked())),
              "Bless value: 1000 (Maxing Bless): Int(1000 / 4) = 250 for each stat, up to its cap\n");
    // The own value uses the stats before any bless, since the bless raises those same stats and
    // would otherwise feed on itself. That is why it differs from the final value of the Bless
    // row: 50 + 56 + 10 = 116 here, but 50 + 73 + 10 = 133 once Wisdom and Intuition have been
    // blessed.
    EXPECT_EQ(bless_block(make(worked_mage())),
              joined({"Bless value: 116 = Bless base 50 + stat part 56 + gear bonus 10, the own Bless value",
                      "  stat part 56 = Int((Wisdom 70 + Intuition 105 + Intuition 105) / 5), the stats before any "
                      "bless",
                      "  limit 150 = 3 * base: 106 within it",
                      "  gear bonus 10 = gear 10, below its cap 25 = Int(0.5 * 50)"}));
    // At base 1 the limit is base + 15 = 16; 3 * base would be 3 and cut the 7. The Seyan's gear
    // factor is 0.725, where the other two classes have 0.5, but at base 1 that still gives a cap
    // of 0.
    EXPECT_EQ(
        bless_block(make(Build{ClassId::seyan, {}})),
        joined({"Bless value: 7 = Bless base 1 + stat part 6 + gear bonus 0, the own Bless value",
                "  stat part 6 = Int((Wisdom 10 + Intuition 10 + Intuition 10) / 5), the stats before any bless",
                "  limit 16 = base + 15: 7 within it", "  gear bonus 0 = gear 0, at its cap 0 = Int(0.725 * 1)"}));
}

TEST(Explain, WasteOfTheWorkedWarrior) {
    const std::string text = text_of(make(test::worked_warrior(9)));
    // Rows still at base 1 share a single line, so that they do not drown the others. Each figure
    // is what the limit takes off: Dagger has 1 + 46 = 47 against 16 and loses 31, Bartering has 1
    // + 19 = 20 and loses 4.
    EXPECT_EQ(
        text.substr(text.find("\nWaste:\n") + 1),
        joined({"Waste:", "  Hitpoints: gear 30 above its cap 25, 5 wasted",
                "  Strength: gear 40 above its cap 35, 5 wasted", "  Two-Handed: the limit 90 cuts 1 of the stat part",
                "  Rage: the limit 60 cuts 11 of the stat part",
                "  at base 1 the limit 16 cuts the stat part of Dagger by 31, Attack by 31, Parry by 31, Warcry by "
                "31, Tactics by 31, Surround Hit by 31, Bartering by 4, Perception by 4, Stealth by 26, "
                "Regenerate by 51, Immunity by 19"}));
}

TEST(Explain, WasteOfGearCrowdedOutByTheBless) {
    const std::string text = text_of(make(warrior_ticked()));
    // The bless alone would fill the shared cap, so gear on a blessed stat can be taken off
    // without changing the final value. Agility has 60 + 5 + 30 = 95 with gear 20 or without it,
    // and the whole 20 counts as waste, not just a part above the cap. Hitpoints get no bless and
    // keep the plain wording.
    const std::string waste = text.substr(text.find("\nWaste:\n") + 1);
    // The comparison ends before the Two-Handed line, because the limits on stat parts that follow
    // have nothing to do with the bless.
    EXPECT_EQ(waste.substr(0, waste.find("  Two-Handed")),
              joined({"Waste:", "  Hitpoints: gear 30 above its cap 25, 5 wasted",
                      "  Agility: 20 of gear 20 adds nothing beside the bless (cap 30)",
                      "  Strength: 40 of gear 40 adds nothing beside the bless (cap 35)"}));
}

// The engine counts hidden rows like any others, so points in them can matter although the sheet
// does not show them. The Waste section therefore names their experience and gear, and also says
// when such a row decides the weapon value.
TEST(Explain, PointsInHiddenRows) {
    // Staff 3 costs the levels 2 and 3 (21 + 34) and, at 3 + 6 plus a bonus of
    // 1, beats every other weapon row at 7.
    const Sheet s = make(Build{ClassId::warr, {{11, "3", "4"}, {22, "1", "2"}}});
    const std::string text = text_of(s);
    // Heal is still at its starting base and has cost no experience, so its line gives the gear
    // alone.
    EXPECT_EQ(text.substr(text.find("\nWaste:\n") + 1),
              joined({"Waste:", "  Staff, hidden for the Warrior: base 3, 55 experience; gear 4; still the weapon row",
                      "  Heal, hidden for the Warrior: gear 2"}));
    // Base 3 has no whole ten, which leaves the Staff constant 12 and the Body Control quarter 1.
    // With Dagger as the weapon row it would be 11 + 1 = 12.
    EXPECT_EQ(s.wv, "Weapon: 13");
    // Asked for by index, the hidden row is explained in full and marked as hidden. Its gear 4 is
    // cut to the cap Int(0.5 * 3) = 1, so 3 + 6 + 1 = 10.
    EXPECT_EQ(body(s, {11}), joined({"Staff (hidden for the Warrior): 10 = base 3 + stat part 6 + gear bonus 1",
                                     "  stat part 6 = Int((Agility 10 + Strength 10 + Strength 10) / 5)",
                                     "  limit 18 = base + 15: 9 within it",
                                     "  gear bonus 1 = gear 4 cut to its cap 1 = Int(0.5 * 3): 3 wasted"}));
}

TEST(Explain, AWholeFreshSheetEndsInTheSummaryAndNoWaste) {
    const std::string text = text_of(make(Build{ClassId::warr, {}}));
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Warrior, level 1, experience 0\n");
    // Searching for the blank line together with "Weapon: " finds the start of the summary. The
    // comparison then runs to the end of the text, so anything printed after "Waste: none" would
    // fail it.
    EXPECT_EQ(text.substr(text.find("\n\nWeapon: ") + 2),
              joined({"Weapon: 12 = tens of the base 0 + constant 11 + Body Control 1",
                      "  weapon row Dagger, the first highest final value of Dagger 7, Hand to Hand 7, Sword 7, "
                      "Two-Handed 7, Staff 7",
                      "  tens of the base 0 = 10 * Int(1 / 10)", "  constant 11 for Dagger",
                      "  Body Control 1 = Int(7 / 4)", "Armor: 16 = 14 + tens of the Armor Skill base 0 + quarter 2",
                      "  tens of the Armor Skill base 0 = 10 * Int(1 / 10)",
                      "  quarter 2 = (Body Control 7 + Armor Skill base 1 - 0) / 4",
                      "Speed: 9 = Agility and Strength 6 + athlete 0 + Speed Skill 3",
                      "  Agility and Strength 6 = Int((2 * 10 + 10) / 5)", "  athlete 0 = 3 * 0",
                      "  Speed Skill 3 = Int(7 / 2)", "Athlete: 0 = the athlete value", "", "Waste: none"}));
    // The shown rows only: 25 for the Warrior, Profession last among them.
    const std::string rows = text.substr(0, text.find("\n\nWeapon: "));
    // The search covers just the part before the summary, because the weapon explanation names
    // Staff among the rows it compares even where that row is hidden.
    EXPECT_EQ(rows.find("Staff"), std::string::npos);
    // Profession has no final value of its own. Its gear is the each-stat gear that shows up as a
    // term in the stat lines.
    EXPECT_NE(rows.find("\nProfession: base 1, no final value; its gear 0 goes to each stat"), std::string::npos);
}

TEST(Explain, SaysSoWhenTheTermsDoNotAddUp) {
    // A caption that the engine did not write, as a fault in either would show.
    Sheet s = make(test::worked_warrior(9));
    // Both captions are changed by 1 after make has calculated the sheet, while bases and gear
    // stay as they were. The terms still give 80 + 46 + 12 = 138 and 80 + 14 + 24 = 118, so
    // exactly these two items must stand out.
    s.rows[9].mods = "137";
    s.wv = "Weapon: 119";
    const explain::Explanation e = explain::explain(s);
    EXPECT_FALSE(e.agrees());
    // Rows are reported before the summary, and both go by their captions.
    EXPECT_EQ(e.disagreements(), (std::vector<std::string>{"Sword", "Weapon"}));
    EXPECT_EQ(body(s, {9, Summary::weapon}), joined({"Sword: 137, but its terms give 138: not explained",
                                                     "Weapon: 119, but its terms give 118: not explained"}));

    Sheet odd_bless = make(test::worked_warrior());
    // With Maxing Bless off a Warrior's bless value can only be 0, so there is no source that
    // could explain an 8.
    odd_bless.bless = 8;
    EXPECT_EQ(bless_block(odd_bless), "Bless value: 8, but the Warrior has no own Bless value: not explained\n");
    // The bless value is reported ahead of the rows. Only the first entry is compared, so the test
    // leaves open which other items disagree once the bless is off.
    EXPECT_EQ(explain::explain(odd_bless).disagreements().front(), "the bless value");
}

// A caption must match as a whole, in upper or lower case, with its spaces and hyphens and nothing
// around it. A number must consist of digits alone and lie between 0 and 35; leading zeros are
// allowed, while a sign or an exponent is refused.
TEST(Explain, FindsRowsByCaptionOrIndexAndTheSummaryByName) {
    const std::pair<const char*, std::optional<Item>> cases[] = {
        {"Sword", Item{9}},
        {"sword", Item{9}},
        {"HAND TO HAND", Item{8}},
        {"two-handed", Item{10}},
        {"0", Item{0}},
        {"35", Item{35}},
        {"07", Item{7}},
        {"Weapon", Item{Summary::weapon}},
        {"armor", Item{Summary::armor}},
        {"Speed", Item{Summary::speed}},
        {"athlete", Item{Summary::athlete}},
        {"36", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"handtohand", std::nullopt},
        {" Sword", std::nullopt},
        {"Swords", std::nullopt},
        {"1e1", std::nullopt},
    };
    for (const auto& [name, item] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(explain::find_item(name), item);
    }
}

// Any build a player could make, gear of every size and sign included: the
// terms always agree with the engine, or the test names the item.
RC_GTEST_PROP(Explain, AgreesWithTheEngineOnAnyBuild, ()) {
    const auto id = *rc::gen::elementOf(std::vector<ClassId>{ClassId::warr, ClassId::mage, ClassId::seyan});
    // The upper bound is exclusive, as in inRange, so number_text(0, 12) gives 0 to 11.
    const auto number_text = [](int low, int high) {
        return rc::gen::map(rc::gen::inRange(low, high), [](int v) { return std::to_string(v); });
    };
    Build b{id, {}};
    for (int i = 0; i < kRows; ++i) {
        // The narrow range makes small bases frequent, where the limit is base + 15 and gear caps
        // are close to 0. The wide one also reaches far past 110, where the tens of a base stop
        // counting.
        const std::string base = *rc::gen::oneOf(number_text(0, 12), number_text(0, 520));
        // Besides ordinary gear this draws negative values, a fraction and numbers too large for
        // 16 bits, so that the terms have to read odd text just as the engine does.
        const std::string gear =
            *rc::gen::oneOf(rc::gen::just(std::string("0")), number_text(-40, 300),
                            rc::gen::elementOf(std::vector<std::string>{"99999", "-40000", "2.7"}));
        b.rows.push_back({i, base, gear});
    }
    // The each-stat gear enters every stat and through them the skills, so one value here shifts
    // many terms at once.
    b.gear35 = *number_text(-20, 400);
    b.athl = *rc::gen::inRange(0, 31);
    // This is drawn for every class, so the Mage and the Seyan are also tried with 1000 in place
    // of their own Bless value.
    b.max_bless = *rc::gen::arbitrary<bool>();
    const explain::Explanation e = explain::explain(make(b));
    // The list is compared with an empty one instead of calling agrees(), because a failure then
    // prints the names of the items that are off.
    const std::vector<std::string> odd = e.disagreements();
    RC_ASSERT(odd == std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel
