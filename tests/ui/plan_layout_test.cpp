// How the plan window lays itself out on the screen it opens on (run on
// screens of 1024x768 and 1280x1024): the answer of a four-target plan reads
// whole, the price chart takes no room until its curve begins and then gets
// room the player can still move, the windows stay on the screen; and how the
// charts write experience on their axes.

#include <QCategoryAxis>
#include <QChartView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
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
    void cleanup() { window_.reset(); }

    void the_answer_reads_whole_and_the_chart_is_shut();
    void the_curve_gets_room_on_the_screen();
    void the_route_view_fits_the_screen();
    void experience_labels_data();
    void experience_labels();
    void axis_labels_data();
    void axis_labels();

private:
    // The benchmarks' four targets from a fresh Warrior, planned.
    PlanWindow* planned() {
        window_ = std::make_unique<SheetWindow>(ClassId::warr);
        window_->show();
        PlanWindow* p = window_->open_plan(false);
        if (!QTest::qWaitForWindowExposed(p)) return nullptr;
        for (const auto& [name, least] :
             {std::pair{"Sword", "120"}, {"Weapon", "100"}, {"Armor", "60"}, {"Speed", "80"}})
            p->add_target(QString::fromLatin1(name), QString::fromLatin1(least));
        QSignalSpy done(p, &PlanWindow::finished);
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        if (p->running() && !done.wait(60000)) return nullptr;
        return p->answer() ? p : nullptr;
    }
    static void verify_on_screen(const QWidget* w) {
        const QRect room = w->screen()->availableGeometry();
        QVERIFY2(room.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w->frameGeometry().x())
                                                                   .arg(w->frameGeometry().y())
                                                                   .arg(w->frameGeometry().width())
                                                                   .arg(w->frameGeometry().height())));
    }

    std::unique_ptr<SheetWindow> window_;
};

void PlanLayoutTest::the_answer_reads_whole_and_the_chart_is_shut() {
    PlanWindow* p = planned();
    QVERIFY(p);
    verify_on_screen(p);
    const auto* answer = p->findChild<QPlainTextEdit*>(QStringLiteral("answer"));
    const QStringList lines = answer->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 20);
    const QFontMetrics m(answer->font());
    const int margins = 2 * static_cast<int>(answer->document()->documentMargin());
    QVERIFY2(m.lineSpacing() * static_cast<int>(lines.size()) + margins <= answer->viewport()->height(),
             qPrintable(QStringLiteral("%1 lines in %2 pixels").arg(lines.size()).arg(answer->viewport()->height())));
    // Every row reads without scrolling across; only the heading may run on.
    for (qsizetype k = 1; k < lines.size(); ++k)
        QVERIFY2(m.horizontalAdvance(lines[k]) + margins <= answer->viewport()->width(), qPrintable(lines[k]));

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
    const auto* answer = p->findChild<QPlainTextEdit*>(QStringLiteral("answer"));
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

void PlanLayoutTest::the_route_view_fits_the_screen() {
    PlanWindow* p = planned();
    QVERIFY(p);
    RouteView* route = p->open_route();
    QVERIFY(route);
    QVERIFY(QTest::qWaitForWindowExposed(route));
    verify_on_screen(route);
    route->close();
}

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
    QTest::newRow("a worked Warrior's route")
        << 321303.0 << 476368.0 << QStringList{"300,000", "350,000", "400,000", "450,000", "500,000"}
        << QList<double>{3e5, 3.5e5, 4e5, 4.5e5, 5e5};
    QTest::newRow("a few raises") << 28.0 << 197.0 << QStringList{"0", "50", "100", "150", "200"}
                                  << QList<double>{0, 50, 100, 150, 200};
    QTest::newRow("nothing to raise") << 1000.0 << 1000.0 << QStringList{"1,000", "1,001"} << QList<double>{1000, 1001};
}

void PlanLayoutTest::axis_labels() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QStringList, labels);
    QFETCH(QList<double>, at);
    QCategoryAxis axis;
    axis.append(QStringLiteral("left over"), 5);
    quorvel::ui::label_experience(&axis, from, to, 6);
    QCOMPARE(axis.categoriesLabels(), labels);
    QList<double> ends;
    for (const QString& label : axis.categoriesLabels()) ends << axis.endValue(label);
    QCOMPARE(ends, at);
    QCOMPARE(axis.min(), at.front());
    QCOMPARE(axis.max(), at.back());
    QCOMPARE(axis.labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
}

QTEST_MAIN(PlanLayoutTest)
#include "plan_layout_test.moc"
