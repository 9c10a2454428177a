#include "save_load.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

namespace quorvel {
namespace {

// Qt reads a name that starts with ':' as one of its built-in resources; the
// user always means a file, so such a name is taken relative to the folder.
QString file_name(const std::string& name) {
    QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (n.startsWith(QLatin1Char(':'))) n.prepend(QLatin1String("./"));
    return n;
}

}  // namespace

std::optional<std::string> DiskFiles::read(const std::string& name) {
    // A character file is a few hundred bytes; anything far larger is not one.
    constexpr qint64 kLargestFile = qint64{16} * 1024 * 1024;
    if (name.empty()) return std::nullopt;
    const QString path = file_name(name);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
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

bool DiskFiles::write(const std::string& name, std::string_view bytes) {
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

void save_Click(Sheet& sheet, Prompter& prompter) {
    DiskFiles disk;
    save_Click(sheet, prompter, disk);
}

void load_Click(Sheet& sheet, Prompter& prompter) {
    DiskFiles disk;
    load_Click(sheet, prompter, disk);
}

}  // namespace quorvel
