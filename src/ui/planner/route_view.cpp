/*
 * Works out, away from the window's own drawing, a route of base raises from the current sheet to
 * a planned build, then shows it as a table, a chart and a next step to apply. A run begins in
 * restart, which takes a recalculated copy of the sheet as the starting point and hands copies to
 * the worker; progress and the result come back as posted closures, and done fills the table,
 * chart and status. The count of applied steps ties the finished route to the live sheet: the next
 * step is offered only while the sheet's bases equal the starting build with that many steps
 * applied.
 */
#include "ui/planner/route_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "plan/plan.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "sheet/rules.h"
#include "ui/common/sheet_host.h"
#include "ui/common/worker.h"
#include "ui/planner/chart_axis.h"
#include "ui/planner/window_fit.h"

namespace quorvel::ui {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The flags leave out editing, so the table can be selected from but not typed into. The caller
// passes the item to the table, which then owns it.
QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The row is used as an index without a check, so it must be a valid row of this sheet.
QString row_name(const Sheet& s, int row) { return qs(s.rows[static_cast<std::size_t>(row)].name); }

QString steps_text(std::size_t n) { return n == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(n); }

// A goal's name as a heading: "Weapon", "Sword".
QString heading(const plan::Goal& g) {
    // Only the first letter is raised, and only when there is one: indexing an empty name would be
    // out of range.
    QString name = qs(plan::goal_name(g));
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// The series' colours, each readable on the chart's panel, light or dark.
struct Colours {
    // In the order the two initialisers of colours_on fill them: the route's line and its
    // milestone marks, the dashed envelope, and the marks that lie below it.
    QColor route, envelope, gap;
};

// Lightness runs from 0 to 255, so a panel below the middle counts as dark and gets the paler set:
// 127 is dark, 128 is light.
Colours colours_on(const QColor& panel) {
    if (panel.lightness() < 128) return {QColor(0x7a, 0xb4, 0xff), QColor(0xbb, 0xbb, 0xbb), QColor(0xff, 0x78, 0x70)};
    return {QColor(0x1f, 0x5f, 0xaf), QColor(0x66, 0x66, 0x66), QColor(0xc0, 0x28, 0x28)};
}

// The series comes back without a parent. The caller must either add it to a chart, which takes it
// over, or delete it.
QScatterSeries* hollow_marks(const QString& name, QScatterSeries::MarkerShape shape, double size, const QColor& c) {
    auto* s = new QScatterSeries;
    s->setName(name);
    s->setMarkerShape(shape);
    s->setMarkerSize(size);
    s->setBrush(Qt::NoBrush);
    s->setPen(QPen(c, 1.5));
    return s;
}

}  // namespace

// The sheet's host is kept as a plain pointer and read for as long as the view lives, so it must
// outlive the view. The worker is a child of this window.
RouteView::RouteView(SheetHost* sheet, QWidget* parent)
    : QWidget(parent, Qt::Window), sheet_(sheet), worker_(new Worker(this)) {
    setObjectName(QStringLiteral("route"));
    const Sheet& s = sheet_->sheet();
    keep_ = new QComboBox(this);
    keep_->setObjectName(QStringLiteral("keep"));
    keep_->setAccessibleName(QStringLiteral("Value to keep as high as possible"));
    keep_->addItems({QStringLiteral("Weapon"), QStringLiteral("Armor"), QStringLiteral("Speed")});
    // These texts are more than captions: restart turns the chosen one back into a goal by its
    // name. Row names are read once, here, so a later change of names on the sheet does not reach
    // the box.
    for (int i = 0; i < kProfession; ++i)
        if (!is_hidden_row(s.id(), i)) keep_->addItem(row_name(s, i));
    again_ = button(this, QStringLiteral("&Route again"), "again");
    again_->setAccessibleName(QStringLiteral("Route again"));
    again_->setAccessibleDescription(QStringLiteral("Works the route out again from the sheet as it is"));
    cancel_ = button(this, QStringLiteral("&Cancel"), "cancel");
    cancel_->setAccessibleName(QStringLiteral("Cancel the route"));
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("busy"));
    busy_->setAccessibleName(QStringLiteral("Route progress"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Route status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setWordWrap(true);

    steps_ = new QTableWidget(0, 0, this);
    steps_->setObjectName(QStringLiteral("steps"));
    steps_->setAccessibleName(QStringLiteral("Route steps"));
    steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    steps_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    steps_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    auto* chart = new QChart;
    // (At the bottom, Qt 6.4 leaves a category axis' labels no room.)
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->setBackgroundRoundness(0);
    chart_ = new QChartView(chart, this);
    chart_->setObjectName(QStringLiteral("chart"));
    chart_->setAccessibleName(QStringLiteral("Route chart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(220);
    chart_->installEventFilter(this);
    chart_note_ = new QLabel(this);
    chart_note_->setObjectName(QStringLiteral("chart_note"));
    chart_note_->setAccessibleName(QStringLiteral("Route chart message"));
    chart_note_->setAlignment(Qt::AlignCenter);
    chart_note_->setWordWrap(true);
    // Experience grows by powers of ten along a route: only a log scale shows
    // its early steps apart.
    log_ = new QCheckBox(QStringLiteral("Lo&g scale"), this);
    log_->setObjectName(QStringLiteral("log_scale"));
    log_->setAccessibleName(QStringLiteral("Log scale of experience"));
    log_->setChecked(true);

    next_label_ = new QLabel(this);
    next_label_->setObjectName(QStringLiteral("next"));
    next_label_->setAccessibleName(QStringLiteral("Next step"));
    apply_next_ = button(this, QStringLiteral("Apply &next step"), "apply_next");
    apply_next_->setAccessibleName(QStringLiteral("Apply next step"));
    apply_next_->setAccessibleDescription(QStringLiteral("Types the next step's base into the sheet and updates it"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* keep_label = new QLabel(QStringLiteral("&Keep as high as possible:"), this);
    keep_label->setBuddy(keep_);
    top->addWidget(keep_label);
    top->addWidget(keep_);
    top->addWidget(again_);
    top->addWidget(cancel_);
    top->addWidget(busy_, 1);
    layout->addLayout(top);
    layout->addWidget(status_);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(steps_);
    auto* drawn = new QWidget(split);
    auto* drawn_layout = new QVBoxLayout(drawn);
    drawn_layout->setContentsMargins(0, 0, 0, 0);
    drawn_layout->addWidget(log_, 0, Qt::AlignRight);
    drawn_layout->addWidget(chart_, 1);
    drawn_layout->addWidget(chart_note_, 1);
    split->addWidget(drawn);
    split->setSizes({300, 400});
    layout->addWidget(split, 1);
    auto* use = new QHBoxLayout;
    use->addWidget(next_label_, 1);
    use->addWidget(apply_next_);
    layout->addLayout(use);
    resize(fitted_size(this, QSize(720, 800)));

    connect(again_, &QPushButton::clicked, this, &RouteView::restart);
    connect(cancel_, &QPushButton::clicked, this, &RouteView::cancel);
    connect(apply_next_, &QPushButton::clicked, this, &RouteView::apply_next_step);
    // Before start has given a goal there is nothing to route to, and restart dereferences the
    // goal, so an early change of the box is only remembered.
    connect(keep_, &QComboBox::currentIndexChanged, this, [this] {
        if (goal_) restart();
    });
    connect(log_, &QCheckBox::toggled, this, &RouteView::show_chart);
    // While a route is being worked out the label is left alone; done calls show_next itself and
    // so catches up with changes made in the meantime.
    connect(sheet_, &SheetHost::sheet_changed, this, [this] {
        if (!running()) show_next();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Both calls need the widgets above to exist. With an empty note the chart, the scale box and
    // the note are all hidden until the first route.
    clear_chart(QString());
    set_busy(false);
}

RouteView::~RouteView() { stop(); }

void RouteView::closeEvent(QCloseEvent* event) {
    stop();
    QWidget::closeEvent(event);
}

void RouteView::changeEvent(QEvent* event) {
    // Series colours are chosen when the chart is built, so a change of palette rebuilds it whole
    // rather than repainting the panel alone. Without a route show_chart returns at once.
    if (event->type() == QEvent::PaletteChange) show_chart();
    QWidget::changeEvent(event);
}

// The experience axis' labels as many as its width holds.
bool RouteView::eventFilter(QObject* watched, QEvent* event) {
    // The axis pointer is null whenever no chart is drawn, and label_x dereferences it, so the
    // test has to stay. The event is only watched, then passed on.
    if (watched == chart_ && event->type() == QEvent::Resize && x_) label_x();
    return QWidget::eventFilter(watched, event);
}

// Nothing of the route outlives the window, nor goes on once it is closed.
void RouteView::stop() {
    // A false return means there was no run to end. The texts and chart of a finished route then
    // stay as they are, which matters because restart and closing both come through here.
    if (!worker_->stop()) return;
    set_busy(false);
    set_status(QStringLiteral("Cancelled before the route was worked out."));
    clear_chart(QStringLiteral("No chart: the route was cancelled."));
}

bool RouteView::running() const { return worker_->running(); }

void RouteView::start(const Sheet& goal) {
    goal_ = goal;
    restart();
}

// Unlike stop, this leaves the window's texts alone. A route that comes back cut short is told
// apart in done by its complete flag, and the steps found so far are still shown.
void RouteView::cancel() { worker_->cancel(); }

// Needs a goal, which is dereferenced below. The old run is ended first, so that it cannot deliver
// into the state being cleared here; the step count returns to 0 because it counts steps of the
// route now dropped.
void RouteView::restart() {
    stop();
    route_.reset();
    route_status_.clear();
    next_ = 0;
    steps_->clear();
    steps_->setRowCount(0);
    steps_->setColumnCount(0);
    // The sheet as Update would leave it; edits made meanwhile do not reach the route.
    Sheet from = sheet_->sheet();
    // Recalculates the copy alone, so the user's sheet is not touched.
    calculate_Click(from);
    // Kept beside the route because the steps are relative to it: row names, the test for a moved
    // sheet and the base to type are all taken from this build later on.
    from_ = from;
    const std::string problem = route::pair_problem(from, *goal_);
    // The status was cleared above, so the show_next call here does not overwrite the message
    // about the pair. The goal is kept, which leaves the button for another try enabled.
    if (!problem.empty()) {
        clear_chart(QString());
        set_status(QStringLiteral("No route from the sheet (FROM) to the planned build (GOAL): ") + qs(problem));
        set_busy(false);
        show_next();
        return;
    }
    clear_chart(QStringLiteral("The chart is drawn once the route is worked out."));
    route::Options o;
    // The result is dereferenced at once, so every text in the box has to be a name that
    // goal_from_name knows.
    o.keep = {*plan::goal_from_name(keep_->currentText().toStdString())};
    o.time_limit = time_limit_;
    o.cancelled = worker_->cancel_flag();
    set_status(QStringLiteral("Working out the route..."));
    // A range of 0 to 0 makes Qt show a bar without an end, until the first progress report brings
    // a total.
    busy_->setRange(0, 0);
    // The job owns its copies of the start, the goal and the options, so later edits or a new goal
    // cannot change them under it. It uses the window only inside the closures it posts or
    // returns, never directly while computing. The lambda is mutable because it sets the progress
    // callback in its own options.
    worker_->start([this, from = std::move(from), goal = *goal_, o = std::move(o)](const Worker::Post& post) mutable {
        o.progress = [this, post](int done, int total) { post([this, done, total] { show_progress(done, total); }); };
        auto r = std::make_shared<std::optional<route::Route>>();
        QString failure;
        // On an exception the result stays empty and the text travels to done in its place, so a
        // failed run still ends the busy state.
        try {
            *r = route::route(from, goal, o);
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        return std::function<void()>([this, r, failure] { done(*r, failure); });
    });
    set_busy(true);
}

void RouteView::show_progress(int done, int total) {
    // A total of 0 would turn the bar back into one without an end and, since done < total fails,
    // would report the plans as finished.
    if (total <= 0) return;
    busy_->setRange(0, total);
    busy_->setValue(done);
    // With 12 parts, a report of 3 reads "3 of 12 parts"; a report of 12 moves on to the text
    // about ordering, since work remains after the last plan.
    set_status(done < total ? QStringLiteral("Working out the route: %1 of %2 parts").arg(done).arg(total)
                            : QStringLiteral("Working out the route: the plans are done, ordering the raises..."));
    emit progressed(done, total);
}

// An empty result means failure. The route was reset by restart, so show_chart then returns at
// once and show_next clears the step label. The status is stored rather than set here: show_next
// puts it in the label, with a remark added if the sheet has moved.
void RouteView::done(const std::optional<route::Route>& r, const QString& failure) {
    if (!r) {
        route_status_ = failure;
    } else {
        route_ = r;
        // Has to follow the assignment above, as the table is filled from the stored route.
        // Completeness is tested before emptiness below, so a run cancelled before its first step
        // says it stops short after 0 steps, not that there is nothing to raise.
        show_steps();
        // A route cancelled half way has nothing to weigh at the milestones
        // it never came to.
        if (!route_->complete)
            route_status_ =
                QStringLiteral("Cancelled: the route stops short after %1.").arg(steps_text(route_->steps.size()));
        else if (route_->steps.empty())
            route_status_ = QStringLiteral("Nothing to raise: the sheet has the bases of the planned build.");
        else
            route_status_ = steps_text(route_->steps.size()) + QStringLiteral(". ") + qs(route::summary(*route_));
    }
    set_busy(false);
    show_chart();
    show_next();
    emit finished();
}

void RouteView::show_steps() {
    const std::vector<plan::Goal>& keep = route_->keep;
    QStringList headers{QStringLiteral("Row"),        QStringLiteral("From"),  QStringLiteral("To"),
                        QStringLiteral("Experience"), QStringLiteral("Total"), QStringLiteral("Level")};
    for (const plan::Goal& g : keep) headers << heading(g);
    // Six fixed columns and one for each kept goal: two goals make eight. The size is set before
    // the cells, because items placed outside the table's rows and columns would not be shown.
    steps_->setColumnCount(static_cast<int>(headers.size()));
    steps_->setHorizontalHeaderLabels(headers);
    steps_->setRowCount(static_cast<int>(route_->steps.size()));
    for (std::size_t k = 0; k < route_->steps.size(); ++k) {
        const route::Step& s = route_->steps[k];
        const int r = static_cast<int>(k);
        steps_->setItem(r, 0, cell(row_name(*from_, s.row), false));
        steps_->setItem(r, 1, cell(QString::number(s.from), true));
        steps_->setItem(r, 2, cell(QString::number(s.to), true));
        steps_->setItem(r, 3, cell(QStringLiteral("+") + qs(group_thousands(s.xp)), true));
        steps_->setItem(r, 4, cell(qs(group_thousands(s.xp_after)), true));
        steps_->setItem(r, 5, cell(qs(s.level_after), true));
        // The kept values stand in the order of the kept goals, so value 0 goes to column 6, under
        // the first goal's heading, and value 1 to column 7.
        for (std::size_t g = 0; g < s.kept.size(); ++g)
            steps_->setItem(r, 6 + static_cast<int>(g), cell(qs(to_text(s.kept[g])), true));
    }
}

// No chart, and why in its place: empty axes would look broken.
void RouteView::clear_chart(const QString& note) {
    QChart* chart = chart_->chart();
    // The chart deletes the series it owns here. Pointers to them are not kept in the window, so
    // none are left to reset.
    chart->removeAllSeries();
    // removeAxis hands the axis back to its caller.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // The axis has just been deleted; the resize handler relies on this null to leave it alone.
    x_ = nullptr;
    chart_->hide();
    log_->hide();
    chart_note_->setText(note);
    chart_note_->setVisible(!note.isEmpty());
    chart_->setAccessibleDescription(QString());
}

// Turns experience into the chart's own units, which are powers of ten on the log scale. With a
// floor of 3, 50000 becomes about 4.7, while 0 is lifted to 1000 and becomes 3, since it has no
// logarithm. The result depends on the floor and the scale box, so points already drawn are wrong
// once either changes.
double RouteView::plotted(double xp) const {
    return log_->isChecked() ? std::log10(std::max(xp, std::pow(10.0, floor_))) : xp;
}

// Builds the chart anew from the stored route each time: after a run, on a change of scale and on
// a change of palette. Without a route it leaves whatever note is showing.
void RouteView::show_chart() {
    if (!route_) return;
    if (route_->steps.empty()) {
        clear_chart(route_->complete ? QStringLiteral("No chart: there is nothing to raise.")
                                     : QStringLiteral("No chart: the route was cancelled before its first step."));
        return;
    }
    clear_chart(QString());
    QChart* chart = chart_->chart();
    const Colours c = colours_on(palette().color(QPalette::Base));
    const bool complete = route_->complete;
    // Nothing is free on a log scale: experience 0 sits on the floor, the
    // decade of the least experience above it.
    double least = std::numeric_limits<double>::infinity(), right = route_->xp_from;
    // Gathers the least experience above 0, for the log floor, and the greatest of all, for the
    // right end. It must see the start, the steps and the milestones alike, or some points could
    // fall outside the axis.
    const auto seen = [&](double xp) {
        if (xp > 0) least = std::min(least, xp);
        right = std::max(right, xp);
    };
    seen(route_->xp_from);
    for (const route::Step& s : route_->steps) seen(s.xp_after);
    for (const route::Milestone& m : route_->milestones) seen(m.xp);
    // Set before the first call of plotted below, which reads it. A least experience of 2500 has a
    // logarithm of about 3.4, giving a floor of 3; if nothing lies above 0 the floor is 0.
    floor_ = std::isfinite(least) ? static_cast<int>(std::floor(std::log10(least))) : 0;

    // Only the first kept goal is charted; the others appear in the table alone.
    const double start = route_->kept_from.empty() ? 0 : route_->kept_from[0];
    // A raise counts from the experience that pays for it: the kept value is a
    // staircase, flat until the next step is bought.
    auto* walked = new QLineSeries;
    walked->setName(complete ? QStringLiteral("Route") : QStringLiteral("Route, as far as it was worked out"));
    walked->setPen(QPen(c.route, 2));
    walked->append(plotted(route_->xp_from), start);
    double last = start, top = start, bottom = start;
    for (const route::Step& s : route_->steps) {
        // A step without kept values draws as a flat stretch. Otherwise each step adds two points:
        // from value 20 at 1000 experience, a step to 23 at 4000 adds 4000 at 20, then 4000 at 23.
        const double v = s.kept.empty() ? last : s.kept[0];
        walked->append(plotted(s.xp_after), last);
        walked->append(plotted(s.xp_after), v);
        last = v;
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    auto* envelope = new QLineSeries;
    envelope->setName(QStringLiteral("Envelope"));
    envelope->setPen(QPen(c.envelope, 1.5, Qt::DashLine));
    // Hollow and drawn under the route's line, the marks leave it in sight.
    auto* marks = hollow_marks(QStringLiteral("Milestones"), QScatterSeries::MarkerShapeCircle, 7, c.route);
    auto* gaps = hollow_marks(QStringLiteral("Below the envelope"), QScatterSeries::MarkerShapeRectangle, 8, c.gap);
    std::size_t at_envelope = 0;
    for (const route::Milestone& m : route_->milestones) {
        envelope->append(plotted(m.xp), m.envelope);
        top = std::max(top, m.envelope);
        bottom = std::min(bottom, m.envelope);
        // A cancelled route still shows the envelope found, but no marks. Both mark series then
        // stay empty and are dropped below.
        if (!complete) continue;
        (m.gap > 0 ? gaps : marks)->append(plotted(m.xp), m.kept);
        // A milestone counts only if it is proven and has no gap. An unproven one with gap 0 is
        // drawn as a circle all the same, so the described count can be lower than the number of
        // circles.
        at_envelope += m.proven && m.gap == 0;
    }
    // The legend names only what is drawn.
    for (QXYSeries* series : std::initializer_list<QXYSeries*>{envelope, marks, gaps}) {
        // An empty series never reaches the chart, which would otherwise own it, so it is deleted
        // here.
        if (series->count() == 0) {
            delete series;
            continue;
        }
        chart->addSeries(series);
        if (series != envelope) connect(series, &QXYSeries::hovered, this, &RouteView::show_milestone);
    }
    chart->addSeries(walked);

    x_ = new QCategoryAxis;
    x_->setTitleText(QStringLiteral("Experience"));
    // Kept as plain experience, not in plotted units, because label_x reads them again each time
    // the view is resized.
    x_from_ = route_->xp_from;
    x_to_ = right;
    auto* y = new QValueAxis;
    const QString kept = route_->keep.empty() ? QString() : heading(route_->keep[0]);
    y->setTitleText(kept);
    // A value that barely moves spans less than one between ticks: "%.0f" would
    // print the same figure on several of them.
    y->setLabelFormat(QStringLiteral("%g"));
    // A value the route never moves stands mid-height, not on the axis line.
    if (top > bottom)
        y->setRange(bottom, top);
    else
        y->setRange(bottom - 1, bottom + 1);
    // Widens the range to round tick values, so it must come after the range is set.
    y->applyNiceNumbers();
    // Both axes have to belong to the chart before a series can be attached to them.
    chart->addAxis(x_, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x_);
        series->attachAxis(y);
    }
    label_x();
    paint_chart();
    chart_->show();
    log_->show();
    chart_note_->hide();

    QString about = QStringLiteral("The route's %1 against experience%2, beside the envelope")
                        .arg(kept, log_->isChecked() ? QStringLiteral(" on a log scale") : QString());
    if (!complete)
        about +=
            QStringLiteral(", as far as the cancelled route was worked out: %1.").arg(steps_text(route_->steps.size()));
    else
        about +=
            QStringLiteral(": at the envelope at %1 of %2 milestones.").arg(at_envelope).arg(route_->milestones.size());
    chart_->setAccessibleDescription(about);
}

// As many labels as the axis' width holds, and room beside the plot for
// half of the last one, which stands on its right end.
void RouteView::label_x() {
    const QFontMetrics metrics(x_->labelsFont());
    // The end is at least one decade above the floor, so the axis never has zero length. With a
    // floor of 3, an experience of 2500000 ends at 7, and one of exactly 1000 ends at 4.
    const int ceiling = static_cast<int>(std::ceil(std::log10(std::max(x_to_, std::pow(10.0, floor_ + 1)))));
    // Qt gives each label an equal share of the plot's width and cuts one
    // longer to "...": no more labels than the longest fits, first guessed
    // from the top decade's with a figure more, then the one placed. The
    // value axis takes some of the width, half the last label more.
    const int pad = metrics.averageCharWidth();
    int widest = metrics.horizontalAdvance(experience_label(std::pow(10.0, ceiling)) + QLatin1Char('0'));
    for (int guess = 0; guess < 2; ++guess) {
        // In a view 720 wide, with a character width of 7 and a widest label of 50, the plot is
        // taken as 720 - 84 - 25 = 611. Each label needs 50 + 14 = 64, so 9 fit. A very narrow
        // view is held at 2, a very wide one at 10.
        const int plot = chart_->width() - 12 * pad - widest / 2;
        const int fit = std::clamp(plot / (widest + 2 * pad), 2, 10);
        // (A linear axis may take one label more than asked, to reach round ends.)
        if (log_->isChecked())
            label_decades(x_, floor_, ceiling, static_cast<std::size_t>(fit));
        else
            label_experience(x_, x_from_, x_to_, static_cast<std::size_t>(std::max(2, fit - 1)));
        int placed = 0;
        for (const QString& label : x_->categoriesLabels()) placed = std::max(placed, metrics.horizontalAdvance(label));
        // If the labels placed are no wider than the guess, they fit. Otherwise their real width
        // is used for one more pass, and the loop ends there even if that pass brings wider ones.
        if (placed <= widest) break;
        widest = placed;
    }
    const QStringList labels = x_->categoriesLabels();
    const int half = labels.isEmpty() ? 0 : metrics.horizontalAdvance(labels.back()) / 2;
    chart_->chart()->setMargins(QMargins(4, 4, half + 8, 4));
}

// The panel and its text in the palette's colours: a dark desktop gets a
// dark chart.
void RouteView::paint_chart() {
    // Needs the axes in place, since it colours those the chart has now; show_chart therefore
    // calls it after adding them.
    QChart* chart = chart_->chart();
    // (The window's own: its children learn of a change after it.)
    const QPalette& p = palette();
    const QColor text = p.color(QPalette::Text);
    QColor grid = text;
    grid.setAlpha(60);
    chart->setBackgroundBrush(p.color(QPalette::Base));
    chart->setBackgroundPen(QPen(p.color(QPalette::Mid)));
    chart->setPlotAreaBackgroundVisible(false);
    chart->setTitleBrush(text);
    chart->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : chart->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(text);
        axis->setGridLineColor(grid);
    }
}

// What a milestone's mark stands for, where the pointer rests on it.
void RouteView::show_milestone(const QPointF& point, bool over) {
    if (!over || !route_) {
        QToolTip::hideText();
        return;
    }
    for (const route::Milestone& m : route_->milestones) {
        // Exact comparison of doubles works because the mark's x came from the same plotted call
        // with the same floor and scale, and a change of scale redraws the marks. If several
        // milestones share an x, the first is described.
        if (plotted(m.xp) != point.x()) continue;
        QString text =
            QStringLiteral("Level %1, %2 experience: %3, the envelope %4")
                .arg(qs(to_text(m.level)), qs(group_thousands(m.xp)), qs(to_text(m.kept)), qs(to_text(m.envelope)));
        // A bound that is not finite gives no figure worth showing, so the text then says only
        // that the value is not proven.
        if (!m.proven)
            text += std::isfinite(m.bound) ? QStringLiteral(" (not proven: at most %1)").arg(qs(to_text(m.bound)))
                                           : QStringLiteral(" (not proven)");
        if (m.gap > 0) text += QStringLiteral(", gap %1").arg(qs(to_text(m.gap)));
        QToolTip::showText(QCursor::pos(), text, chart_);
        return;
    }
}

// Compares bases alone, so other edits to the sheet do not count as a move. The sheet is
// recalculated in a copy first, as the starting build was, to compare like with like. After two
// applied steps, the measure is the starting build with those two raises.
bool RouteView::sheet_moved() const {
    if (!route_ || !from_) return false;
    Sheet now = sheet_->sheet();
    calculate_Click(now);
    return route::bases_of(now) != route::bases_of(route::build_after(*from_, *route_, next_));
}

// Brings the label, status, selected row and button into line with the route and the live sheet.
// The moved test copies and recalculates the sheet, so its answer is taken once and reused
// throughout.
void RouteView::show_next() {
    const bool moved = sheet_moved();
    if (!route_) {
        next_label_->clear();
    } else if (moved) {
        next_label_->setText(QStringLiteral("The sheet has changed since the route: route again for a next step."));
    } else if (next_ >= route_->steps.size()) {
        next_label_->setText(route_->steps.empty() ? QString() : QStringLiteral("Every step is applied."));
    } else {
        const route::Step& s = route_->steps[next_];
        next_label_->setText(QStringLiteral("Next: %1 %2 to %3, %4 experience")
                                 .arg(row_name(*from_, s.row))
                                 .arg(s.from)
                                 .arg(s.to)
                                 .arg(qs(group_thousands(s.xp))));
    }
    next_label_->setAccessibleDescription(next_label_->text());
    // An empty stored status leaves the label as it is, which keeps messages that restart or stop
    // set directly.
    if (!running() && !route_status_.isEmpty())
        set_status(moved ? route_status_ + QStringLiteral(" The sheet no longer stands where the route left it: Route "
                                                          "again works it out from the sheet as it is.")
                         : route_status_);
    // Table rows and steps share their index, so the count of applied steps is also the row of the
    // next one.
    if (route_ && !moved && next_ < route_->steps.size()) steps_->selectRow(static_cast<int>(next_));
    apply_next_->setEnabled(!running() && route_ && !moved && next_ < route_->steps.size());
}

void RouteView::set_status(const QString& text) {
    if (status_->text() == text && status_->accessibleDescription() == text) return;
    status_->setText(text);
    // Read out as it changes, under the label's fixed name.
    status_->setAccessibleDescription(text);
}

void RouteView::set_busy(bool busy) {
    QString state = busy ? QStringLiteral(" (working)") : QString();
    setWindowTitle(QStringLiteral("Route: %1%2").arg(sheet_->windowTitle(), state));
    busy_->setVisible(busy);
    cancel_->setEnabled(busy);
    again_->setEnabled(!busy && goal_);
    keep_->setEnabled(!busy);
    // The costly sheet comparison stands last, so it is skipped while busy, without a route or
    // with no step left.
    apply_next_->setEnabled(!busy && route_ && next_ < route_->steps.size() && !sheet_moved());
}

// The step's base as the route types it, into the one box, then Update: the
// sheet's own handlers do the rest. Only where the sheet stands at the step's
// start: typed over a sheet that has moved on, the step's old value could
// lower a base.
void RouteView::apply_next_step() {
    // The conditions are tested again here rather than left to the button's enabled state, since
    // the step is indexed and typed on the strength of them.
    if (running() || !route_ || next_ >= route_->steps.size() || sheet_moved()) return;
    const route::Step& s = route_->steps[next_];
    Sheet typed = sheet_->sheet();
    // Only this row's base is replaced in a copy of the live sheet, so its other contents go back
    // as they are. The base is that of the build one step further on: with two steps applied, the
    // build after three.
    typed.rows[static_cast<std::size_t>(s.row)].base =
        route::build_after(*from_, *route_, next_ + 1).rows[static_cast<std::size_t>(s.row)].base;
    // Raised before the sheet is updated, so that a sheet_changed signal during the update already
    // compares against the new count. With the old one, the sheet would seem to have moved away
    // from the route.
    ++next_;
    sheet_->apply_bases(typed);
    show_next();
}

}  // namespace quorvel::ui
