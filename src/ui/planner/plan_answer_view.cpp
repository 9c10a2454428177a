/*
 * Lays out a plan's report as a verdict and three tables in a scroll area, and keeps the report's
 * text for the clipboard. The constructor builds the widgets once and ends with the empty state;
 * after that show_report refills them for each new answer or clears them. Each table is given the
 * full height of its rows, so the tables never scroll themselves and the area around them does.
 * The text comes from the caller beside the report, and copying uses that text alone, not what the
 * tables hold.
 */
#include "ui/planner/plan_answer_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvel::ui {
namespace {

// Room for the answer of a plan of a few targets: its tables read without
// scrolling, each figure in full.
constexpr int kAnswerColumns = 50;
constexpr int kAnswerLines = 28;

// The columns' width, and as high as the content where the screen allows.
QSize answer_hint(const QScrollArea* area) {
    // The area asks for the larger of a fixed room and what its content wants, so a short answer
    // does not shrink it. With digits 8 pixels wide the room is 400 across; content of 460 and a
    // scroll bar of 14 give 474. The bar's width is added even when no bar shows, so that its
    // appearance does not narrow the content.
    const QFontMetrics m(area->font());
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    const QSize content = area->widget()->sizeHint();
    return {std::max(m.horizontalAdvance(QLatin1Char('0')) * kAnswerColumns, content.width()) + bar,
            std::max(m.lineSpacing() * kAnswerLines, content.height() + 2 * area->frameWidth())};
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// A table of the answer: read-only, as high as its rows, the figures right-aligned.
QTableWidget* answer_table(QWidget* parent, const char* name, const QString& accessible) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setAccessibleName(accessible);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the next widget instead of walking through its cells.
    t->setTabKeyNavigation(false);
    t->setAlternatingRowColors(true);
    t->setWordWrap(false);  // a row a line, its name never broken
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither scroll bar is needed for the rows, as fill sets the height to hold all of them.
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return t;
}

// The heading decides the number of columns, so each row must have at least that many cells. A
// table with neither heading nor rows is a valid input: it empties the widget and hides it.
void fill(QTableWidget* t, const answers::ReportTable& r) {
    t->clear();
    t->setColumnCount(static_cast<int>(r.heading.size()));
    t->setRowCount(static_cast<int>(r.rows.size()));
    QStringList heading;
    for (const std::string& h : r.heading) heading << qs(h);
    // Must come before the alignment loop: it creates the header items that the loop gets by
    // horizontalHeaderItem, which gives null for a column without one.
    t->setHorizontalHeaderLabels(heading);
    for (int c = 1; c < t->columnCount(); ++c)
        t->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int row = 0; row < t->rowCount(); ++row)
        for (int c = 0; c < t->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(qs(r.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)]));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item, and the next fill deletes it through clear.
            t->setItem(row, c, item);
        }
    QHeaderView* h = t->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The name column takes the width the figures leave. The check is needed because an empty
    // report has no section 0 to set.
    if (t->columnCount() > 0) h->setSectionResizeMode(0, QHeaderView::Stretch);
    // Starts with the header and the frame at top and bottom, then adds each row as it really is.
    // A header of 24, a frame of 1 and three rows of 20 make 86.
    int height = h->sizeHint().height() + 2 * t->frameWidth();
    for (int row = 0; row < t->rowCount(); ++row) height += t->rowHeight(row);
    t->setFixedHeight(height);
    t->setVisible(t->rowCount() > 0);
}

}  // namespace

PlanAnswerView::PlanAnswerView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("answer"));
    // The hint is taken from answer_hint each time a layout asks, so it follows the content as the
    // answer changes.
    area_ = new HintedScrollArea(this, answer_hint);
    area_->setObjectName(QStringLiteral("answer_area"));
    area_->setAccessibleName(QStringLiteral("Answer"));
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes straight to the tables inside, without a stop at the area around them.
    area_->setFocusPolicy(Qt::NoFocus);
    auto* answer = new QWidget(area_);
    verdict_ = new QLabel(answer);
    verdict_->setObjectName(QStringLiteral("verdict"));
    verdict_->setAccessibleName(QStringLiteral("Verdict"));
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    changes_ = answer_table(answer, "changes", QStringLiteral("Rows that change"));
    values_ = answer_table(answer, "values", QStringLiteral("Values before and after"));
    own_ = answer_table(answer, "own", QStringLiteral("What each target costs on its own"));
    auto* column = new QVBoxLayout(answer);
    column->addWidget(verdict_);
    column->addWidget(changes_);
    column->addWidget(values_);
    column->addWidget(own_);
    column->addStretch();
    area_->setWidget(answer);
    // The button is made and connected here but not put in this view's layout; the window that
    // owns the view places it through copy_button.
    copy_ = new QPushButton(QStringLiteral("Cop&y"), this);
    copy_->setObjectName(QStringLiteral("copy"));
    copy_->setAccessibleName(QStringLiteral("Copy the answer"));
    copy_->setToolTip(QStringLiteral("Copies the answer as quorvel-cli plan writes it"));
    // A table would copy only its cell.
    for (QTableWidget* t : {changes_, values_, own_}) t->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_, 1);
    connect(copy_, &QPushButton::clicked, this, &PlanAnswerView::copy);
    // Comes last because it writes to the label, the tables and the button made above.
    show_report(nullptr, {});
}

// A null report brings back the opening hint and hides all three tables. The report is read only
// during the call, so the caller may let it go afterwards; the text is kept.
void PlanAnswerView::show_report(const answers::PlanReport* report, const QString& text) {
    text_ = text;
    const QString verdict =
        report ? qs(report->question + '\n' + report->verdict + '\n' + report->experience)
               : QStringLiteral(
                     "The answer shows here: list the targets, or choose the most of one name, and press "
                     "Plan.");
    verdict_->setText(verdict);
    verdict_->setAccessibleDescription(verdict);
    const answers::ReportTable none;
    fill(changes_, report ? report->changes : none);
    fill(values_, report ? report->values : none);
    fill(own_, report ? report->own : none);
    // Follows the text, not the report: with an empty text there is nothing to copy, whatever the
    // tables show.
    copy_->setEnabled(!text_.isEmpty());
    // Laid out at once: what is read of the answer is what is shown.
    area_->widget()->layout()->activate();
    // Gives the content its new height before this returns. PlanWindow::done reads that height
    // straight afterwards to decide how far the window should grow, and would otherwise measure
    // the previous answer.
    area_->widget()->adjustSize();
}

void PlanAnswerView::copy() const {
    // With no answer the clipboard keeps what it had.
    if (!text_.isEmpty()) QGuiApplication::clipboard()->setText(text_);
}

bool PlanAnswerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy();
        // The key counts as handled even when there was no text to copy, so the table does not
        // copy a cell instead.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel::ui
