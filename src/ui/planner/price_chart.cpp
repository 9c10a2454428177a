/*
 * Draws, point by point, the least experience that each value of one target costs, while a worker
 * computes the points. curve_question() turns the window's form into a question or a problem, and
 * start() hands the question to the worker. The worker's job posts back the range first known,
 * then single points, and last done(). Each point goes into the sorted points_, from which draw()
 * rebuilds the series and axes and show_state() the buttons, status line and spoken description.
 * The y position depends on the scale in use and on floor_, which draw() sets, so drawing and
 * pointing both go through drawn_at().
 */
#include "ui/planner/price_chart.h"

#include <QAccessible>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "answers/plan_answers.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "ui/common/worker.h"
#include "ui/planner/chart_axis.h"

namespace quorvel::ui {
namespace {

// In pixels of the chart's viewport, measured from the centre of a marker.
constexpr int kPointingRadius = 12;

// proven colours the line and the filled circles, unproven the hollow circles and the squares of
// their lower bounds, chosen the star.
struct Inks {
    QColor proven, unproven, chosen;
};
// On a dark ground the inks of a light one sink into it: lighter ones of the same hues.
const Inks kOnLight{{0x1f, 0x5f, 0xaf}, {0xd0, 0x6a, 0x00}, {0xc0, 0x1c, 0x28}};
const Inks kOnDark{{0x62, 0xa0, 0xea}, {0xff, 0xa3, 0x48}, {0xf6, 0x61, 0x51}};

QScatterSeries* markers(const QString& name, QScatterSeries::MarkerShape shape, double size) {
    auto* s = new QScatterSeries;
    s->setName(name);
    s->setMarkerShape(shape);
    s->setMarkerSize(size);
    return s;
}

// Qt tells a screen reader of a new name but not of a new description.
void describe(QWidget* w, const QString& text) {
    // show_state() comes here with every new point, so an unchanged text is not announced again.
    if (w->accessibleDescription() == text) return;
    w->setAccessibleDescription(text);
    QAccessibleEvent changed(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

// `share` of the way from `from` to `to`.
QColor blend(const QColor& from, const QColor& to, float share) {
    // Works on each colour channel alone: from white (1.0) to black (0.0), a share of 0.2 gives
    // 0.8, a light grey. Alpha is not carried over.
    const auto at = [share](float a, float b) { return a + (b - a) * share; };
    return QColor::fromRgbF(at(from.redF(), to.redF()), at(from.greenF(), to.greenF()), at(from.blueF(), to.blueF()));
}

}  // namespace

// Builds a form of one target and sends it through read_plan_form() and plan_question(), so what
// they refuse comes back as the problem. Either ask is set or problem says why not.
CurveQuestion curve_question(const Sheet& sheet, const PlanForm& form, const QString& name, const QString& least) {
    CurveQuestion c;
    if (name.isEmpty()) {
        c.problem = "Add a target: the curve is of the first one.";
        return c;
    }
    c.name = name;
    // The recalculation is done on a copy; the caller's sheet stays as it is.
    Sheet source = sheet;
    calculate_Click(source);
    const QString at_least = least.trimmed();
    PlanForm one;
    // An empty least value is read as 0 so that the form can still be read. It is not a chosen
    // target, though: chosen stays unset below and no star is drawn.
    one.targets = {{name, at_least.isEmpty() ? QStringLiteral("0") : at_least}};
    one.from_start = form.from_start;
    one.time_limit = form.time_limit;
    const FormQuestion asked = read_plan_form(one);
    if (!asked.ask) {
        c.problem = asked.problem;
        return c;
    }
    const answers::PlanQuestion pq = answers::plan_question(*asked.ask, source);
    if (!pq.problem.empty()) {
        c.problem = pq.problem;
        return c;
    }
    // The sheet is moved into the question here, so nothing after this line may read source.
    answers::CurveAsk& ask = c.ask.emplace(std::move(source));
    ask.bounds = pq.bounds;
    // front() is enough because the form above was given exactly one target.
    ask.goal = pq.question.reach.front().goal;
    ask.time_limit = pq.question.time_limit;
    if (!at_least.isEmpty()) ask.chosen = pq.question.reach.front().value;
    return c;
}

PriceChart::PriceChart(QWidget* parent) : QWidget(parent), worker_(new Worker(this)) {
    setObjectName(QStringLiteral("price_chart"));
    chart_ = new QChart;
    // (At the bottom, Qt 6.4 leaves the log scale's labels no room: "...")
    chart_->legend()->setAlignment(Qt::AlignTop);
    x_ = new QValueAxis;
    x_->setLabelFormat(QStringLiteral("%g"));
    chart_->addAxis(x_, Qt::AlignBottom);
    // Labelled as the log scale is, in grouped thousands: printf has no grouping.
    linear_y_ = new QCategoryAxis;
    log_y_ = new QCategoryAxis;
    // Both y axes join the chart hidden and the series are attached to x alone; set_axis(), called
    // from draw(), attaches one y axis and shows it.
    for (QAbstractAxis* y : std::initializer_list<QAbstractAxis*>{linear_y_, log_y_}) {
        y->setTitleText(QStringLiteral("Experience"));
        y->hide();
        chart_->addAxis(y, Qt::AlignLeft);
    }

    line_ = new QLineSeries;
    line_->setName(QStringLiteral("Least experience"));
    proven_ = markers(QStringLiteral("Proven"), QScatterSeries::MarkerShapeCircle, 7);
    unproven_ = markers(QStringLiteral("Not proven"), QScatterSeries::MarkerShapeCircle, 10);
    unproven_->setBrush(Qt::NoBrush);  // hollow
    bounds_ = markers(QStringLiteral("Its lower bound"), QScatterSeries::MarkerShapeRectangle, 6);
    chosen_ = markers(QStringLiteral("Chosen target"), QScatterSeries::MarkerShapeStar, 18);
    for (QXYSeries* s : std::initializer_list<QXYSeries*>{line_, proven_, unproven_, bounds_, chosen_}) {
        chart_->addSeries(s);
        s->attachAxis(x_);
    }

    // Made in the order they stand, the controls are in it for Tab and a screen reader.
    draw_ = new QPushButton(QStringLiteral("Price c&urve"), this);
    draw_->setObjectName(QStringLiteral("curve"));
    draw_->setAccessibleName(QStringLiteral("Price curve"));
    draw_->setToolTip(QStringLiteral("The least experience for each value of the first target, from this build"));
    draw_->setAccessibleDescription(draw_->toolTip());
    // Not "S&top": T is the Time limit's key.
    cancel_ = new QPushButton(QStringLiteral("Stop cur&ve"), this);
    cancel_->setObjectName(QStringLiteral("curve_cancel"));
    cancel_->setAccessibleName(QStringLiteral("Stop curve"));
    cancel_->setAccessibleDescription(QStringLiteral("Ends the price curve; the points drawn stay"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("curve_status"));
    status_->setAccessibleName(QStringLiteral("Price curve status"));
    status_->setWordWrap(true);  // a long state line must not widen the window
    set_status(QStringLiteral("Price curve draws what each value of the first target costs."));
    // Prices grow by powers of ten across the range: only a log scale shows
    // the jumps at both ends.
    log_ = new QCheckBox(QStringLiteral("Lo&g scale"), this);
    log_->setObjectName(QStringLiteral("log_scale"));
    log_->setAccessibleName(QStringLiteral("Log scale"));
    log_->setAccessibleDescription(QStringLiteral("The price chart's experience on a log scale"));
    // Checked before toggled is connected below, so that this does not set off a draw() in the
    // middle of construction.
    log_->setChecked(true);
    log_->hide();
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("curve_view"));
    view_->setAccessibleName(QStringLiteral("Price chart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(240);
    view_->hide();  // until there is a curve: empty axes would look broken
    // Without tracking, moves arrive only while a button is held, and the tips of eventFilter()
    // would not follow the pointer.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->setAccessibleName(QStringLiteral("Price chart drawing"));
    view_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(draw_);
    row->addWidget(cancel_);
    row->addWidget(status_, 1);
    row->addWidget(log_);
    layout->addLayout(row);
    layout->addWidget(view_, 1);

    // Shut, the chart is its one row of buttons.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // start() has two overloads; the button takes the one without arguments, which fetches the
    // question itself.
    connect(draw_, &QPushButton::clicked, this, qOverload<>(&PriceChart::start));
    connect(cancel_, &QPushButton::clicked, this, &PriceChart::cancel);
    connect(log_, &QCheckBox::toggled, this, &PriceChart::draw);
    // These run once all widgets, series and axes exist: draw() gives the series their first y
    // axis, and show_state() leaves just one button of the pair enabled.
    follow_palette();
    draw();
    show_state();
}

// The worker's job and what it posts hold this, so the run is stopped before the members go.
PriceChart::~PriceChart() { stop(); }

QWidget* PriceChart::viewport() const { return view_->viewport(); }

// isHidden() asks about the view's own state. isVisible() would also be false while the window
// around it is hidden, and the next start would then open the chart a second time.
bool PriceChart::is_open() const { return !view_->isHidden(); }

void PriceChart::start() {
    if (ask_) start(ask_());
}

// Clears the old curve even when the new question has a problem, so that a problem never stands
// beside points of another question.
void PriceChart::start(const CurveQuestion& q) {
    // Must come before the resets: stopping a run sets was_cancelled_, which would otherwise mark
    // the new curve as stopped.
    stop();
    points_.clear();
    name_ = q.name;
    chosen_value_ = q.ask ? q.ask->chosen : std::nullopt;
    range_.reset();
    was_cancelled_ = false;
    planned_ = 0;
    // False when there is only a problem to tell; show_state() then leaves the status line alone.
    curve_ = q.ask.has_value();
    chart_->setTitle(q.name.isEmpty() ? QString()
                                      : QStringLiteral("The least experience for each value of %1").arg(q.name));
    x_->setTitleText(q.name);
    draw();
    if (!q.ask) {
        set_status(QString::fromStdString(q.problem));
        show_state();
        return;
    }
    // Only the first curve opens the chart. The size policy changes from Maximum to Preferred so
    // that the layout may give it more than the row of buttons.
    if (!is_open()) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        view_->show();
        log_->show();
        emit opened();
    }
    const std::atomic<bool>* cancelled = worker_->cancel_flag();
    // The job owns a copy of the question, as q may be gone before it ends. Its body touches no
    // widget: that is left to the posted functions and to the one it returns. The callbacks hold
    // post by reference, so they must not outlive the job.
    worker_->start([this, ask = *q.ask, cancelled](const Worker::Post& post) {
        answers::CurveCalls calls;
        calls.range = [this, &post](double from, double most) {
            post([this, from, most] { range_known(from, most); });
        };
        // The point is copied into the posted function, which may run after the reference has
        // ended.
        calls.point = [this, &post](const PricePoint& p) { post([this, p] { add(p); }); };
        // False means that the curve was not finished, which done() takes as cancelled.
        const bool whole = answers::price_curve(ask, cancelled, calls);
        return std::function<void()>([this, whole] { done(!whole); });
    });
    show_state();
}

// Only asks the run to end. The points so far stay, and done() reports the end; stop() instead
// ends the run itself and does not emit finished().
void PriceChart::cancel() { worker_->cancel(); }

void PriceChart::stop() {
    // With nothing to stop, a finished curve keeps its state and is not relabelled as stopped.
    if (!worker_->stop()) return;
    was_cancelled_ = true;
    show_state();
}

bool PriceChart::running() const { return worker_->running(); }

void PriceChart::range_known(double from, double most) {
    range_ = {from, most};
    // Until this is above 0, the status line says that the range is still being found.
    planned_ = answers::planned_points(from, most, chosen_value_);
    // Keeps the end markers off the frame: a range of 0 to 100 is shown from -2 to 102. The least
    // pad of 0.5 leaves the axis a width even when both ends are equal.
    const double pad = std::max(0.5, (most - from) * 0.02);
    x_->setRange(from - pad, most + pad);
    // Ticks at round values, not at the ends of the range.
    x_->setTickType(QValueAxis::TicksDynamic);
    // With the anchor at 0, the ticks fall on multiples of the interval, wherever the range
    // begins.
    x_->setTickAnchor(0);
    x_->setTickInterval(round_step(most - from, 8));
    show_state();
}

void PriceChart::add(const PricePoint& point) {
    // Points may arrive in any order of value. The line joins them in the order of points_, so
    // each is put in its sorted place, after one of equal value.
    points_.insert(std::upper_bound(points_.begin(), points_.end(), point.value,
                                    [](double v, const PricePoint& p) { return v < p.value; }),
                   point);
    // All is drawn again, not just the new point, because its price can move the floor or the top
    // of the axis.
    draw();
    show_state();
    emit point_added();
}

void PriceChart::done(bool cancelled) {
    was_cancelled_ = cancelled;
    // The status is brought up to date first, so that whoever hears finished() finds the final
    // text.
    show_state();
    emit finished();
}

// On the log scale 1,000 experience is plotted at 3. Less than ten to the power of floor_, 0
// included, is raised to that floor, since 0 has no logarithm. draw() must have set floor_ for the
// current points.
double PriceChart::plotted(double xp) const {
    return log_->isChecked() ? std::log10(std::max(xp, std::pow(10.0, floor_))) : xp;
}

// Shared by draw() and marker_position(), so that a tip is looked for exactly where the marker was
// drawn.
QPointF PriceChart::drawn_at(double value, double xp) const { return {value, plotted(xp)}; }

// A log scale's labels are categories, a linear one's numbers: each its own
// axis, both in the chart and one shown. (Qt 6.4 leaves the labels of an axis
// taken off a chart drawn over the next one.)
void PriceChart::set_axis(QAbstractAxis* axis) {
    if (y_ == axis) return;
    if (y_) {
        // A series must leave the old axis before it takes the new one, or it would be scaled by
        // both.
        for (QAbstractSeries* s : chart_->series()) s->detachAxis(y_);
        y_->hide();
    }
    y_ = axis;
    y_->show();
    for (QAbstractSeries* s : chart_->series()) s->attachAxis(y_);
}

void PriceChart::draw() {
    double top = 0, bottom = std::numeric_limits<double>::infinity();
    for (const PricePoint& p : points_)
        for (double y : {p.lower_bound, p.found ? p.xp : p.lower_bound}) {
            top = std::max(top, y);
            // Zeros count for the top but not for the bottom, whose logarithm is taken below.
            if (y > 0) bottom = std::min(bottom, y);
        }
    // Nothing is free on a log scale: experience 0 sits on its floor.
    floor_ = std::isfinite(bottom) ? static_cast<int>(std::floor(std::log10(bottom))) : 0;
    // At least one decade is shown. Prices from 450 to 2,300,000 give a floor of 2 and a ceiling
    // of 7; a single price of 1,000 gives 3 and 4, and no points at all give 0 and 1.
    const int ceiling = top > 0 ? std::max(floor_ + 1, static_cast<int>(std::ceil(std::log10(top)))) : floor_ + 1;
    if (log_->isChecked()) {
        QCategoryAxis* axis = log_y_;
        set_axis(axis);
        axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // append() takes only new labels at rising values, so the old ones go before the axis is
        // filled again.
        for (const QString& label : axis->categoriesLabels()) axis->remove(label);
        // A label taller than its category shows as "...": six at most.
        const int step = std::max(1, (ceiling - floor_ + 5) / 6);
        // The top is rounded up to a whole number of steps so that the last label is at or above
        // the highest price. A floor of 2 and a ceiling of 11 give a step of 2 and a top of 12,
        // labelled at 2, 4, 6, 8, 10 and 12.
        const int top_decade = floor_ + (ceiling - floor_ + step - 1) / step * step;
        axis->setStartValue(floor_);
        for (int d = floor_; d <= top_decade; d += step) axis->append(experience_label(std::pow(10.0, d)), d);
        axis->setRange(floor_, top_decade);
    } else {
        set_axis(linear_y_);
        // The least top of 1 keeps the axis from having no length when there is no price yet.
        label_experience(linear_y_, 0, std::max(top, 1.0), 6);
        // Its labels of thousands of millions come ungrouped ("20000 M"), unlike the log scale's.
        for (const QString& label : linear_y_->categoriesLabels())
            if (const double xp = linear_y_->endValue(label); xp >= 1e9)
                linear_y_->replaceLabel(label, experience_label(xp));
    }
    QList<QPointF> line, proven, unproven, bounds, chosen;
    for (const PricePoint& p : points_) {
        const QPointF at = drawn_at(p.value, p.xp);
        // The line joins only proven prices. A price found but not proven gets a hollow circle and
        // a square at its lower bound; a value with no build found gets the square alone.
        if (p.found && p.proven) {
            line << at;
            proven << at;
        } else {
            if (p.found) unproven << at;
            bounds << drawn_at(p.value, p.lower_bound);
        }
        // The star is drawn over the point's usual marker, not in place of it, and needs a point
        // of exactly the chosen value.
        if (p.found && chosen_value_ && p.value == *chosen_value_) chosen << at;
    }
    line_->replace(line);
    proven_->replace(proven);
    unproven_->replace(unproven);
    bounds_->replace(bounds);
    chosen_->replace(chosen);
    // The legend names only what is drawn; the line stands for the proven points.
    for (QXYSeries* s : std::initializer_list<QXYSeries*>{line_, proven_, unproven_, bounds_, chosen_})
        for (QLegendMarker* m : chart_->legend()->markers(s)) m->setVisible(s != proven_ && s->count() > 0);
    chart_->legend()->layout()->invalidate();  // Qt 6.4 leaves a marker shown again no room for its label
}

void PriceChart::show_state() {
    const bool busy = running();
    QPushButton* now = busy ? cancel_ : draw_;
    QPushButton* idle = busy ? draw_ : cancel_;
    // The order matters: a disabled button cannot take the focus, and disabling the focused one
    // first would send the focus on to some other widget.
    now->setEnabled(true);
    if (idle->hasFocus()) now->setFocus(Qt::OtherFocusReason);  // the keys stay on the pair
    idle->setEnabled(false);
    // Without a curve the description is the status line's text, so set_status() has to be called
    // before show_state(), as start() does with a problem.
    describe(view_, description());
    if (!curve_) return;  // the problem, if any, stays
    // Values for which no build was found count here too, as they are not proven either.
    const std::size_t unproven = static_cast<std::size_t>(
        std::count_if(points_.begin(), points_.end(), [](const PricePoint& p) { return !p.proven; }));
    QString text;
    if (busy && planned_ == 0)
        text = QStringLiteral("%1: finding the most it reaches...").arg(name_);
    else if (busy)
        text = QStringLiteral("%1: %2 of up to %3 points...").arg(name_).arg(points_.size()).arg(planned_);
    else
        text = QStringLiteral("%1%2: %3 points")
                   .arg(was_cancelled_ ? QStringLiteral("Stopped. ") : QString(), name_)
                   .arg(points_.size());
    // Unproven points are told while the run goes on; that all are proven can be said only at its
    // end.
    if (unproven > 0)
        text += QStringLiteral(", %1 not proven in the time (hollow, over their lower bound)").arg(unproven);
    else if (!busy && !points_.empty())
        text += QStringLiteral(", all proven");
    set_status(text + (busy ? QString() : QStringLiteral(".")));
}

// A screen reader reads the line by its name, and what it says as its description.
void PriceChart::set_status(const QString& text) {
    status_->setText(text);
    describe(status_, text);
}

// The picture in words, for a screen reader.
QString PriceChart::description() const {
    if (!curve_) return status_->text();  // what it would draw, or why it cannot
    const bool busy = running();
    QString text = QStringLiteral("%1The least experience for each value of %2")
                       .arg(was_cancelled_ && !busy ? QStringLiteral("Stopped. ") : QString(), name_);
    // The range is needed for the rest of the sentence, and it is unset from start() until
    // range_known().
    if (!range_) return text + QStringLiteral(": finding the most it reaches.");
    const auto value = [](double v) { return QString::fromStdString(to_text(v)); };
    text += QStringLiteral(", from %1 to %2: %3 points, %4 proven.")
                .arg(value(range_->first), value(range_->second))
                .arg(points_.size())
                .arg(std::count_if(points_.begin(), points_.end(), [](const PricePoint& p) { return p.proven; }));
    if (!chosen_value_) return text;
    const QString chosen = QStringLiteral(" The chosen target, %1 %2").arg(name_, value(*chosen_value_));
    // The same test as for the star in draw(), so a chosen value without a build is told as not
    // drawn.
    const auto at = std::find_if(points_.begin(), points_.end(),
                                 [this](const PricePoint& p) { return p.found && p.value == *chosen_value_; });
    if (at == points_.end()) return text + chosen + QStringLiteral(", is not drawn.");
    return text + chosen +
           QStringLiteral(": %1 experience, level %2%3.")
               .arg(QString::fromStdString(group_thousands(at->xp)), QString::fromStdString(at->level),
                    at->proven ? QString() : QStringLiteral(", not proven"));
}

// The chart is a panel of the desktop's colours, as a list or a text box is.
void PriceChart::follow_palette() {
    // Lines are mixed from ground and text colour to suit any palette: the axes at 60% of the way
    // to the text, the grid fainter at 20%.
    const QColor ground = palette().color(QPalette::Base), ink = palette().color(QPalette::Text);
    chart_->setBackgroundBrush(ground);
    chart_->setTitleBrush(ink);
    chart_->legend()->setLabelColor(ink);
    for (QAbstractAxis* axis : std::initializer_list<QAbstractAxis*>{x_, linear_y_, log_y_}) {
        axis->setLabelsColor(ink);
        axis->setTitleBrush(ink);
        axis->setLinePenColor(blend(ground, ink, 0.6f));
        axis->setGridLineColor(blend(ground, ink, 0.2f));
    }
    // Ground darker than text means a dark palette; no theme name is asked for.
    const Inks& inks = ground.lightnessF() < ink.lightnessF() ? kOnDark : kOnLight;
    line_->setPen(QPen(inks.proven, 2));
    unproven_->setPen(QPen(inks.unproven, 2));
    // unproven_ is left out on purpose of the loop: a brush would fill its hollow circles, so it
    // gets only a pen above.
    for (auto [s, colour] : {std::pair{proven_, inks.proven}, {bounds_, inks.unproven}, {chosen_, inks.chosen}}) {
        s->setBrush(colour);
        s->setPen(QPen(colour));
    }
}

void PriceChart::changeEvent(QEvent* event) {
    // Colours set on the chart do not follow the widget's palette by themselves, so they are set
    // again when the desktop's change.
    if (event->type() == QEvent::PaletteChange) follow_palette();
    QWidget::changeEvent(event);
}

QPoint PriceChart::marker_position(const PricePoint& p) const {
    // Without a build the marker is the square at the lower bound, as in draw(). line_ can stand
    // for every series because all share the same axes. The position then goes from chart to scene
    // to viewport, where the mouse is measured.
    const QPointF at = chart_->mapToPosition(drawn_at(p.value, p.found ? p.xp : p.lower_bound), line_);
    return view_->mapFromScene(chart_->mapToScene(at));
}

QString PriceChart::tip_at(const QPoint& pos) const {
    const PricePoint* nearest = nullptr;
    // Distances are compared squared, which spares the root. The start is one above the square of
    // the radius, 145, so a marker exactly 12 pixels away still counts; between equally near ones
    // the lower value wins.
    int best = kPointingRadius * kPointingRadius + 1;
    for (const PricePoint& p : points_) {
        const QPoint d = marker_position(p) - pos;
        const int distance = d.x() * d.x() + d.y() * d.y();
        if (distance < best) {
            best = distance;
            nearest = &p;
        }
    }
    if (!nearest) return {};
    const PricePoint& p = *nearest;
    const QString head = QStringLiteral("%1 %2: ").arg(name_, QString::fromStdString(to_text(p.value)));
    const QString bound = QString::fromStdString(group_thousands(p.lower_bound));
    // The lower bound holds even where no build was found, so it is told in place of a price.
    if (!p.found) return head + QStringLiteral("no build found in the time; none costs less than %1").arg(bound);
    QString tip = head + QStringLiteral("%1 experience, level %2")
                             .arg(QString::fromStdString(group_thousands(p.xp)), QString::fromStdString(p.level));
    if (!p.proven) tip += QStringLiteral("\nnot proven: no build costs less than %1").arg(bound);
    return tip;
}

bool PriceChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && (event->type() == QEvent::MouseMove || event->type() == QEvent::ToolTip)) {
        const QPoint pos = event->type() == QEvent::ToolTip ? static_cast<QHelpEvent*>(event)->pos()
                                                            : static_cast<QMouseEvent*>(event)->pos();
        const QString tip = tip_at(pos);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(view_->viewport()->mapToGlobal(pos), tip, view_->viewport());
        // The tooltip event ends here, as its tip is already handled; a mouse move goes on to the
        // chart view.
        return event->type() == QEvent::ToolTip;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel::ui
