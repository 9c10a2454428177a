// How the plan window lays itself out on the screen it opens on (run on
// screens of 1024x768 and 1280x1024): it stands beside its sheet, the answer
// of a four-target plan reads whole, the price chart takes no room until its
// curve begins and then gets room the player can still move, the windows stay
// on the screen; and how the charts write experience on their axes.

#include <QCategoryAxis>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "ui/planner/chart_axis.h"
#include "ui/planner/plan_window.h"
#include "ui/planner/price_chart.h"
#include "ui/planner/route_view.h"
#include "ui/sheets/sheet_window.h"

using quorvel::ClassId;
using quorvel::ui::PlanWindow;
using quorvel::ui::PriceChart;
using quorvel::ui::RouteView;
using quorvel::ui::SheetWindow;

class PlanLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test and each data row, also when a failed check has left the
    // test early.
    void cleanup() { window_.reset(); }

    void the_answer_reads_whole_and_the_chart_is_shut();
    void the_plan_stands_beside_its_sheet();
    void the_curve_gets_room_on_the_screen();
    void the_route_view_fits_the_screen();
    void experience_labels_data();
    void experience_labels();
    void axis_labels_data();
    void axis_labels();

private:
    // The benchmarks' four targets from a fresh Warrior, planned.
    PlanWindow* planned() {
        // Opens a sheet, then its plan window, adds the targets and clicks Run as a player would.
        // It returns null when the window does not appear, the search takes over a minute or it
        // ends without an answer, so callers check the pointer first.
        window_ = std::make_unique<SheetWindow>(ClassId::warr);
        window_->show();
        PlanWindow* p = window_->open_plan(false);
        if (!QTest::qWaitForWindowExposed(p)) return nullptr;
        for (const auto& [name, least] :
             {std::pair{"Sword", "120"}, {"Weapon", "100"}, {"Armor", "60"}, {"Speed", "80"}})
            p->add_target(QString::fromLatin1(name), QString::fromLatin1(least));
        // The spy is set up before the click so that it misses no signal. wait() looks for a new
        // signal, so it is skipped when the search has already ended; it would otherwise sit out
        // the full minute.
        QSignalSpy done(p, &PlanWindow::finished);
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        if (p->running() && !done.wait(60000)) return nullptr;
        return p->answer() ? p : nullptr;
    }
    // frameGeometry() counts the title bar and borders, and availableGeometry() leaves out task
    // bars. A failed QVERIFY2 returns from this helper alone: the test is marked as failed but its
    // later lines still run.
    static void verify_on_screen(const QWidget* w) {
        const QRect room = w->screen()->availableGeometry();
        QVERIFY2(room.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w->frameGeometry().x())
                                                                   .arg(w->frameGeometry().y())
                                                                   .arg(w->frameGeometry().width())
                                                                   .arg(w->frameGeometry().height())));
    }

    // Owns the sheet, and with it the plan window opened from it, so the plain pointers in the
    // tests are good until cleanup().
    std::unique_ptr<SheetWindow> window_;
};

void PlanLayoutTest::the_answer_reads_whole_and_the_chart_is_shut() {
    PlanWindow* p = planned();
    QVERIFY(p);
    verify_on_screen(p);
    // Every line of the verdict is shown, wrapped where it is long, none cut.
    const auto* verdict = p->findChild<QLabel*>(QStringLiteral("verdict"));
    QVERIFY(verdict->height() >= verdict->heightForWidth(verdict->width()));
    QVERIFY(p->answer_text().startsWith(verdict->text()));
    // Every figure of the tables reads in full, and every row without scrolling
    // where the screen has the height for them; where it has not, the window
    // takes all it has and the answer scrolls down, never across.
    const auto* area = p->findChild<QScrollArea*>(QStringLiteral("answer_area"));
    const bool tall_enough = p->frameGeometry().height() < p->screen()->availableGeometry().height();
    if (!tall_enough) QVERIFY(area->verticalScrollBar()->maximum() > 0);
    for (const char* name : {"changes", "values", "own"}) {
        const auto* t = p->findChild<QTableWidget*>(QLatin1String(name));
        QVERIFY2(t->isVisible() && t->rowCount() > 0, name);
        int rows = t->horizontalHeader()->height();
        for (int r = 0; r < t->rowCount(); ++r) {
            rows += t->rowHeight(r);
            for (int c = 0; c < t->columnCount(); ++c) {
                const QString text = t->item(r, c)->text();
                QVERIFY2(t->fontMetrics().horizontalAdvance(text) + 6 <= t->columnWidth(c), qPrintable(text));
            }
        }
        QVERIFY2(rows <= t->viewport()->height() + t->horizontalHeader()->height(), name);
        const QRect shown = t->geometry().translated(t->parentWidget()->mapTo(area->viewport(), QPoint()));
        QVERIFY2(!tall_enough || area->viewport()->rect().contains(shown), name);
    }

    const auto* chart = p->findChild<PriceChart*>(QStringLiteral("price_chart"));
    QVERIFY(!chart->is_open());
    QVERIFY(!chart->findChild<QChartView*>(QStringLiteral("curve_view"))->isVisible());
    // Shut, the chart is its one row: no higher than its button, and a hint.
    const auto* curve = chart->findChild<QPushButton*>(QStringLiteral("curve"));
    QVERIFY(chart->height() <= curve->height() + 8);
}

void PlanLayoutTest::the_curve_gets_room_on_the_screen() {
    PlanWindow* p = planned();
    QVERIFY(p);
    auto* chart = p->findChild<PriceChart*>(QStringLiteral("price_chart"));
    const auto* view = chart->findChild<QChartView*>(QStringLiteral("curve_view"));
    const auto* answer = p->findChild<QScrollArea*>(QStringLiteral("answer_area"));
    QSignalSpy opened(chart, &PriceChart::opened);
    QTest::mouseClick(chart->findChild<QPushButton*>(QStringLiteral("curve")), Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    QVERIFY(chart->is_open());
    QVERIFY(view->isVisible());
    QVERIFY(view->height() >= view->minimumHeight());
    QVERIFY(answer->height() >= 100);
    verify_on_screen(p);

    // The line between answer and chart moves as the player drags it.
    auto* split = p->findChild<QSplitter*>();
    QSplitterHandle* handle = split->handle(1);
    QVERIFY(handle->isVisible());
    const int before = chart->height();
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at - QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at - QPoint(0, 60));
    QCOMPARE(chart->height(), before + 60);
    p->close();
}

// Opened, the plan leaves its sheet in sight: wholly beside it where the
// screen has room on a side, else over as little of it as the screen allows.
void PlanLayoutTest::the_plan_stands_beside_its_sheet() {
    window_ = std::make_unique<SheetWindow>(ClassId::warr);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    PlanWindow* p = window_->open_plan(false);
    QVERIFY(QTest::qWaitForWindowExposed(p));
    verify_on_screen(p);
    const QRect room = p->screen()->availableGeometry();
    const QRect sheet = window_->frameGeometry(), plan = p->frameGeometry();
    const QString where = QStringLiteral("sheet %1,%2 %3x%4, plan %5,%6 %7x%8")
                              .arg(sheet.x())
                              .arg(sheet.y())
                              .arg(sheet.width())
                              .arg(sheet.height())
                              .arg(plan.x())
                              .arg(plan.y())
                              .arg(plan.width())
                              .arg(plan.height());
    const int side = std::max(room.right() - sheet.right(), sheet.left() - room.left());
    if (plan.width() <= side)
        QVERIFY2(!plan.intersects(sheet), qPrintable(where));
    else
        QVERIFY2(plan.intersected(sheet).width() <= plan.width() - side, qPrintable(where));
    // The sheet's names and boxes at least stay in sight.
    QVERIFY2(plan.intersected(sheet).width() <= sheet.width() / 2, qPrintable(where));
    QVERIFY(plan.height() <= room.height());
}

void PlanLayoutTest::the_route_view_fits_the_screen() {
    PlanWindow* p = planned();
    QVERIFY(p);
    RouteView* route = p->open_route();
    QVERIFY(route);
    QVERIFY(QTest::qWaitForWindowExposed(route));
    verify_on_screen(route);
    route->close();
}

// The rows sit on both sides of each change of form: digits grouped by commas up to 999,999, and
// millions with an M from 1e6 on, so that 2.5e6 reads "2.5 M".
void PlanLayoutTest::experience_labels_data() {
    QTest::addColumn<double>("xp");
    QTest::addColumn<QString>("label");
    QTest::newRow("below a thousand") << 999.0 << "999";
    QTest::newRow("a thousand") << 1000.0 << "1,000";
    QTest::newRow("below a million") << 999999.0 << "999,999";
    QTest::newRow("a million") << 1e6 << "1 M";
    QTest::newRow("two and a half million") << 2.5e6 << "2.5 M";
    QTest::newRow("a hundred thousand million") << 1e11 << "100,000 M";
}

void PlanLayoutTest::experience_labels() {
    QFETCH(double, xp);
    QFETCH(QString, label);
    QCOMPARE(quorvel::ui::experience_label(xp), label);
}

// Each label at the value it names, round values from a round start, one unit along the axis.
void PlanLayoutTest::axis_labels_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<double>>("at");
    QTest::newRow("a fresh Seyan'Du's route")
        << 0.0 << 2.92e6 << QStringList{"0", "0.5 M", "1 M", "1.5 M", "2 M", "2.5 M", "3 M"}
        << QList<double>{0, 5e5, 1e6, 1.5e6, 2e6, 2.5e6, 3e6};
    // The ends are rounded outwards to the step. With steps of 50,000, a start of 321,303 goes
    // down to 300,000 and an end of 476,368 goes up to 500,000.
    QTest::newRow("a worked Warrior's route")
        << 321303.0 << 476368.0 << QStringList{"300,000", "350,000", "400,000", "450,000", "500,000"}
        << QList<double>{3e5, 3.5e5, 4e5, 4.5e5, 5e5};
    QTest::newRow("a few raises") << 28.0 << 197.0 << QStringList{"0", "50", "100", "150", "200"}
                                  << QList<double>{0, 50, 100, 150, 200};
    // Equal ends would leave an axis of no width, so it is widened by one unit, to 1,001.
    QTest::newRow("nothing to raise") << 1000.0 << 1000.0 << QStringList{"1,000", "1,001"} << QList<double>{1000, 1001};
}

void PlanLayoutTest::axis_labels() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, at);
    QCategoryAxis axis;
    // A category from an earlier use of the axis; it would turn up in the list of labels if
    // label_experience did not clear the axis first.
    axis.append(QStringLiteral("left over"), 5);
    // The 6 is no exact count of labels: the Seyan'Du row gets seven and the row with nothing to
    // raise gets two.
    quorvel::ui::label_experience(&axis, from, to, 6);
    QCOMPARE(axis.categoriesLabels(), labels);
    QList<double> ends;
    // With labels placed on the value, a category's label is drawn at its end value, so these are
    // the places where the labels stand.
    for (const QString& label : axis.categoriesLabels()) ends << axis.endValue(label);
    QCOMPARE(ends, at);
    // The axis begins and ends on a label, leaving no unlabelled piece beyond either end.
    QCOMPARE(axis.min(), at.front());
    QCOMPARE(axis.max(), at.back());
    QCOMPARE(axis.labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
}

QTEST_MAIN(PlanLayoutTest)
#include "plan_layout_test.moc"
