#include "files/file_commands.h"

#include "commands/commands.h"
#include "files/character_file.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"

namespace quorvel {
namespace {

void apply(Sheet& s, const CharacterFile& file) {
    // Each box's own handler runs as its state lands, before the rows come in,
    // so a Hardcore file raises the pools' cap before their values arrive.
    set_hc_state(s, file.hc);
    set_maxbless_state(s, file.maxbless);
    // Kept as the planner writes it (15 significant digits), so that a build
    // from a hand-made file saves and loads back to exactly itself.
    s.athl = shown_value(file.athl);
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        s.rows[i].base = file.rows[i].first;
        s.rows[i].gear = file.rows[i].second;
    }
}

}  // namespace

void save_Click(Sheet& s, Prompter& prompter, FileAccess& files) {
    if (!prompter.ask_ok_cancel(kConfirmSaveTitle, kConfirmSaveText)) return;
    calculate_Click(s);
    if (!files.write(s.model, character_file_text(s))) {
        prompter.tell(kSaveFailedTitle, kSaveFailedText);
        set_model_text(s, "");
    }
}

void load_Click(Sheet& s, Prompter& prompter, FileAccess& files) {
    const auto bytes = files.read(s.model);
    const ReadResult read = bytes ? read_character_file(*bytes, s.rules().tag) : ReadResult{};
    switch (read.status) {
        case ReadStatus::ok: apply(s, read.file); break;
        case ReadStatus::wrong_class: prompter.tell(kLoadFailedTitle, kWrongClassText); break;
        case ReadStatus::failed: prompter.tell(kLoadFailedTitle, kLoadFailedText); break;
    }
    if (s.athl > 0) s.athdown_visible = true;
    if (s.athl < 30) s.athup_visible = true;
    calculate_Click(s);
}

}  // namespace quorvel
