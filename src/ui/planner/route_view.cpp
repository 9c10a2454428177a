#include "ui/planner/route_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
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

QTableWidgetItem* cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString row_name(const Sheet& s, int row) { return qs(s.rows[static_cast<std::size_t>(row)].name); }

}  // namespace

RouteView::RouteView(SheetHost* sheet, QWidget* parent)
    : QWidget(parent, Qt::Window), sheet_(sheet), worker_(new Worker(this)) {
    setObjectName(QStringLiteral("route"));
    const Sheet& s = sheet_->sheet();
    keep_ = new QComboBox(this);
    keep_->setObjectName(QStringLiteral("keep"));
    keep_->addItems({QStringLiteral("Weapon"), QStringLiteral("Armor"), QStringLiteral("Speed")});
    for (int i = 0; i < kProfession; ++i)
        if (!is_hidden_row(s.id(), i)) keep_->addItem(row_name(s, i));
    again_ = button(this, QStringLiteral("&Route again"), "again");
    cancel_ = button(this, QStringLiteral("&Cancel"), "cancel");
    busy_ = new QProgressBar(this);
    busy_->setObjectName(QStringLiteral("busy"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setWordWrap(true);

    steps_ = new QTableWidget(0, 0, this);
    steps_->setObjectName(QStringLiteral("steps"));
    steps_->setSelectionBehavior(QAbstractItemView::SelectRows);
    steps_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    steps_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart_ = new QChartView(chart, this);
    chart_->setObjectName(QStringLiteral("chart"));
    chart_->setRenderHint(QPainter::Antialiasing);
    chart_->setMinimumHeight(220);

    next_label_ = new QLabel(this);
    next_label_->setObjectName(QStringLiteral("next"));
    apply_next_ = button(this, QStringLiteral("Apply &next step"), "apply_next");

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
    split->addWidget(chart_);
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
    connect(keep_, &QComboBox::currentIndexChanged, this, [this] {
        if (goal_) restart();
    });
    set_busy(false);
}

RouteView::~RouteView() { stop(); }

void RouteView::closeEvent(QCloseEvent* event) {
    stop();
    QWidget::closeEvent(event);
}

// Nothing of the route outlives the window, nor goes on once it is closed.
void RouteView::stop() {
    if (worker_->stop()) set_busy(false);
}

bool RouteView::running() const { return worker_->running(); }

void RouteView::start(const Sheet& goal) {
    goal_ = goal;
    restart();
}

void RouteView::cancel() { worker_->cancel(); }

void RouteView::restart() {
    stop();
    route_.reset();
    next_ = 0;
    steps_->clear();
    steps_->setRowCount(0);
    steps_->setColumnCount(0);
    chart_->chart()->removeAllSeries();
    // removeAxis hands the axis back to its caller.
    for (QAbstractAxis* axis : chart_->chart()->axes()) {
        chart_->chart()->removeAxis(axis);
        delete axis;
    }
    // The sheet as Update would leave it; edits made meanwhile do not reach the route.
    Sheet from = sheet_->sheet();
    calculate_Click(from);
    from_ = from;
    const std::string problem = route::pair_problem(from, *goal_);
    if (!problem.empty()) {
        status_->setText(QStringLiteral("No route from the sheet (FROM) to the planned build (GOAL): ") + qs(problem));
        set_busy(false);
        show_next();
        return;
    }
    route::Options o;
    o.keep = {*plan::goal_from_name(keep_->currentText().toStdString())};
    o.cancelled = worker_->cancel_flag();
    status_->setText(QStringLiteral("Working out the route..."));
    busy_->setRange(0, 0);
    worker_->start([this, from = std::move(from), goal = *goal_, o = std::move(o)](const Worker::Post& post) mutable {
        o.progress = [this, post](int done, int total) { post([this, done, total] { show_progress(done, total); }); };
        auto r = std::make_shared<std::optional<route::Route>>();
        QString failure;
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
    if (total <= 0) return;
    busy_->setRange(0, total);
    busy_->setValue(done);
    status_->setText(QStringLiteral("Working out the route: %1 of %2 parts").arg(done).arg(total));
    emit progressed(done, total);
}

void RouteView::done(const std::optional<route::Route>& r, const QString& failure) {
    if (!r) {
        status_->setText(failure);
    } else {
        route_ = r;
        show_steps();
        show_chart();
        QString status = route_->complete ? QString() : QStringLiteral("Cancelled: the route stops short. ");
        if (route_->steps.empty() && route_->complete) {
            status = QStringLiteral("Nothing to raise: the sheet has the bases of the planned build.");
        } else {
            status += QStringLiteral("%1 steps. ").arg(route_->steps.size()) + qs(route::summary(*route_));
        }
        status_->setText(status);
    }
    set_busy(false);
    show_next();
    emit finished();
}

void RouteView::show_steps() {
    const std::vector<plan::Goal>& keep = route_->keep;
    QStringList headers{QStringLiteral("Row"),        QStringLiteral("From"),  QStringLiteral("To"),
                        QStringLiteral("Experience"), QStringLiteral("Total"), QStringLiteral("Level")};
    for (const plan::Goal& g : keep) {
        QString name = qs(plan::goal_name(g));
        if (g.measure != plan::Measure::row) name[0] = name[0].toUpper();
        headers << name;
    }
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
        for (std::size_t g = 0; g < s.kept.size(); ++g)
            steps_->setItem(r, 6 + static_cast<int>(g), cell(qs(to_text(s.kept[g])), true));
    }
}

void RouteView::show_chart() {
    QChart* chart = chart_->chart();
    const double start = route_->kept_from.empty() ? 0 : route_->kept_from[0];
    // A raise counts from the experience that pays for it: the kept value is a
    // staircase, flat until the next step is bought.
    auto* walked = new QLineSeries;
    walked->setName(QStringLiteral("Route"));
    walked->append(route_->xp_from, start);
    double last = start;
    for (const route::Step& s : route_->steps) {
        const double v = s.kept.empty() ? last : s.kept[0];
        walked->append(s.xp_after, last);
        walked->append(s.xp_after, v);
        last = v;
    }
    auto* envelope = new QLineSeries;
    envelope->setName(QStringLiteral("Envelope"));
    auto* marks = new QScatterSeries;
    marks->setName(QStringLiteral("Milestones"));
    marks->setMarkerSize(7);
    auto* gaps = new QScatterSeries;
    gaps->setName(QStringLiteral("Below the envelope"));
    gaps->setMarkerSize(9);
    gaps->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    gaps->setColor(QColor(200, 40, 40));
    double top = std::max(start, last);
    double right = route_->xp_from;
    for (const route::Milestone& m : route_->milestones) {
        envelope->append(m.xp, m.envelope);
        (m.gap > 0 ? gaps : marks)->append(m.xp, m.kept);
        top = std::max(top, m.envelope);
        right = std::max(right, m.xp);
    }
    if (!route_->steps.empty()) right = std::max(right, route_->steps.back().xp_after);
    chart->addSeries(envelope);
    chart->addSeries(walked);
    chart->addSeries(marks);
    connect(marks, &QScatterSeries::hovered, this, &RouteView::show_milestone);
    if (gaps->count() > 0) {
        chart->addSeries(gaps);
        connect(gaps, &QScatterSeries::hovered, this, &RouteView::show_milestone);
    } else {
        delete gaps;
    }

    auto* x = new QCategoryAxis;
    x->setTitleText(QStringLiteral("Experience"));
    label_experience(x, route_->xp_from, right, 6);
    auto* y = new QValueAxis;
    QString kept = route_->keep.empty() ? QString() : qs(plan::goal_name(route_->keep[0]));
    if (!kept.isEmpty()) kept[0] = kept[0].toUpper();
    y->setTitleText(kept);
    // A value that barely moves spans less than one between ticks: "%.0f" would
    // print the same figure on several of them.
    y->setLabelFormat(QStringLiteral("%g"));
    y->setRange(std::min(start, top), top > start ? top : start + 1);
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// What a milestone's mark stands for, where the pointer rests on it.
void RouteView::show_milestone(const QPointF& point, bool over) {
    if (!over || !route_) {
        QToolTip::hideText();
        return;
    }
    for (const route::Milestone& m : route_->milestones) {
        if (m.xp != point.x()) continue;
        QString text =
            QStringLiteral("Level %1, %2 experience: %3, the envelope %4")
                .arg(qs(to_text(m.level)), qs(group_thousands(m.xp)), qs(to_text(m.kept)), qs(to_text(m.envelope)));
        if (!m.proven)
            text += std::isfinite(m.bound) ? QStringLiteral(" (not proven: at most %1)").arg(qs(to_text(m.bound)))
                                           : QStringLiteral(" (not proven)");
        if (m.gap > 0) text += QStringLiteral(", gap %1").arg(qs(to_text(m.gap)));
        QToolTip::showText(QCursor::pos(), text, chart_);
        return;
    }
}

void RouteView::show_next() {
    if (!route_) {
        next_label_->clear();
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
    if (route_ && next_ < route_->steps.size()) steps_->selectRow(static_cast<int>(next_));
    apply_next_->setEnabled(!running() && route_ && next_ < route_->steps.size());
}

void RouteView::set_busy(bool busy) {
    QString state = busy ? QStringLiteral(" (working)") : QString();
    setWindowTitle(QStringLiteral("Route: %1%2").arg(sheet_->windowTitle(), state));
    busy_->setVisible(busy);
    cancel_->setEnabled(busy);
    again_->setEnabled(!busy && goal_);
    keep_->setEnabled(!busy);
    apply_next_->setEnabled(!busy && route_ && next_ < route_->steps.size());
}

// The step's base as the route types it, into the one box, then Update: the
// sheet's own handlers do the rest.
void RouteView::apply_next_step() {
    if (running() || !route_ || next_ >= route_->steps.size()) return;
    const route::Step& s = route_->steps[next_];
    Sheet typed = sheet_->sheet();
    typed.rows[static_cast<std::size_t>(s.row)].base =
        route::build_after(*from_, *route_, next_ + 1).rows[static_cast<std::size_t>(s.row)].base;
    sheet_->apply_bases(typed);
    ++next_;
    show_next();
}

}  // namespace quorvel::ui
