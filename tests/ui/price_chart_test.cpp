// The plan window's price curve: the values it is drawn at, its points against
// `quorvel-cli plan --reach NAME=VALUE`, what pointing at it shows, points the
// search did not prove drawn apart, and a curve that ends with its window;
// what a screen reader and the keyboard find of it, and its colours on a
// light and a dark desktop.

#include <QAccessible>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegendMarker>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/plan_cli.h"
#include "sheet/convert.h"
#include "support/temp_folder.h"
#include "ui/planner/plan_window.h"
#include "ui/planner/price_chart.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::ui::PlanWindow;
using quorvel::ui::PriceChart;
using quorvel::ui::PricePoint;
using quorvel::ui::SheetWindow;

namespace {

// Finds a series by the name the chart gives it. The cast holds because the names asked for here
// belong to line and scatter series, both of them QXYSeries. An unknown name gives null, and the
// callers use the result unchecked, so the names in the tests must match the chart's own.
QXYSeries* series(const PriceChart* chart, const QString& name) {
    for (QAbstractSeries* s : chart->chart()->series())
        if (s->name() == name) return static_cast<QXYSeries*>(s);
    return nullptr;
}

QString name_of(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

QStringList legend_of(const PriceChart* chart) {
    QStringList shown;
    for (const QLegendMarker* m : chart->chart()->legend()->markers())
        if (m->isVisible()) shown << m->label();
    return shown;
}

// The texts drawn on the chart just now.
QStringList drawn_texts(const PriceChart* chart) {
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QGraphicsItem* item : chart->chart()->scene()->items())
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

// A desktop palette from one colour, as Qt makes it: black boxes with white
// text on a dark one, white boxes with black text on a light one.
QPalette desktop_palette(bool dark) { return QPalette(dark ? QColor(0x35, 0x35, 0x35) : QColor(0xef, 0xef, 0xef)); }

// The mean lightness of what a widget paints, from 0 (black) to 1 (white).
double lightness_of(QWidget* w) {
    const QImage image = w->grab().toImage();
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3, ++count) sum += image.pixelColor(x, y).lightnessF();
    return count ? sum / count : 0;
}

// Whether a lightness is plainly dark or plainly light.
bool shade(double lightness, bool dark) { return dark ? lightness < 0.3 : lightness > 0.7; }

// Takes a position in viewport coordinates, since a scrolling view gets its mouse and help events
// on the viewport. sendEvent delivers at once, so the text can be read on the next line without
// running the event loop.
QString tip_at(PriceChart* chart, const QPoint& at) {
    QWidget* view = chart->viewport();
    QHelpEvent tip(QEvent::ToolTip, at, view->mapToGlobal(at));
    QCoreApplication::sendEvent(view, &tip);
    return QToolTip::text();
}

}  // namespace

class PriceChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { desktop_ = QApplication::palette(); }
    void init() { folder_ = std::make_unique<quorvel::test::TempFolder>(); }
    void cleanup() {
        window_.reset();
        folder_.reset();
        QApplication::setPalette(desktop_);
    }

    void values_data();
    void values();
    void long_ranges_data();
    void long_ranges();
    void points_equal_the_command_line();
    void unproven_points_are_drawn_apart();
    void stop_keeps_the_points_drawn();
    void closing_the_window_stops_the_curve_data();
    void closing_the_window_stops_the_curve();
    void a_question_the_plan_refuses();
    void one_scale_is_drawn_at_a_time();
    void stop_draws_no_half_done_point();
    void linear_labels_group_thousands();
    void what_is_drawn_is_told_data();
    void what_is_drawn_is_told();
    void controls_have_names_of_their_own();
    void tab_and_alt_keys_reach_every_control();
    void follows_the_palette();

private:
    // Replaces any earlier sheet window, so a plan window or chart from a former call must not be
    // used afterwards. A window that never gets exposed comes back as null rather than failing
    // here, because QVERIFY returns without a value and cannot stand in a function that returns a
    // pointer; each test checks the result itself.
    PlanWindow* plan_window(ClassId id, const QString& name, const QString& least, const QString& seconds) {
        window_ = std::make_unique<SheetWindow>(id);
        window_->show();
        PlanWindow* p = window_->open_plan(false);
        if (!QTest::qWaitForWindowExposed(p)) return nullptr;
        p->set_time_limit(seconds);
        p->add_target(name, least);
        return p;
    }
    static PriceChart* chart_of(PlanWindow* p) { return p->findChild<PriceChart*>(QStringLiteral("price_chart")); }
    static void press_curve(PlanWindow* p) {
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("curve")), Qt::LeftButton);
    }
    // The whole curve of the plan window's first target.
    PriceChart* whole_curve(PlanWindow* p) {
        PriceChart* c = chart_of(p);
        // The spy is made before the click so that it listens from the very start of the curve.
        QSignalSpy done(c, &PriceChart::finished);
        press_curve(p);
        // QSignalSpy::wait waits for a new emission. A curve that is over as soon as the button is
        // pressed, as a refused question is, would otherwise hold the test for the full five
        // minutes. A timeout is not reported here, so callers check running() afterwards.
        if (c->running()) done.wait(300000);
        return c;
    }

    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
    QPalette desktop_;
};

void PriceChartTest::values_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("most");
    QTest::addColumn<double>("chosen");  // none when negative
    QTest::addColumn<int>("at_most");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("room for every value") << 7.0 << 12.0 << -1.0 << 40 << QList<double>{7, 8, 9, 10, 11, 12};
    // Only the start may be a fraction: after 16.25 the values go on with the whole numbers from
    // 17.
    QTest::newRow("a quarter point start") << 16.25 << 20.0 << -1.0 << 40 << QList<double>{16.25, 17, 18, 19, 20};
    // Both ends and their whole neighbours 1 and 9 are kept, and the one place left goes midway:
    // 1, 5, 9 stand 4 apart.
    QTest::newRow("three between, evenly") << 0.0 << 10.0 << -1.0 << 5 << QList<double>{0, 1, 5, 9, 10};
    // The number of values stays at five: 6 comes in and 5 gives way to it.
    QTest::newRow("the chosen value takes a place") << 0.0 << 10.0 << 6.0 << 5 << QList<double>{0, 1, 6, 9, 10};
    // Room for six but five expected: the chosen 5 falls on a value already there and must not
    // appear twice.
    QTest::newRow("the chosen value on one") << 0.0 << 10.0 << 5.0 << 6 << QList<double>{0, 1, 5, 9, 10};
    // 40 lies outside 0 to 10, so it is dropped and takes no place from the others; the result
    // equals the row with nothing chosen.
    QTest::newRow("the chosen value beyond the most") << 0.0 << 10.0 << 40.0 << 5 << QList<double>{0, 1, 5, 9, 10};
    QTest::newRow("one between") << 0.0 << 10.0 << -1.0 << 3 << QList<double>{0, 5, 10};
    // With both ends equal the value appears once, not as a start and an end.
    QTest::newRow("nothing to raise") << 50.0 << 50.0 << 60.0 << 40 << QList<double>{50};
}

void PriceChartTest::values() {
    QFETCH(double, from);
    QFETCH(double, most);
    QFETCH(double, chosen);
    QFETCH(int, at_most);
    QFETCH(QList<double>, expected);
    const std::vector<double> v = quorvel::ui::curve_values(
        from, most, chosen < 0 ? std::nullopt : std::optional<double>(chosen), static_cast<std::size_t>(at_most));
    QCOMPARE(QList<double>(v.begin(), v.end()), expected);
}

// Across a long range the values fill their number, evenly (no gap a whole
// value longer than another) and not on a round step, where the limits and
// the tens of a weapon fall.
void PriceChartTest::long_ranges_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("most");
    QTest::newRow("Sword of a fresh Warrior") << 7.0 << 800.0;
    QTest::newRow("weapon of a fresh Seyan'Du") << 12.0 << 357.0;
    // 390 over 39 gaps is exactly 10, so plain equal steps from 10 would put every value on a
    // multiple of ten.
    QTest::newRow("a span of a round number") << 10.0 << 400.0;
}

void PriceChartTest::long_ranges() {
    QFETCH(double, from);
    QFETCH(double, most);
    const std::vector<double> v = quorvel::ui::curve_values(from, most, std::nullopt, 40);
    QCOMPARE(v.size(), std::size_t(40));
    QCOMPARE(v.front(), from);
    QCOMPARE(v.back(), most);
    // Starting values that the first measured gap replaces: no gap is longer than the whole range,
    // and none is shorter than zero.
    double shortest = most, longest = 0;
    bool all_tens = true;
    // Only the values between the ends are checked. The ends may be fractions, and their
    // neighbours stand close to them (0, 1 in the rows above), so the first and last gaps would
    // spoil the measure of evenness.
    for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        QCOMPARE(v[k], std::floor(v[k]));
        if (k > 1) {
            shortest = std::min(shortest, v[k] - v[k - 1]);
            longest = std::max(longest, v[k] - v[k - 1]);
        }
        // Stays true only while each inner value has the same last digit as the first: 11, 21, 31
        // would keep it true, 11, 21, 32 would not.
        all_tens = all_tens && std::fmod(v[k], 10) == std::fmod(v[1], 10);
    }
    // Whole values cannot always divide a range equally. A mean gap of 9.3, say, has to be made of
    // 9s and 10s, hence the allowance of one.
    QVERIFY(longest - shortest <= 1);
    QVERIFY(!all_tens);
}

// Each point is the plan of its value alone from the sheet after Update; the
// chosen target is marked, pointing at a point names its figures, and the
// points stay within the bound the window promises.
void PriceChartTest::points_equal_the_command_line() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QStringLiteral("60"), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QVERIFY(!c->running());
    const std::vector<PricePoint>& points = c->points();
    QVERIFY(points.size() > 30);
    QVERIFY(points.size() <= 60);
    QCOMPARE(points.front().value, 7.0);
    QCOMPARE(points.back().value, 800.0);
    for (std::size_t k = 0; k < points.size(); ++k) {
        QVERIFY(points[k].proven);
        // A higher target can't cost less than a lower one when both are proven; equal costs are
        // allowed.
        if (k > 0) QVERIFY(points[k - 1].xp <= points[k].xp);
    }
    // Comparing doubles with == holds here because whole numbers of this size are stored exactly.
    const auto chosen = std::find_if(points.begin(), points.end(), [](const PricePoint& q) { return q.value == 60; });
    QVERIFY(chosen != points.end());
    QCOMPARE(series(c, QStringLiteral("Chosen target"))->points(),
             QList<QPointF>{c->drawn_at(chosen->value, chosen->xp)});
    QCOMPARE(series(c, QStringLiteral("Least experience"))->count(), int(points.size()));
    QCOMPARE(series(c, QStringLiteral("Not proven"))->count(), 0);

    // Four samples, the two ends, the chosen one and the middle, since each costs another full
    // plan on the command line's side.
    for (const PricePoint* q : {&points.front(), &*chosen, &points[points.size() / 2], &points.back()}) {
        const QString value = QString::fromStdString(quorvel::to_text(q->value));
        quorvel::cli::PlanOptions o;
        o.source = "warr";
        o.reach = {"Sword=" + value.toStdString()};
        o.json = true;
        std::ostringstream out, err;
        // The command line's own function is called in this process with its output caught in
        // streams, so no program has to be found or started.
        QCOMPARE(quorvel::cli::run_plan(o, out, err), 0);
        const nlohmann::json j = nlohmann::json::parse(out.str());
        // Without proof on both sides the two costs could differ and neither be wrong, so the
        // comparison below would mean nothing.
        QVERIFY2(j["proven"].get<bool>(), qPrintable(value));
        QCOMPARE(q->xp, j["xp_after"].get<double>());
        // The point holds its level as text and the JSON as a number. Text that doesn't parse
        // becomes -1 and fails against a real level.
        QCOMPARE(quorvel::to_number(q->level).value_or(-1), j["level_after"].get<double>());

        const QString tip = tip_at(c, c->marker_position(*q));
        QCOMPARE(tip, QStringLiteral("Sword %1: %2 experience, level %3")
                          .arg(value, QString::fromStdString(quorvel::group_thousands(q->xp)),
                               QString::fromStdString(q->level)));
    }
    // Away from every point, pointing shows nothing.
    QCOMPARE(c->tip_at(QPoint(2, 2)), QString());
    QVERIFY(c->findChild<QLabel*>(QStringLiteral("curve_status"))->text().endsWith(QStringLiteral(", all proven.")));
}

// Given almost no time, the dear points of a Seyan'Du weapon curve are not
// proven (the search stops at its first look at the clock): each is drawn
// hollow over its lower bound, off the line, and pointing at it says so.
void PriceChartTest::unproven_points_are_drawn_apart() {
    PlanWindow* p = plan_window(ClassId::seyan, QStringLiteral("Weapon"), QString(), QStringLiteral("0.000001"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QVERIFY(!c->running());
    QList<QPointF> line, hollow, bounds;
    for (const PricePoint& q : c->points()) {
        if (q.found && q.proven) line << c->drawn_at(q.value, q.xp);
        if (q.found && !q.proven) hollow << c->drawn_at(q.value, q.xp);
        if (!q.proven) bounds << c->drawn_at(q.value, q.lower_bound);
    }
    QVERIFY(!hollow.isEmpty());
    QVERIFY(!line.isEmpty());
    QCOMPARE(series(c, QStringLiteral("Least experience"))->points(), line);
    QCOMPARE(series(c, QStringLiteral("Proven"))->points(), line);
    QCOMPARE(series(c, QStringLiteral("Not proven"))->points(), hollow);
    QCOMPARE(series(c, QStringLiteral("Its lower bound"))->points(), bounds);
    QCOMPARE(series(c, QStringLiteral("Not proven"))->brush().style(), Qt::NoBrush);
    QVERIFY(series(c, QStringLiteral("Proven"))->brush().style() != Qt::NoBrush);
    // On the log scale, each bound lies beneath its point.
    for (const PricePoint& q : c->points()) {
        if (q.xp >= 10) QCOMPARE(c->drawn_at(q.value, q.xp).y(), std::log10(q.xp));
        if (q.found && !q.proven) QVERIFY(c->drawn_at(q.value, q.lower_bound).y() <= c->drawn_at(q.value, q.xp).y());
    }
    // Unticked, the scale is linear, in experience.
    QTest::mouseClick(c->findChild<QCheckBox*>(QStringLiteral("log_scale")), Qt::LeftButton, {}, QPoint(4, 4));
    QList<QPointF> hollow_linear;
    for (const PricePoint& q : c->points())
        if (q.found && !q.proven) hollow_linear << QPointF(q.value, q.xp);
    QCOMPARE(series(c, QStringLiteral("Not proven"))->points(), hollow_linear);

    const auto unproven =
        std::find_if(c->points().begin(), c->points().end(), [](const PricePoint& q) { return q.found && !q.proven; });
    QVERIFY(unproven->lower_bound < unproven->xp);
    QVERIFY(tip_at(c, c->marker_position(*unproven))
                .endsWith(QStringLiteral("\nnot proven: no build costs less than %1")
                              .arg(QString::fromStdString(quorvel::group_thousands(unproven->lower_bound)))));
    QVERIFY(c->findChild<QLabel*>(QStringLiteral("curve_status"))->text().contains(QStringLiteral("not proven")));
}

// A long Seyan'Du weapon curve, its chosen point (cheap) first: stopped, it
// keeps what it drew and says it was stopped.
void PriceChartTest::stop_keeps_the_points_drawn() {
    // The limit of 600 seconds is far longer than the waits below, so the button and not the clock
    // ends the curve.
    PlanWindow* p = plan_window(ClassId::seyan, QStringLiteral("Weapon"), QStringLiteral("20"), QStringLiteral("600"));
    QVERIFY(p);
    PriceChart* c = chart_of(p);
    QSignalSpy added(c, &PriceChart::point_added);
    QSignalSpy done(c, &PriceChart::finished);
    press_curve(p);
    QVERIFY(c->running());
    QVERIFY(added.wait(60000));
    // Had the curve already ended, pressing stop would test nothing.
    QVERIFY(c->running());
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("curve_cancel")), Qt::LeftButton);
    // Stopping by the button ends with finished(), which is awaited through the event loop;
    // closing the window, tested below, ends without it.
    QVERIFY(done.wait(30000));
    QVERIFY(!c->running());
    // The chosen point came first; the dear ones between take seconds each.
    QVERIFY(std::any_of(c->points().begin(), c->points().end(), [](const PricePoint& q) { return q.value == 20; }));
    // Far fewer than a whole curve has, which shows the work was cut short.
    QVERIFY(c->points().size() < 10);
    QCOMPARE(series(c, QStringLiteral("Chosen target"))->count(), 1);
    QVERIFY(c->findChild<QLabel*>(QStringLiteral("curve_status"))->text().startsWith(QStringLiteral("Stopped.")));
    QVERIFY(p->findChild<QPushButton*>(QStringLiteral("curve"))->isEnabled());
}

void PriceChartTest::closing_the_window_stops_the_curve_data() {
    QTest::addColumn<bool>("sheet_too");
    QTest::newRow("the plan window closed") << false;
    QTest::newRow("the sheet and its windows gone") << true;
}

// Mid-curve, closing ends the work at once: no thread is left, and nothing it
// posted on the way is drawn afterwards.
void PriceChartTest::closing_the_window_stops_the_curve() {
    QFETCH(bool, sheet_too);
    PlanWindow* p = plan_window(ClassId::seyan, QStringLiteral("Weapon"), QStringLiteral("20"), QStringLiteral("600"));
    QVERIFY(p);
    PriceChart* c = chart_of(p);
    QSignalSpy added(c, &PriceChart::point_added);
    press_curve(p);
    QVERIFY(added.wait(60000));
    QVERIFY(c->running());
    if (sheet_too) {
        // QPointer turns null when the chart is destroyed, which shows that it goes with the sheet
        // window. From then on p and c dangle, so this row must return before the checks below
        // that use them.
        QPointer<PriceChart> alive(c);
        window_.reset();
        QVERIFY(!alive);
        // Gives anything still queued for the destroyed chart its chance to run while the test is
        // watching.
        QCoreApplication::processEvents();
        return;
    }
    // Made only now, so it counts what is emitted from the closing on.
    QSignalSpy done(c, &PriceChart::finished);
    p->close();
    // Checked before any event is processed: the work has to be over when close() returns.
    QVERIFY(!c->running());
    // Copied as a number, because points() refers to the live list, which a late delivery would
    // lengthen.
    const std::size_t drawn_then = c->points().size();
    QCoreApplication::processEvents();
    QCOMPARE(c->points().size(), drawn_then);
    QCOMPARE(done.count(), 0);
}

// What the plan refuses, the curve refuses with the same words.
void PriceChartTest::a_question_the_plan_refuses() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QStringLiteral("lots"), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QVERIFY(!c->running());
    QVERIFY(c->points().empty());
    // Asks the plan the same question for its own wording. The refusal comes within the call, so
    // there is nothing to wait for.
    p->start();
    QVERIFY(!p->running());
    const QString refused = p->findChild<QLabel*>(QStringLiteral("status"))->text();
    // Makes sure the shared text is about the bad value; two labels that were both blank would
    // also be equal.
    QVERIFY(refused.contains(QStringLiteral("'lots'")));
    QCOMPARE(c->findChild<QLabel*>(QStringLiteral("curve_status"))->text(), refused);
}

// Ticking and unticking Log scale, the labels on the screen are those of the
// scale shown and of no other: an axis put away leaves nothing drawn behind.
void PriceChartTest::one_scale_is_drawn_at_a_time() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QStringLiteral("60"), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QVERIFY(!c->points().empty());
    auto* log_scale = c->findChild<QCheckBox*>(QStringLiteral("log_scale"));
    const auto shown_axis = [&] {
        const QList<QAbstractAxis*> axes =
            c->chart()->axes(Qt::Vertical, series(c, QStringLiteral("Least experience")));
        return axes.size() == 1 && axes.front()->isVisible() ? qobject_cast<QCategoryAxis*>(axes.front()) : nullptr;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QCategoryAxis* decades = shown_axis();
        QVERIFY(decades);
        const QStringList log_labels = decades->categoriesLabels();
        QVERIFY(log_labels.size() > 2);
        for (const QString& label : log_labels) QVERIFY2(drawn_texts(c).contains(label), qPrintable(label));
        QTest::mouseClick(log_scale, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!log_scale->isChecked());
        QCategoryAxis* linear = shown_axis();
        QVERIFY(linear && linear != decades);
        // Both write experience alike, so a label may be on both: only the
        // log scale's own ones must go.
        const QStringList drawn = drawn_texts(c);
        QStringList only_log;
        for (const QString& label : log_labels)
            if (!linear->categoriesLabels().contains(label)) only_log << label;
        QVERIFY(!only_log.isEmpty());
        for (const QString& label : only_log) QVERIFY2(!drawn.contains(label), qPrintable(label));
        for (const QString& label : linear->categoriesLabels()) QVERIFY2(drawn.contains(label), qPrintable(label));
        QTest::mouseClick(log_scale, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(log_scale->isChecked());
    }
}

// Stopped while the plan of a point runs, the chart draws none of that plan:
// given ample time every point it finishes is proven, so each point drawn is
// on the line, and nothing is drawn as not proven.
void PriceChartTest::stop_draws_no_half_done_point() {
    PlanWindow* p = plan_window(ClassId::seyan, QStringLiteral("Weapon"), QStringLiteral("20"), QStringLiteral("600"));
    QVERIFY(p);
    PriceChart* c = chart_of(p);
    auto* stop = p->findChild<QPushButton*>(QStringLiteral("curve_cancel"));
    // At the first point the worker is already on the plan of the next.
    connect(c, &PriceChart::point_added, stop, [stop] {
        if (stop->isEnabled()) QTest::mouseClick(stop, Qt::LeftButton);
    });
    QSignalSpy done(c, &PriceChart::finished);
    press_curve(p);
    QVERIFY(done.wait(60000));
    QVERIFY(!c->points().empty());
    QList<QPointF> drawn;
    for (const PricePoint& q : c->points()) {
        QVERIFY2(q.found && q.proven, qPrintable(QString::fromStdString(quorvel::to_text(q.value))));
        drawn << c->drawn_at(q.value, q.xp);
    }
    QCOMPARE(series(c, QStringLiteral("Least experience"))->points(), drawn);
    QCOMPARE(series(c, QStringLiteral("Proven"))->points(), drawn);
    QCOMPARE(series(c, QStringLiteral("Not proven"))->count(), 0);
    QCOMPARE(series(c, QStringLiteral("Its lower bound"))->count(), 0);
    QVERIFY(c->findChild<QLabel*>(QStringLiteral("curve_status"))->text().startsWith(QStringLiteral("Stopped.")));
}

// The linear scale writes experience as the log one does: thousands grouped,
// "2,000 M", never four figures in a row.
void PriceChartTest::linear_labels_group_thousands() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QString(), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QVERIFY(c->points().back().xp >= 1e9);
    QTest::mouseClick(c->findChild<QCheckBox*>(QStringLiteral("log_scale")), Qt::LeftButton, {}, QPoint(4, 4));
    const QStringList texts = drawn_texts(c);
    QVERIFY(texts.contains(QStringLiteral("0")));
    const QRegularExpression ungrouped(QStringLiteral("\\d{4}"));
    for (const QString& text : texts) QVERIFY2(!ungrouped.match(text).hasMatch(), qPrintable(text));
    QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QStringLiteral(",")); }));
}

void PriceChartTest::what_is_drawn_is_told_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("least");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QStringList>("legend");
    QTest::addColumn<QString>("range");
    QTest::newRow("all proven, a target chosen")
        << int(ClassId::warr) << "Sword"
        << "60"
        << "30" << QStringList{"Least experience", "Chosen target"} << "from 7 to 800";
    QTest::newRow("some not proven, none chosen")
        << int(ClassId::seyan) << "Weapon"
        << ""
        << "0.000001" << QStringList{"Least experience", "Not proven", "Its lower bound"} << "from 12 to 357";
}

// The legend names only what is drawn, and the chart view tells a screen
// reader in words what the picture shows: the range, how many points and how
// many of them proven, and the chosen point.
void PriceChartTest::what_is_drawn_is_told() {
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, least);
    QFETCH(QString, seconds);
    QFETCH(QStringList, legend);
    QFETCH(QString, range);
    PlanWindow* p = plan_window(static_cast<ClassId>(id), name, least, seconds);
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QCOMPARE(legend_of(c), legend);
    const QStringList drawn = drawn_texts(c);
    for (const QString& label : legend) QVERIFY2(drawn.contains(label), qPrintable(label));

    const std::vector<PricePoint>& points = c->points();
    const auto proven = std::count_if(points.begin(), points.end(), [](const PricePoint& q) { return q.proven; });
    QString expected = QStringLiteral("The least experience for each value of %1, %2: %3 points, %4 proven.")
                           .arg(name, range)
                           .arg(points.size())
                           .arg(proven);
    if (!least.isEmpty()) {
        const auto chosen = std::find_if(points.begin(), points.end(),
                                         [&](const PricePoint& q) { return q.value == least.toDouble(); });
        QVERIFY(chosen != points.end());
        expected += QStringLiteral(" The chosen target, %1 %2: %3 experience, level %4.")
                        .arg(name, least, QString::fromStdString(quorvel::group_thousands(chosen->xp)),
                             QString::fromStdString(chosen->level));
    }
    QCOMPARE(c->findChild<QWidget*>(QStringLiteral("curve_view"))->accessibleDescription(), expected);

    // A new curve begins with nothing drawn, and so nothing in its legend.
    c->start();
    QVERIFY(c->points().empty());
    QCOMPARE(legend_of(c), QStringList());
    c->stop();
}

// A screen reader names each control of the chart by what it does, by a name
// no other control of the plan window has.
void PriceChartTest::controls_have_names_of_their_own() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QStringLiteral("60"), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    const QList<std::pair<const char*, QString>> expected{{"curve", "Price curve"},
                                                          {"curve_cancel", "Stop curve"},
                                                          {"log_scale", "Log scale"},
                                                          {"curve_status", "Price curve status"},
                                                          {"curve_view", "Price chart"}};
    QStringList others;
    for (QWidget* w : p->findChildren<QWidget*>())
        if (!c->isAncestorOf(w) && !name_of(w).isEmpty()) others << name_of(w);
    for (const auto& [object, name] : expected) {
        auto* w = c->findChild<QWidget*>(QLatin1String(object));
        QVERIFY2(w, object);
        QCOMPARE(name_of(w), name);
        QVERIFY2(!others.contains(name), qPrintable(name));
        QVERIFY2(!w->accessibleDescription().isEmpty(), object);
    }
    // The drawing inside the view takes the focus for it, and has a name too.
    QCOMPARE(name_of(c->viewport()), QStringLiteral("Price chart drawing"));
    // The state line reads out what it shows.
    auto* status = c->findChild<QLabel*>(QStringLiteral("curve_status"));
    QCOMPARE(status->accessibleDescription(), status->text());
}

// Tab goes through the chart's controls in the order they stand on the
// screen, and their Alt keys are theirs alone in the plan window.
void PriceChartTest::tab_and_alt_keys_reach_every_control() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QStringLiteral("60"), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QStringList order;
    for (QWidget* w = p->nextInFocusChain(); w != p; w = w->nextInFocusChain())
        if (c->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(p) && !w->focusProxy())
            order << w->objectName();
    QCOMPARE(order, (QStringList{"curve", "curve_cancel", "log_scale", "curve_view"}));
    // Started from the keyboard, the curve leaves the keys on Stop, and on
    // Price curve again once it ends: not somewhere down the window.
    auto* draw = c->findChild<QPushButton*>(QStringLiteral("curve"));
    auto* stop = c->findChild<QPushButton*>(QStringLiteral("curve_cancel"));
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    draw->setFocus(Qt::TabFocusReason);
    QSignalSpy done(c, &PriceChart::finished);
    QTest::keyClick(draw, Qt::Key_Space);
    QVERIFY(c->running());
    QCOMPARE(QApplication::focusWidget(), stop);
    QVERIFY(done.wait(300000));
    QCOMPARE(QApplication::focusWidget(), draw);

    const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    QStringList keys, chart_keys;
    for (QWidget* w : p->findChildren<QWidget*>()) {
        QString text;
        if (const auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (const auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) text = l->text();
        const QRegularExpressionMatch m = mnemonic.match(text);
        if (!m.hasMatch()) continue;
        const QString key = m.captured(1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(text));
        keys << key;
        if (c->isAncestorOf(w)) chart_keys << key;
    }
    QCOMPARE(chart_keys.size(), 3);
}

// The chart is a panel of the desktop's colours: dark with light text on a
// dark desktop, light with dark text on a light one, and it follows a change
// of the desktop's palette while open.
void PriceChartTest::follows_the_palette() {
    PlanWindow* p = plan_window(ClassId::warr, QStringLiteral("Sword"), QStringLiteral("60"), QStringLiteral("30"));
    QVERIFY(p);
    PriceChart* c = whole_curve(p);
    QChart* chart = c->chart();
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(desktop_palette(dark));
        QCoreApplication::processEvents();
        const auto ground = [dark](const QColor& colour) { return shade(colour.lightnessF(), dark); };
        const auto writing = [dark](const QColor& colour) { return shade(colour.lightnessF(), !dark); };
        QVERIFY(ground(chart->backgroundBrush().color()));
        QVERIFY(writing(chart->titleBrush().color()));
        QVERIFY(writing(chart->legend()->labelColor()));
        for (QAbstractAxis* axis : chart->axes()) {
            QVERIFY(writing(axis->labelsColor()));
            QVERIFY(writing(axis->titleBrush().color()));
        }
        const double lightness = lightness_of(c->findChild<QWidget*>(QStringLiteral("curve_view")));
        QVERIFY2(shade(lightness, dark), qPrintable(QString::number(lightness)));
    }
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PriceChartTest)
#include "price_chart_test.moc"
