/*
 * Pins the weapon, speed, armor and athlete captions for builds whose figures can be worked out by
 * hand. Each case describes a Build, a class plus the rows that differ from a new sheet; make
 * turns it into a calculated Sheet, and the finished caption is compared as text, label included.
 * The later tests narrow in on the places where the rules change: ties between weapon rows, the
 * cap on the tens, Body Control around 180 and the quarters in the armor.
 */
#include <gtest/gtest.h>

#include "build.h"

namespace quorvel {
namespace {

using test::Build;
using test::make;

struct SummaryCase {
    const char* name;
    Build build;
    const char* wv;
    const char* spd;
    const char* arm;
};

// Finals of the fighter builds: Agility 60, Strength 70, Intuition 10 give a
// Hand to Hand part of 40 and a Body Control or Speed Skill part of 28.
Build fighter(const char* body_control_base, const char* hand_base, const char* armor_base) {
    return Build{ClassId::warr,
                 {{5, "60"}, {6, "70"}, {8, hand_base}, {19, body_control_base}, {20, "34"}, {13, armor_base}}};
}

TEST(Summary, WorkedExamples) {
    Build mage_hands{ClassId::mage, {{5, "40"}, {6, "40"}, {8, "40"}}};
    // Worked through: the own Bless value 7 adds 1 to each stat, so Intuition 11, Agility 89 and
    // Strength 82 give Body Control 166 + 36 = 202. Weapon is then 100 + (90 - 100) + Int(202 / 4)
    // = 140, and armor 14 + 60 + 50.5 = 124.5.
    Build seyan_hands{ClassId::seyan, {{5, "88"}, {6, "81"}, {8, "100"}, {19, "166"}, {20, "66"}, {13, "60"}}, "0", 12};
    // Own Bless value 106 gives every stat 15, every spell 100 + Int(45 / 5) = 109:
    // Int(2.188 x 763) = 1669 (2.19 would give 1670).
    Build mage_spells{ClassId::mage, {}};
    for (int i = 21; i <= 27; ++i) mage_spells.rows.push_back({i, "100"});
    const SummaryCase cases[] = {
        {"warrior as created", Build{ClassId::warr, {}}, "Weapon: 12", "Speed: 9", "Armor: 16"},
        {"mage as created", Build{ClassId::mage, {}}, "Weapon: 11", "Speed: 6", "Armor: 5.35"},
        {"seyan as created", Build{ClassId::seyan, {}}, "Weapon: 12", "Speed: 9", "Armor: 16"},
        {"warrior with a sword, athlete 9", test::worked_warrior(9), "Weapon: 118", "Speed: 126", "Armor: 109.25"},
        {"hand to hand, body control 112", fighter("84", "60", "40"), "Weapon: 84", "Speed: 69", "Armor: 82"},
        {"hand to hand, body control 182", fighter("154", "60", "40"), "Weapon: 135", "Speed: 69", "Armor: 99.5"},
        {"hand to hand base 130", fighter("154", "130", "40"), "Weapon: 115", "Speed: 69", "Armor: 99.5"},
        {"armor skill 150", fighter("84", "60", "150"), "Weapon: 84", "Speed: 69", "Armor: 162"},
        {"mage hand to hand", mage_hands, "Weapon: 40", "Speed: 24", "Armor: 5.35"},
        {"seyan hand to hand, athlete 12", seyan_hands, "Weapon: 140", "Speed: 139", "Armor: 124.5"},
        {"mage spells at 100", mage_spells, "Weapon: 11", "Speed: 9", "Armor: 83.45"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Sheet s = make(c.build);
        EXPECT_EQ(s.wv, c.wv);
        EXPECT_EQ(s.spd, c.spd);
        EXPECT_EQ(s.arm, c.arm);
        EXPECT_EQ(s.ath, "Athlete: " + std::to_string(static_cast<int>(c.build.athl)));
    }
}

// A tie keeps the earlier row, so Dagger 50 wins over Sword 50 and gives 50 + 11 + 1 = 62. Sword
// 51 wins by one point, yet only its whole tens count: 50 + 14 + 1 = 65.
TEST(Summary, WeaponRowIsTheStrictlyHighestFinalValue) {
    struct WeaponCase {
        const char* name;
        Build build;
        const char* wv;
    };
    // Warrior with stats at 10: a skill's part is 6, the Body Control quarter 1.
    const WeaponCase cases[] = {
        {"every weapon equal: dagger", Build{ClassId::warr, {}}, "Weapon: 12"},
        {"dagger and sword tie: dagger", Build{ClassId::warr, {{7, "50"}, {9, "50"}}}, "Weapon: 62"},
        {"sword strictly higher", Build{ClassId::warr, {{7, "50"}, {9, "51"}}}, "Weapon: 65"},
        {"two-handed", Build{ClassId::warr, {{10, "60"}}}, "Weapon: 78"},
        {"base 105 counts 100", Build{ClassId::warr, {{7, "105"}}}, "Weapon: 112"},
        {"base 115 counts 110", Build{ClassId::warr, {{7, "115"}}}, "Weapon: 122"},
        {"base 500 counts 110", Build{ClassId::warr, {{7, "500"}}}, "Weapon: 122"},
        {"a hidden staff can win", Build{ClassId::warr, {{11, "60"}}}, "Weapon: 73"},
        {"a mage's hidden sword can win", Build{ClassId::mage, {{9, "60"}}}, "Weapon: 74"},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(make(c.build).wv, c.wv);
    }
}

// The formula changes above 180 without a jump: 180 gives Int(0.75 x 180) = 135, 181 gives 90 +
// Int(181 / 4) = 135, and 184 is the first to reach 90 + 46 = 136.
TEST(Summary, HandToHandAroundABodyControlOf180) {
    // Hand to Hand base 60 is the weapon row; Body Control finals 180, 181, 184.
    const std::pair<const char*, const char*> cases[] = {
        {"152", "Weapon: 135"}, {"153", "Weapon: 135"}, {"156", "Weapon: 136"}};
    for (const auto& [base, wv] : cases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(make(fighter(base, "60", "1")).wv, wv);
    }
}

TEST(Summary, ArmorAndSpeedEdges) {
    // Body Control final 96 from base 68 (Intuition 10, Agility 60, Strength 70).
    EXPECT_EQ(make(fighter("68", "1", "47")).arm, "Armor: 79.75");
    Build spells{ClassId::mage, {}};
    // Row 21 is Bless itself: its value 9 + 6 = 15 lifts each stat by 3 to 13, hence the part
    // Int(39 / 5) = 7. Armor is Int(2.188 x 112) / 20 = 245 / 20.
    for (int i = 21; i <= 27; ++i) spells.rows.push_back({i, "9"});  // 9 + 7 = 16
    EXPECT_EQ(make(spells).arm, "Armor: 12.25");
    // Athlete 30 adds 3 x 30 = 90 to the speed 9 of a new Seyan.
    Build fast{ClassId::seyan, {}, "0", 30};
    EXPECT_EQ(make(fast).spd, "Speed: 99");
    EXPECT_EQ(make(fast).ath, "Athlete: 30");
}

}  // namespace
}  // namespace quorvel
