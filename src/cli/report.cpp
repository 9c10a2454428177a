/*
 * Prints one saved character as a plain text table. The file is read here first for the class tag
 * in its first field, because a sheet of the right class has to exist before load_Click can fill
 * it. Boxes raised during that load are collected instead of shown, and a single one ends the
 * report with status 1. Otherwise the heading, the rows the class can use and the closing summary
 * lines go to `out`.
 */
#include <iomanip>
#include <optional>
#include <ostream>

#include "cli/driver.h"
#include "files/save_load.h"
#include "sheet/convert.h"
#include "sheet/recalc.h"

namespace quorvel::cli {
namespace {

class CollectingPrompter : public Prompter {
public:
    // Refuses every question, so a load that asks for a confirmation does not get one. The
    // question itself is not recorded.
    bool ask_ok_cancel(std::string_view, std::string_view) override { return false; }
    void tell(std::string_view title, std::string_view text) override {
        messages.push_back({std::string(title), std::string(text)});
    }
    std::vector<Message> messages;
};

const char* state_word(std::int16_t state) {
    switch (state) {
        case 0: return "no";
        case 1: return "yes";
        default: return "greyed";
    }
}

std::optional<Sheet> load_for_report(const std::string& file, std::ostream& err) {
    const auto bytes = DiskFiles().read(file);
    const auto tag = bytes ? first_field(*bytes) : std::nullopt;
    if (!tag) {
        err << kLoadFailedTitle << ": " << kLoadFailedText << '\n';
        return std::nullopt;
    }
    const auto id = class_from_tag(*tag);
    if (!id) {
        err << kLoadFailedTitle << ": " << kWrongClassText << '\n';
        return std::nullopt;
    }
    Sheet sheet = new_sheet(*id);
    sheet.model = file;
    CollectingPrompter prompter;
    load_Click(sheet, prompter);
    // A collected message is what tells of a failed load, so the sheet is dropped here even if
    // part of it was filled.
    if (!prompter.messages.empty()) {
        for (const Message& m : prompter.messages) err << m.title << ": " << m.text << '\n';
        return std::nullopt;
    }
    return sheet;
}

}  // namespace

int run_report(const std::string& file, std::ostream& out, std::ostream& err) {
    const auto loaded = load_for_report(file, err);
    if (!loaded) return 1;
    const Sheet& s = *loaded;
    out << s.rules().caption << ", level " << s.level << ", experience " << group_thousands(s.xp) << '\n';
    out << "Hardcore: " << state_word(s.hc) << ", Maxing Bless: " << state_word(s.maxbless) << '\n';
    out << '\n';
    out << std::left << std::setw(14) << "Row" << std::right << std::setw(7) << "Base" << std::setw(7) << "Gear"
        << std::setw(7) << "Final" << '\n';
    for (int i = 0; i < kRows; ++i) {
        if (is_hidden_row(s.id(), i)) continue;
        const Row& r = s.rows[static_cast<std::size_t>(i)];
        // Rows from kBonusRows on have no final value; their last cell is printed blank.
        out << std::left << std::setw(14) << r.name << std::right << std::setw(7) << r.base << std::setw(7) << r.gear
            << std::setw(7) << (i < kBonusRows ? r.mods : "");
        if (i == kProfession) out << "  (gear: + to each stat)";
        out << '\n';
    }
    out << '\n' << s.wv << '\n' << s.arm << '\n' << s.spd << '\n' << s.ath << '\n';
    return 0;
}

}  // namespace quorvel::cli
