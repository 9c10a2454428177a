/*
 * Explains one row or the summary of a sheet as it stands after a recalculation. explain() stores
 * the subject and fills the window; each sheet_changed then refills it through follow() for the
 * same subject. Both take their text and the pending notice from explain_text(), which works on a
 * copy, so the sheet window's own figures stay untouched.
 */
#include "ui/explain_window.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <sstream>
#include <vector>

#include "explain/explain.h"
#include "recalc/recalc.h"
#include "ui/sheet_window.h"

namespace quorvel::ui {

ExplainText explain_text(const Sheet& sheet, std::optional<int> row) {
    Sheet updated = sheet;
    calculate_Click(updated);
    const explain::Explanation e = explain::explain(updated);
    std::vector<explain::Item> items;
    if (row)
        items.push_back(*row);
    else
        items = {explain::Summary::weapon, explain::Summary::armor, explain::Summary::speed, explain::Summary::athlete};
    std::ostringstream out;
    explain::write_text(e, items, out);
    out << '\n';
    explain::write_waste(e, out);
    // Any field the recalculation changed, not only a base or gear text, makes the text pending.
    return {out.str(), !(updated == sheet)};
}

ExplainWindow::ExplainWindow(SheetWindow* sheet) : QWidget(sheet, Qt::Window), sheet_(sheet) {
    setObjectName(QStringLiteral("explain"));
    pending_ = new QLabel(QString::fromLatin1(kPendingText), this);
    pending_->setObjectName(QStringLiteral("pending"));
    pending_->setWordWrap(true);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("terms"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pending_);
    layout->addWidget(text_);
    resize(640, 480);
    connect(sheet_, &SheetWindow::sheet_changed, this, &ExplainWindow::follow);
}

void ExplainWindow::explain(std::optional<int> row) {
    row_ = row;
    show_figures();
}

// While hidden the text may go stale; explain() refills it whether or not the window is visible.
void ExplainWindow::follow() {
    if (isVisible()) show_figures();
}

void ExplainWindow::show_figures() {
    const ExplainText e = explain_text(sheet_->sheet(), row_);
    const QString subject = row_ ? QString::fromStdString(sheet_->sheet().rows[static_cast<std::size_t>(*row_)].name)
                                 : QStringLiteral("the summary");
    setWindowTitle(QStringLiteral("%1: %2").arg(sheet_->windowTitle(), subject));
    pending_->setVisible(e.pending);
    const QString text = QString::fromStdString(e.text);
    // Setting the text resets cursor and scroll position, so an unchanged explanation is left
    // alone.
    if (text_->toPlainText() != text) text_->setPlainText(text);
}

QString ExplainWindow::text() const { return text_->toPlainText(); }

// Reads the label's own hidden state, so the answer holds even while the window is not on screen.
bool ExplainWindow::pending_shown() const { return !pending_->isHidden(); }

}  // namespace quorvel::ui
