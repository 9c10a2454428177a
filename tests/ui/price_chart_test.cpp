// The plan window's price curve: the values it is drawn at, its points against
// `quorvel-cli plan --reach NAME=VALUE`, what pointing at it shows, points the
// search did not prove drawn apart, and a curve that ends with its window.

#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

QXYSeries* series(const PriceChart* chart, const QString& name) {
    for (QAbstractSeries* s : chart->chart()->series())
        if (s->name() == name) return static_cast<QXYSeries*>(s);
    return nullptr;
}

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
    void init() { folder_ = std::make_unique<quorvel::test::TempFolder>(); }
    void cleanup() {
        window_.reset();
        folder_.reset();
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

private:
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
        QSignalSpy done(c, &PriceChart::finished);
        press_curve(p);
        if (c->running()) done.wait(300000);
        return c;
    }

    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
};

void PriceChartTest::values_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("most");
    QTest::addColumn<double>("chosen");  // none when negative
    QTest::addColumn<int>("at_most");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("room for every value") << 7.0 << 12.0 << -1.0 << 40 << QList<double>{7, 8, 9, 10, 11, 12};
    QTest::newRow("a quarter point start") << 16.25 << 20.0 << -1.0 << 40 << QList<double>{16.25, 17, 18, 19, 20};
    QTest::newRow("three between, evenly") << 0.0 << 10.0 << -1.0 << 5 << QList<double>{0, 1, 5, 9, 10};
    QTest::newRow("the chosen value takes a place") << 0.0 << 10.0 << 6.0 << 5 << QList<double>{0, 1, 6, 9, 10};
    QTest::newRow("the chosen value on one") << 0.0 << 10.0 << 5.0 << 6 << QList<double>{0, 1, 5, 9, 10};
    QTest::newRow("the chosen value beyond the most") << 0.0 << 10.0 << 40.0 << 5 << QList<double>{0, 1, 5, 9, 10};
    QTest::newRow("one between") << 0.0 << 10.0 << -1.0 << 3 << QList<double>{0, 5, 10};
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
    QTest::newRow("a span of a round number") << 10.0 << 400.0;
}

void PriceChartTest::long_ranges() {
    QFETCH(double, from);
    QFETCH(double, most);
    const std::vector<double> v = quorvel::ui::curve_values(from, most, std::nullopt, 40);
    QCOMPARE(v.size(), std::size_t(40));
    QCOMPARE(v.front(), from);
    QCOMPARE(v.back(), most);
    double shortest = most, longest = 0;
    bool all_tens = true;
    for (std::size_t k = 1; k + 1 < v.size(); ++k) {
        QCOMPARE(v[k], std::floor(v[k]));
        if (k > 1) {
            shortest = std::min(shortest, v[k] - v[k - 1]);
            longest = std::max(longest, v[k] - v[k - 1]);
        }
        all_tens = all_tens && std::fmod(v[k], 10) == std::fmod(v[1], 10);
    }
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
        if (k > 0) QVERIFY(points[k - 1].xp <= points[k].xp);
    }
    const auto chosen = std::find_if(points.begin(), points.end(), [](const PricePoint& q) { return q.value == 60; });
    QVERIFY(chosen != points.end());
    QCOMPARE(series(c, QStringLiteral("Chosen target"))->points(),
             QList<QPointF>{c->drawn_at(chosen->value, chosen->xp)});
    QCOMPARE(series(c, QStringLiteral("Least experience"))->count(), int(points.size()));
    QCOMPARE(series(c, QStringLiteral("Not proven"))->count(), 0);

    for (const PricePoint* q : {&points.front(), &*chosen, &points[points.size() / 2], &points.back()}) {
        const QString value = QString::fromStdString(quorvel::to_text(q->value));
        quorvel::cli::PlanOptions o;
        o.source = "warr";
        o.reach = {"Sword=" + value.toStdString()};
        o.json = true;
        std::ostringstream out, err;
        QCOMPARE(quorvel::cli::run_plan(o, out, err), 0);
        const nlohmann::json j = nlohmann::json::parse(out.str());
        QVERIFY2(j["proven"].get<bool>(), qPrintable(value));
        QCOMPARE(q->xp, j["xp_after"].get<double>());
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
    // Unticked, the scale is linear, in the unit its labels name.
    QTest::mouseClick(c->findChild<QCheckBox*>(QStringLiteral("log_scale")), Qt::LeftButton, {}, QPoint(4, 4));
    const auto* linear = qobject_cast<QValueAxis*>(c->chart()->axes(Qt::Vertical).front());
    QVERIFY(linear);
    const double unit = linear->labelFormat().endsWith(QStringLiteral(" M"))   ? 1e6
                        : linear->labelFormat().endsWith(QStringLiteral(" k")) ? 1e3
                                                                               : 1;
    QList<QPointF> hollow_linear;
    for (const PricePoint& q : c->points())
        if (q.found && !q.proven) hollow_linear << QPointF(q.value, q.xp / unit);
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
    PlanWindow* p = plan_window(ClassId::seyan, QStringLiteral("Weapon"), QStringLiteral("20"), QStringLiteral("600"));
    QVERIFY(p);
    PriceChart* c = chart_of(p);
    QSignalSpy added(c, &PriceChart::point_added);
    QSignalSpy done(c, &PriceChart::finished);
    press_curve(p);
    QVERIFY(c->running());
    QVERIFY(added.wait(60000));
    QVERIFY(c->running());
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("curve_cancel")), Qt::LeftButton);
    QVERIFY(done.wait(30000));
    QVERIFY(!c->running());
    // The chosen point came first; the dear ones between take seconds each.
    QVERIFY(std::any_of(c->points().begin(), c->points().end(), [](const PricePoint& q) { return q.value == 20; }));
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
        QPointer<PriceChart> alive(c);
        window_.reset();
        QVERIFY(!alive);
        QCoreApplication::processEvents();
        return;
    }
    QSignalSpy done(c, &PriceChart::finished);
    p->close();
    QVERIFY(!c->running());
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
    p->start();
    QVERIFY(!p->running());
    const QString refused = p->findChild<QLabel*>(QStringLiteral("status"))->text();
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
    const auto drawn = [&] {
        QCoreApplication::processEvents();
        QStringList texts;
        for (const QGraphicsItem* item : c->chart()->scene()->items())
            if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible())
                texts << text->toPlainText();
        return texts;
    };
    const auto shown_axis = [&] {
        const QList<QAbstractAxis*> axes =
            c->chart()->axes(Qt::Vertical, series(c, QStringLiteral("Least experience")));
        return axes.size() == 1 && axes.front()->isVisible() ? axes.front() : nullptr;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* decades = qobject_cast<QCategoryAxis*>(shown_axis());
        QVERIFY(decades);
        const QStringList log_labels = decades->categoriesLabels();
        QVERIFY(log_labels.size() > 2);
        for (const QString& label : log_labels) QVERIFY2(drawn().contains(label), qPrintable(label));
        QTest::mouseClick(log_scale, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!log_scale->isChecked());
        QVERIFY(qobject_cast<QValueAxis*>(shown_axis()));
        const QStringList linear = drawn();
        for (const QString& label : log_labels) QVERIFY2(!linear.contains(label), qPrintable(label));
        QTest::mouseClick(log_scale, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(log_scale->isChecked());
    }
}

QTEST_MAIN(PriceChartTest)
#include "price_chart_test.moc"
