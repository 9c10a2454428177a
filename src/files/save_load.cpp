#include "files/save_load.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "commands/commands.h"
#include "sheet/recalc.h"

namespace quorvel {
namespace {

// Qt reads a name that starts with ':' as one of its built-in resources; the
// user always means a file, so such a name is taken relative to the folder.
QString file_name(const std::string& name) {
    QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (n.startsWith(QLatin1Char(':'))) n.prepend(QLatin1String("./"));
    return n;
}

void apply(Sheet& s, const CharacterFile& file) {
    // Each box's own handler runs as the state lands, before the rows come in,
    // so a Hardcore file raises the pools' cap before their values arrive.
    set_hc_state(s, file.hc);
    set_maxbless_state(s, file.maxbless);
    s.athl = file.athl;
    for (std::size_t i = 0; i < file.rows.size(); ++i) {
        s.rows[i].base = file.rows[i].first;
        s.rows[i].gear = file.rows[i].second;
    }
}

}  // namespace

std::optional<std::string> read_file_bytes(const std::string& name) {
    // A character file is a few hundred bytes; a name such as /dev/zero must not
    // keep the sheet reading for ever.
    constexpr qint64 kLargestFile = 16 * 1024 * 1024;
    QFile f(file_name(name));
    if (name.empty() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const qint64 got = f.read(chunk, sizeof chunk);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (static_cast<qint64>(bytes.size()) > kLargestFile) return std::nullopt;
    }
    return bytes;
}

bool write_file_atomically(const std::string& name, std::string_view bytes) {
    if (name.empty()) return false;
    QSaveFile f(file_name(name));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const auto size = static_cast<qint64>(bytes.size());
    // Qt 6.4's commit() can report success after a failed final flush and put an
    // empty file in place of the old one: check every step before committing.
    if (f.write(bytes.data(), size) != size || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

void save_Click(Sheet& s, Prompter& prompter) {
    if (!prompter.ask_ok_cancel(kConfirmSaveTitle, kConfirmSaveText)) return;
    calculate_Click(s);
    if (!write_file_atomically(s.model, character_file_text(s))) {
        prompter.tell(kSaveFailedTitle, kSaveFailedText);
        set_model_text(s, "");
    }
}

void load_Click(Sheet& s, Prompter& prompter) {
    const auto bytes = read_file_bytes(s.model);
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
