/*
 * Feeds random and extreme typed text to the sheet through harness scripts and checks that what it
 * shows afterwards can still be read as numbers. The property test builds a script of edits,
 * hovers and calculations, runs it, and inspects the one JSON dump that the script ends with. The
 * small predicates take the fixed words off a caption or tip and ask whether to_number accepts the
 * rest. A plain test adds fixed cases where huge gear in one row overflows other figures.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>

#include "sheet/convert.h"
#include "support/harness.h"

namespace quorvel {
namespace {

using test::Json;

// Texts a player might type, and texts nobody would: numbers of every shape,
// values at and beyond every range, and arbitrary bytes.
rc::Gen<std::string> typed_text() {
    const std::vector<std::string> edges = {"",        " ",        "abc",   "12a",
                                            "-",       ".",        "1e308", "-1e308",
                                            "1e309",   "1e-400",   "99999", "-99999",
                                            "32767.5", "-32768.5", "1e15",  "999999999999999",
                                            "0.1",     "-0",       "+7",    " 12 ",
                                            "12.9",    "1,000",    "\t5\t", "5e",
                                            "nan",     "inf",      "0x1F",  "1.79769313486232e308",
                                            "4.9e-324"};
    return rc::gen::oneOf(rc::gen::elementOf(edges), rc::gen::string<std::string>(),
                          rc::gen::map(rc::gen::arbitrary<double>(), [](double d) { return to_text(d); }),
                          rc::gen::map(rc::gen::inRange(-1000, 1000), [](int v) { return std::to_string(v); }));
}

// A script holds one command per line, so a line break inside generated text would end its command
// early and turn the rest into a command of its own. Both kinds of break become spaces; other
// bytes stay as they are.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

bool reads(const Json& text) { return text.is_string() && to_number(text.get<std::string>()).has_value(); }

// The prefix has to stand at the very start and the whole remainder has to be a number: "Weapon:
// 11" leaves "11".
bool caption_reads(const Json& caption, const std::string& prefix) {
    const std::string c = caption.get<std::string>();
    return c.rfind(prefix, 0) == 0 && to_number(c.substr(prefix.size())).has_value();
}

bool tip_reads(std::string tip, const std::string& prefix, const std::string& suffix = "") {
    if (tip.rfind(prefix, 0) != 0) return false;
    // The length is tested first because the subtraction is unsigned and would wrap for a tip
    // shorter than the suffix. It also stops one character from counting for both ends: a prefix
    // ending in a space and a suffix beginning with one could otherwise share it, with no digits
    // between them.
    if (tip.size() < prefix.size() + suffix.size() || tip.substr(tip.size() - suffix.size()) != suffix) return false;
    tip.resize(tip.size() - suffix.size());
    std::string digits;
    // Tips group their thousands, so the commas go before the conversion: "1,234" is read as 1234.
    for (char c : tip.substr(prefix.size()))
        if (c != ',') digits += c;
    return to_number(digits).has_value();
}

// The upper end of inRange is left out: a script gets 1 to 24 random actions, rows run from 0 to
// 35, and the switch sees 0 to 4, with 4 falling to the default.
RC_GTEST_PROP(Robustness, NoTypedTextCrashesOrLeavesAnUnreadableNumber, ()) {
    const std::string tag = *rc::gen::elementOf(std::vector<std::string>{"warr", "mage", "seyan"});
    std::string script = "new " + tag + "\n";
    const int actions = *rc::gen::inRange(1, 25);
    for (int a = 0; a < actions; ++a) {
        const int row = *rc::gen::inRange(0, 36);
        switch (*rc::gen::inRange(0, 5)) {
            case 0: script += "base " + std::to_string(row) + " " + one_line(*typed_text()) + "\n"; break;
            case 1: script += "gear " + std::to_string(row) + " " + one_line(*typed_text()) + "\n"; break;
            case 2: script += "hover " + std::to_string(row) + "\n"; break;
            case 3: script += "hover level\n"; break;
            default: script += "click calculate\n"; break;
        }
    }
    // Whatever the random part did, the script closes with a calculation, a hover over each row
    // and the level, and a single dump, so the tips checked below were asked for after the last
    // edit.
    script += "click calculate\n";
    for (int i = 0; i < 36; ++i) script += "hover " + std::to_string(i) + "\n";
    script += "hover level\ndump\n";

    const auto run = test::run_script_text(script);
    RC_ASSERT(run.status == 0);
    RC_ASSERT(run.dumps.size() == 1u);
    const Json& s = run.dumps.back();

    const double xp = s["xp"].get<double>();
    // Infinity would pass the two checks that follow, since it is not below zero and equals its
    // own floor.
    RC_ASSERT(std::isfinite(xp));
    RC_ASSERT(xp >= 0);
    RC_ASSERT(xp == std::floor(xp));
    RC_ASSERT(s["bless"].is_number());
    RC_ASSERT(reads(s["level"]));
    RC_ASSERT(caption_reads(s["wv"], "Weapon: "));
    RC_ASSERT(caption_reads(s["arm"], "Armor: "));
    RC_ASSERT(caption_reads(s["spd"], "Speed: "));
    RC_ASSERT(caption_reads(s["ath"], "Athlete: "));
    RC_ASSERT(tip_reads(s["level_tip"], "Each point of negative experience is worth ", " experience."));
    for (int i = 0; i < 36; ++i) {
        const Json& r = s["rows"][i];
        RC_ASSERT(reads(r["base"]));
        RC_ASSERT(reads(r["gear"]));
        // The value can be taken without a test because the assertion on the same text has just
        // passed; a failed one ends the case.
        const double base = *to_number(r["base"].get<std::string>());
        RC_ASSERT(base >= r["start"].get<double>());
        RC_ASSERT(base <= r["cap"].get<double>());
        RC_ASSERT(tip_reads(r["tip"], "Experience spent on this skill: "));
        // Row 35 is excused from the `mods` text and from whole numbers only. Its base must still
        // read as a number and lie between `start` and `cap`, both ends included.
        if (i < 35) {
            RC_ASSERT(reads(r["mods"]));
            RC_ASSERT(base == std::floor(base));
            const double gear = *to_number(r["gear"].get<std::string>());
            RC_ASSERT(gear == std::floor(gear));
        }
    }
}

// The gear values sit near the largest finite double, with both signs, and are tried with each
// class. The closing search for the largest number looks for it anywhere in the speed caption, so
// a figure with a minus sign before it matches too.
TEST(Robustness, HugeProfessionGearKeepsEveryCaptionReadable) {
    for (const char* gear : {"1e308", "-1e308", "1.79769313486231e308"}) {
        for (const char* tag : {"warr", "mage", "seyan"}) {
            SCOPED_TRACE(std::string(tag) + " " + gear);
            const Json s = test::sheet_after(std::string("new ") + tag + "\ngear 35 " + gear +
                                             "\nbase 19 300\nclick calculate\nclick calculate");
            EXPECT_TRUE(s["bless"].is_number());
            EXPECT_TRUE(caption_reads(s["wv"], "Weapon: "));
            EXPECT_TRUE(caption_reads(s["arm"], "Armor: "));
            EXPECT_TRUE(caption_reads(s["spd"], "Speed: "));
            for (int i = 0; i < 35; ++i) EXPECT_TRUE(reads(s["rows"][i]["mods"])) << i;
            // An overflow shows as the largest number the program writes.
            EXPECT_NE(s["spd"].get<std::string>().find("1.79769313486231e+308"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace quorvel
