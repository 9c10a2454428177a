#pragma once
// Builds that travel in and out of the windows: a sheet's build code and link
// on the clipboard, and a code, a link or a character file that is pasted,
// dropped or named on the command line, read as Load reads a file.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "sheet/sheet.h"

class QMimeData;
class QWidget;

namespace quorvel::ui {

// The build code and the link of a sheet as Save would write it.
QString code_of(const Sheet& sheet);
QString link_of(const Sheet& sheet);

// What a paste or a drop brings: a character file for each local file, else
// its text; nothing when it holds neither.
QStringList sources_of(const QMimeData* data);

// Makes `window` take dropped builds: each file, code or link dropped on it,
// outside the boxes that take a drop of text themselves, goes to `open`.
void take_dropped_builds(QWidget* window, std::function<void(const QString&)> open);

// Whether a pasted text is meant as a code or a link, not as typing.
bool is_code_text(const QString& text);
// The clipboard's text when it is meant so; nothing otherwise.
std::optional<QString> pasted_code();

// A build read from a code, a link or a file, or what to tell the player in a
// message box when it does not read ("This build code is damaged.", "Cannot
// open builds: a folder, not a file.").
struct Opened {
    std::optional<Sheet> sheet;
    std::string bytes;                // the file's, as Load reads them
    std::optional<std::string> file;  // the file's name, for the model box
    QString problem;
};
Opened open_source(const QString& source);

// The title of the message box that says why a build does not open.
inline constexpr const char* kOpenTitle = "Open";

}  // namespace quorvel::ui
