/*
 * Calls the explain command inside the test process, with string streams in place of standard
 * output and error. Each test starts from copies of the fixture builds in its folder; run passes a
 * file, row names and a format to cli::run_explain and leaves the texts in out_ and err_, which
 * the next call overwrites. Two tests go below that: one adds up the explanation's terms against
 * the loaded sheet, one hands a sheet altered in memory to cli::explain_sheet.
 */
#include "cli/explain_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_support.h"
#include "explain/explain.h"
#include "sheet/convert.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = fs::path(QUORVEL_FIXTURES);

// Text that is no number becomes -1e9, so a caption that does not parse shows up as a failed
// comparison.
double number(const std::string& text) { return to_number(text).value_or(-1e9); }
// The caption must hold ": ". In "Speed: 70" it stands at 5, so the text from 7 on, "70", is read.
double caption_number(const std::string& caption) { return number(caption.substr(caption.find(": ") + 2)); }

class ExplainCommand : public test::TempFolderTest {
protected:
    void SetUp() override {
        // copy_file fails on a target that exists, so each test must begin in a folder without
        // these names.
        for (const char* name : {"warrior.txt", "mage.txt", "seyan.txt", "short.txt", "damaged.txt"})
            fs::copy_file(kFixtures / name, name);
    }
    int run(const std::string& file, const std::vector<std::string>& rows, cli::Format format = cli::Format::text) {
        std::ostringstream out, err;
        const int status = cli::run_explain(file, rows, format, out, err);
        out_ = out.str();
        err_ = err.str();
        return status;
    }
    std::string out_;
    std::string err_;
};

// The terms add up, by the test's own sums, to the engine's figure in every
// row (hidden ones too) and every summary caption of the three builds.
TEST_F(ExplainCommand, TermsAddUpToTheEngineInEveryRowOfTheFixtures) {
    for (const char* file : {"warrior.txt", "mage.txt", "seyan.txt"}) {
        SCOPED_TRACE(file);
        const cli::Build loaded = cli::load_build(file);
        ASSERT_TRUE(loaded.sheet) << loaded.problem;
        const Sheet& s = *loaded.sheet;
        const explain::Explanation e = explain::explain(s);
        EXPECT_TRUE(e.agrees());
        for (int i = 0; i < kBonusRows; ++i) {
            SCOPED_TRACE(row_caption(i));
            const explain::RowTerms& r = e.rows[static_cast<std::size_t>(i)];
            double sum = r.base;
            // bless is read for stat rows, stat_part and limit for skill rows, so an explanation
            // must set them for those kinds.
            switch (r.kind) {
                case explain::RowKind::pool: sum += r.gear.bonus; break;
                case explain::RowKind::stat: sum += r.each_stat + r.gear.bonus + r.bless->share; break;
                // What the limit cuts off is taken away before gear is added. The warrior's Sword
                // has 45 + 29 = 74, within its limit of 135, so it loses nothing and comes to 74 +
                // 6 = 80.
                case explain::RowKind::skill: sum += r.stat_part->part - r.limit->lost + r.gear.bonus; break;
                case explain::RowKind::profession: ADD_FAILURE(); break;
            }
            EXPECT_EQ(sum, number(s.rows[static_cast<std::size_t>(i)].mods));
            EXPECT_EQ(r.bonus, s.bonus[static_cast<std::size_t>(i)]);
        }
        const explain::WeaponTerms& w = e.weapon;
        EXPECT_EQ(w.tens + w.constant + w.quarter, caption_number(s.wv));
        EXPECT_EQ(e.speed.stats + e.speed.athlete + e.speed.speed_part, caption_number(s.spd));
        const explain::ArmorTerms& a = e.armor;
        EXPECT_EQ(a.from_spells ? a.product / 20 : 14 + a.tens + a.quarter, caption_number(s.arm));
        EXPECT_EQ(e.athlete.athl, caption_number(s.ath));

        EXPECT_EQ(run(file, {}), 0);
        // The text output prints "not explained" beside a figure its terms do not reach, as the
        // altered sheet further down shows.
        EXPECT_EQ(out_.find("not explained"), std::string::npos);
        EXPECT_EQ(err_, "");
    }
}

TEST_F(ExplainCommand, NamedRowsOnlyEachOnceInTheOrderGiven) {
    // "sword" and "9" name the same row, so it is printed once, at the place of the first;
    // "WEAPON" shows that case does not matter.
    ASSERT_EQ(run("warrior.txt", {"WEAPON", "sword", "9", "Hitpoints"}), 0) << err_;
    // Skips the heading, up to the first blank line. Quotients are cut to whole numbers: (10 + 52
    // + 85) / 5 = 29.4 gives 29, and 54 / 4 = 13.5 gives 13.
    EXPECT_EQ(out_.substr(out_.find("\n\n") + 2),
              "Weapon: 67 = tens of the base 40 + constant 14 + Body Control 13\n"
              "  weapon row Sword, the first highest final value of Dagger 59, Hand to Hand 16, Sword 80, Two-Handed "
              "16, Staff 16\n"
              "  tens of the base 40 = 10 * Int(45 / 10)\n"
              "  constant 14 for Sword\n"
              "  Body Control 13 = Int(54 / 4)\n"
              "Sword: 80 = base 45 + stat part 29 + gear bonus 6\n"
              "  stat part 29 = Int((Intuition 10 + Agility 52 + Strength 85) / 5)\n"
              "  limit 135 = 3 * base: 74 within it\n"
              "  gear bonus 6 = gear 6, below its cap 22 = Int(0.5 * 45)\n"
              "Hitpoints: 50 = base 50 + gear bonus 0\n"
              "  gear bonus 0 = gear 0, below its cap 25 = Int(0.5 * 50)\n");
}

TEST_F(ExplainCommand, JsonHasTheSameTermsAsNumbers) {
    ASSERT_EQ(run("mage.txt", {}, cli::Format::json), 0) << err_;
    const auto j = nlohmann::json::parse(out_);
    EXPECT_EQ(j["class"], "mage");
    EXPECT_TRUE(j["level"].is_number());
    EXPECT_EQ(j["bless"]["source"], "maxing bless");
    EXPECT_EQ(j["rows"].size(), 24u);
    EXPECT_TRUE(j["agrees"].get<bool>());
    const auto& intuition = j["rows"][4];
    EXPECT_EQ(intuition["name"], "Intuition");
    EXPECT_EQ(intuition["final"], 140);
    EXPECT_EQ(intuition["gear"]["wasted"], 5);
    EXPECT_EQ(intuition["bless"]["share"], 35);
    EXPECT_EQ(j["summary"]["armor"]["value"], 37.4);
    EXPECT_EQ(j["summary"]["armor"]["spell_sum"], 342);
    EXPECT_EQ(j["waste"]["gear"][0]["name"], "Intuition");

    // Speed goes under summary and not into rows, so these two names give one row. Naming rows
    // also drops waste and the summary figures not asked for.
    ASSERT_EQ(run("seyan.txt", {"Hand to Hand", "speed"}, cli::Format::json), 0) << err_;
    const auto k = nlohmann::json::parse(out_);
    ASSERT_EQ(k["rows"].size(), 1u);
    EXPECT_EQ(k["rows"][0]["stat_part"]["value"], 53);
    EXPECT_EQ(k["rows"][0]["limit"]["rule"], "3 * base");
    EXPECT_EQ(k["summary"]["speed"]["value"], 142);
    EXPECT_FALSE(k["summary"].contains("weapon"));
    EXPECT_FALSE(k.contains("waste"));
}

TEST_F(ExplainCommand, TermsThatDoNotAddUpAreNamedAndEndInStatus1) {
    // A caption the engine did not write stands for a fault in either.
    cli::Build loaded = cli::load_build("warrior.txt");
    ASSERT_TRUE(loaded.sheet);
    // The sheet is not recalculated after these edits, so the terms still give Sword 80 and Speed
    // 72 against the 81 and 70 shown.
    loaded.sheet->rows[9].mods = "81";
    loaded.sheet->spd = "Speed: 70";
    std::ostringstream out, err;
    // Only Sword is asked for, yet the message names Speed too: the check reaches beyond the rows
    // printed.
    EXPECT_EQ(cli::explain_sheet("warrior.txt", *loaded.sheet, {"Sword"}, cli::Format::json, out, err), 1);
    EXPECT_EQ(err.str(), "quorvel-cli: warrior.txt: the terms do not add up to the figures shown for Sword, Speed\n");
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_FALSE(j["agrees"].get<bool>());
    EXPECT_EQ(j["rows"][0], nlohmann::json::parse(R"({"row":9,"name":"Sword","kind":"skill","hidden":false,)"
                                                  R"("final":81,"agrees":false,"terms_give":80})"));

    std::ostringstream text, text_err;
    EXPECT_EQ(cli::explain_sheet("warrior.txt", *loaded.sheet, {"speed"}, cli::Format::text, text, text_err), 1);
    EXPECT_NE(text.str().find("\nSpeed: 70, but its terms give 72: not explained\n"), std::string::npos);
}

TEST_F(ExplainCommand, ABadRowIsAUsageErrorBeforeTheFileIsRead) {
    for (const char* bad : {"xyz", "36", "-1", "", "Swords"}) {
        SCOPED_TRACE(bad);
        // missing.txt does not exist, so status 2 and not 1 proves that the names are checked
        // first. The valid Sword ahead of the bad name prints nothing.
        EXPECT_EQ(run("missing.txt", {"Sword", bad}), 2);
        EXPECT_EQ(out_, "");
        EXPECT_EQ(err_, "quorvel-cli: explain: '" + std::string(bad) +
                            "' is not a row (a row caption, an index 0..35, weapon, armor, speed or athlete)\n"
                            "Try 'quorvel-cli explain --help'.\n");
    }
}

TEST_F(ExplainCommand, AFileThatDoesNotLoadSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"missing.txt", "quorvel-cli: missing.txt: no such file\n"},
        {"damaged.txt", "quorvel-cli: damaged.txt: the Hardcore field is not 0, 1 or 2, line 2\n"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(run(file, {}), 1);
        EXPECT_EQ(out_, "");
        EXPECT_EQ(err_, message);
    }
}

}  // namespace
}  // namespace quorvel
