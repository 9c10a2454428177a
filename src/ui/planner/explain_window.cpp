/*
 * Shows how a row's value, or the summary's values, come about, and keeps up with the sheet while
 * the window is visible. Both explain and follow lead to show_figures, which recalculates a copy
 * of the sheet, writes the explanation as text and fills the headline, table and waste list from
 * it. That text is kept in text_, where it serves both as what Copy puts on the clipboard and as
 * the test for whether anything has to be rebuilt. The event filter makes the copy key in the
 * table or the list copy the whole text too.
 */
#include "ui/planner/explain_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sstream>
#include <vector>

#include "explain/explain.h"
#include "explain/explain_table.h"
#include "recalc/recalc.h"
#include "ui/common/sheet_host.h"
#include "ui/common/shortcuts.h"

namespace quorvel::ui {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Every term is shown, each under the term it makes: the table opens and
// closes nothing, so it draws no branches to click.
class TermTable : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

QTreeWidgetItem* term_item(QTreeWidgetItem* item, const explain::TermRow& r) {
    item->setText(0, qs(r.term));
    item->setText(1, qs(r.value));
    item->setText(2, qs(r.how));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void add_terms(QTreeWidgetItem* parent, const std::vector<explain::TermRow>& rows) {
    // Goes down before it goes on: each row's item is made under its parent, then its parts under
    // that item, to any depth. A row without parts ends the recursion.
    for (const explain::TermRow& r : rows) {
        add_terms(term_item(new QTreeWidgetItem(parent), r), r.parts);
    }
}

// The waste list's lines, without its heading.
QStringList waste_lines(const std::string& waste) {
    QStringList lines = qs(waste).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line that is not empty is taken for the heading. With nothing but a heading the
    // result is empty, which show_figures turns into "none".
    if (!lines.isEmpty()) lines.removeFirst();
    for (QString& line : lines) line = line.trimmed();
    return lines;
}

// Update also releases the focus lock of the row whose box was clicked into;
// the lock is no figure, and the player has typed nothing for it.
bool waits_for_update(const Sheet& shown, const Sheet& updated) {
    // Works on a copy in which the two lock flags are made equal to the updated ones, so that the
    // comparison below sees only other differences. If up_enabled of one row is all that differs,
    // the answer is false; a changed figure still gives true. Both sheets must have the same
    // number of rows, as one index serves both; show_figures makes the second from a copy of the
    // first.
    Sheet unlocked = shown;
    for (std::size_t i = 0; i < unlocked.rows.size(); ++i) {
        unlocked.rows[i].up_enabled = updated.rows[i].up_enabled;
        unlocked.rows[i].down_enabled = updated.rows[i].down_enabled;
    }
    return !(unlocked == updated);
}

}  // namespace

// The sheet's widget is the parent, so it deletes this window with itself, while Qt::Window still
// makes it a window of its own.
ExplainWindow::ExplainWindow(SheetHost* sheet) : QWidget(sheet, Qt::Window), sheet_(sheet) {
    setObjectName(QStringLiteral("explain"));
    pending_ = new QLabel(QString::fromLatin1(kPendingText), this);
    pending_->setObjectName(QStringLiteral("pending"));
    pending_->setWordWrap(true);
    // Its room is kept while it is hidden: the table below it stays put.
    QSizePolicy keep_room = pending_->sizePolicy();
    keep_room.setRetainSizeWhenHidden(true);
    pending_->setSizePolicy(keep_room);
    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("headline"));
    headline_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headline_->setAccessibleName(QStringLiteral("Build"));
    terms_ = new TermTable(this);
    terms_->setObjectName(QStringLiteral("terms"));
    terms_->setHeaderLabels({QStringLiteral("Term"), QStringLiteral("Value"), QStringLiteral("How it comes about")});
    terms_->setRootIsDecorated(false);
    // This stops only the user from opening and closing items; expandAll in show_figures still
    // works.
    terms_->setItemsExpandable(false);
    terms_->setUniformRowHeights(true);
    terms_->setAlternatingRowColors(true);
    terms_->header()->setStretchLastSection(true);
    terms_->setAccessibleName(QStringLiteral("Terms table"));
    terms_->setAccessibleDescription(
        QStringLiteral("The value, each term that adds up to it with its figure and how it comes about"));
    auto* waste_title = new QLabel(QStringLiteral("Waste of the whole build"), this);
    waste_ = new QListWidget(this);
    waste_->setObjectName(QStringLiteral("waste"));
    waste_->setWordWrap(true);
    // Lines wrap to the list's width, as there is no horizontal scroll bar, so they must be laid
    // out again whenever that width changes.
    waste_->setResizeMode(QListView::Adjust);
    waste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    waste_->setAccessibleName(QStringLiteral("Waste list"));
    waste_->setAccessibleDescription(QStringLiteral("Waste of the whole build"));
    waste_title->setBuddy(waste_);
    auto* copy = new QPushButton(QStringLiteral("&Copy"), this);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setToolTip(QStringLiteral("Copies the explanation as quorvel-cli explain writes it"));
    copy->setAccessibleName(QStringLiteral("Copy"));
    copy->setAccessibleDescription(copy->toolTip());
    // Ctrl+C copies the whole explanation wherever the focus is in the window.
    auto* copy_key = new QAction(this);
    copy_key->setShortcut(QKeySequence::Copy);
    copy_key->setShortcutContext(Qt::WindowShortcut);
    addAction(copy_key);
    auto* close_key = new QAction(this);
    close_key->setShortcut(QKeySequence(Qt::Key_Escape));
    close_key->setShortcutContext(Qt::WindowShortcut);
    addAction(close_key);
    connect(close_key, &QAction::triggered, this, &QWidget::close);
    // The table and the list would copy only the cell under the cursor.
    terms_->installEventFilter(this);
    waste_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pending_);
    layout->addWidget(headline_);
    layout->addWidget(terms_, 3);
    layout->addWidget(waste_title);
    layout->addWidget(waste_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    layout->addLayout(buttons);
    resize(660, 620);
    connect(sheet_, &SheetHost::sheet_changed, this, &ExplainWindow::follow);
    connect(copy, &QPushButton::clicked, this, &ExplainWindow::copy);
    connect(copy_key, &QAction::triggered, this, &ExplainWindow::copy);
}

// The row must be a valid index into the sheet's rows, since show_figures uses it unchecked to
// find the name. The figures are worked out at once, even while the window is still hidden, so a
// caller can fill it before showing it.
void ExplainWindow::explain(std::optional<int> row) {
    row_ = row;
    show_figures();
}

void ExplainWindow::follow() {
    // A hidden window keeps the text and figures it had when the sheet changes, so explain has to
    // be called again to bring them up to date.
    if (isVisible()) show_figures();
}

void ExplainWindow::show_figures() {
    // The sheet as Update would leave it.
    Sheet updated = sheet_->sheet();
    // Recalculates the copy only: the sheet the user sees keeps its older figures until Update is
    // pressed, and the pending line tells of the difference.
    calculate_Click(updated);
    const bool pending = waits_for_update(sheet_->sheet(), updated);
    const explain::Explanation e = explain::explain(updated);
    std::vector<explain::Item> items;
    if (row_)
        items.push_back(*row_);
    else
        items = {explain::Summary::weapon, explain::Summary::armor, explain::Summary::speed, explain::Summary::athlete};
    std::ostringstream terms, waste;
    // The two parts are written apart because the waste list is filled from its own part, while
    // the text to copy joins both.
    explain::write_text(e, items, terms);
    explain::write_waste(e, waste);
    const QString text = qs(terms.str() + '\n' + waste.str());

    const QString subject =
        row_ ? qs(sheet_->sheet().rows[static_cast<std::size_t>(*row_)].name) : QStringLiteral("the summary");
    setWindowTitle(QStringLiteral("%1: %2").arg(sheet_->windowTitle(), subject));
    pending_->setVisible(pending);
    // The title and the pending line are set before this return because they can change while the
    // text does not: pressing Update makes the sheet catch up with the same explanation, and the
    // pending line must then go. Stopping here also spares the table and the list a rebuild, which
    // would lose the user's selection and scroll position.
    if (text == text_) return;
    text_ = text;
    // The headline is the text's own: class, level and experience, then the ticks.
    headline_->setText(text.section(QLatin1Char('\n'), 0, 1));
    headline_->setAccessibleDescription(headline_->text());
    terms_->clear();
    // The top rows are set in bold and their parts are added below in the normal font. The items
    // belong to the tree, so the clear above has deleted those of the last explanation.
    for (const explain::TermRow& r : explain::term_table(e, items)) {
        QTreeWidgetItem* item = term_item(new QTreeWidgetItem(terms_), r);
        QFont bold = item->font(0);
        bold.setBold(true);
        for (int c = 0; c < 3; ++c) item->setFont(c, bold);
        add_terms(item, r.parts);
    }
    terms_->expandAll();
    // Done after the items are expanded, so that the widths take in the nested terms as well. The
    // last column needs no width, as it stretches over what is left.
    terms_->resizeColumnToContents(0);
    terms_->resizeColumnToContents(1);
    waste_->clear();
    const QStringList lines = waste_lines(waste.str());
    waste_->addItems(lines.isEmpty() ? QStringList{QStringLiteral("none")} : lines);
}

bool ExplainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends this event before a shortcut fires, to let the focused widget claim the key for
    // itself. Ignoring it and returning true keeps the table or list from claiming a key that
    // claims_shortcut picks out, so the shortcut can still run.
    if (event->type() == QEvent::ShortcutOverride && claims_shortcut(this, static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    // A copy key that arrives as an ordinary key press is handled here, before the view can put
    // its current cell on the clipboard.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Asks whether the label itself was hidden, not whether it is on screen, so the answer also holds
// while the window is closed.
bool ExplainWindow::pending_shown() const { return !pending_->isHidden(); }

void ExplainWindow::copy() const { QGuiApplication::clipboard()->setText(text_); }

}  // namespace quorvel::ui
