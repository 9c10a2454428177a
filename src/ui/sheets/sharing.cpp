/*
 * Turns a sheet into a build code or link, and turns text or dropped data back into a sheet. Going
 * out, code_of and link_of both encode the bytes from saved_bytes. Coming in, sources_of reduces
 * mime data to plain strings, DropFilter passes each to a callback, and open_source reads one
 * string into an Opened that holds either a sheet or a problem to show.
 */
#include "ui/sheets/sharing.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "answers/source.h"
#include "files/build_code.h"
#include "files/character_file.h"
#include "recalc/recalc.h"

namespace quorvel::ui {
namespace {

// Recalculates a copy, so that typed texts are taken in for the encoding while the caller's own
// sheet stays as it was.
std::string saved_bytes(const Sheet& sheet) {
    Sheet s = sheet;
    calculate_Click(s);
    return character_file_text(s);
}

// A filter rather than overrides, so that the planner's windows, which know
// nothing of opening builds, take drops as the sheets do.
class DropFilter : public QObject {
public:
    // The window is the filter's parent: Qt deletes the filter with it, and parent() tells whose
    // events to handle.
    DropFilter(QWidget* window, std::function<void(const QString&)> open) : QObject(window), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDropEvent*>(event);
                if (sources_of(drag->mimeData()).isEmpty())
                    drag->ignore();
                else
                    drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList sources = sources_of(drop->mimeData());
                drop->acceptProposedAction();
                for (const QString& source : sources) open_(source);
                return true;
            }
            default: return false;
        }
    }

private:
    std::function<void(const QString&)> open_;
};

}  // namespace

void take_dropped_builds(QWidget* window, std::function<void(const QString&)> open) {
    window->setAcceptDrops(true);
    window->installEventFilter(new DropFilter(window, std::move(open)));
}

QString code_of(const Sheet& sheet) { return QString::fromStdString(build_code(saved_bytes(sheet))); }

QString link_of(const Sheet& sheet) { return QString::fromStdString(build_link(saved_bytes(sheet))); }

QStringList sources_of(const QMimeData* data) {
    QStringList sources;
    if (!data) return sources;
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile())
                sources << url.toLocalFile();
            else if (url.scheme() == QLatin1String("quorvel"))
                sources << url.toString();
        }
    }
    // Text counts only when no URL gave a source, since a dragged file often carries its path as
    // text too and would open twice. Trimming just tests for blank text; the source keeps its
    // spaces.
    if (sources.isEmpty() && data->hasText() && !data->text().trimmed().isEmpty()) sources << data->text();
    return sources;
}

bool is_code_text(const QString& text) {
    // The length test comes first, so an oversized clipboard is never converted.
    return text.size() <= static_cast<qsizetype>(kLongestCodeText) && looks_like_code(text.toStdString());
}

std::optional<QString> pasted_code() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!is_code_text(text)) return std::nullopt;
    return text;
}

Opened open_source(const QString& source) {
    Opened o;
    // Refused unread: no code is this long, and a file name never is.
    if (source.size() > static_cast<qsizetype>(kLongestCodeText)) {
        o.problem = QStringLiteral("This text is too long to be a build code.");
        return o;
    }
    const std::string text = source.toStdString();
    const answers::Build b = answers::load_build(text);
    const bool code = answers::names_a_code(text);
    if (!b.sheet) {
        // The two-argument arg() fills both places in one pass, so a file name containing %2 stays
        // as it is.
        o.problem = code ? QString::fromStdString(b.problem)
                         : QStringLiteral("Cannot open %1: %2.").arg(source, QString::fromStdString(b.problem));
        return o;
    }
    o.sheet = b.sheet;
    o.bytes = b.bytes;
    if (!code) o.file = text;
    return o;
}

}  // namespace quorvel::ui
