// The route view of the plan window: its steps against `quorvel-cli route` on
// the same two builds saved to files, "Apply next step" through the sheet's
// own boxes, and a route that is cancelled or whose window goes away.

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QXYSeries>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/app.h"
#include "cli/cli_support.h"
#include "derived/build.h"
#include "plan/plan.h"
#include "recalc/recalc.h"
#include "route/route.h"
#include "sheet/convert.h"
#include "support/temp_folder.h"
#include "typed_builds.h"
#include "ui/planner/plan_window.h"
#include "ui/planner/route_view.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::Sheet;
using quorvel::test::control;
using quorvel::test::press_update;
using quorvel::test::save_updated;
using quorvel::test::type_build;
using quorvel::ui::PlanWindow;
using quorvel::ui::RouteView;
using quorvel::ui::SheetWindow;

Q_DECLARE_METATYPE(quorvel::test::Build)

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// quorvel-cli with these arguments, in this process.
CliRun cli(std::vector<std::string> args) {
    args.insert(args.begin(), "quorvel-cli");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    const int status = quorvel::cli::run_cli(static_cast<int>(args.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

Sheet loaded(const std::string& file) {
    const quorvel::cli::Build b = quorvel::cli::load_build(file);
    if (!b.sheet) qFatal("%s: %s", file.c_str(), b.problem.c_str());
    return *b.sheet;
}

// A line of the table as the command line prints it: the step's number, then
// the cells.
QStringList line_of(const QTableWidget* t, int r) {
    QStringList cells{t->model()->headerData(r, Qt::Vertical).toString()};
    for (int c = 0; c < t->columnCount(); ++c) cells << t->item(r, c)->text();
    return cells;
}

QStringList header_of(const QTableWidget* t) {
    QStringList cells{QStringLiteral("step")};
    for (int c = 0; c < t->columnCount(); ++c) cells << t->horizontalHeaderItem(c)->text().toLower();
    return cells;
}

// The step table of `quorvel-cli route`'s text: the lines from its header to
// the first blank line, split at the columns' runs of blanks.
QList<QStringList> cli_steps(const std::string& text) {
    QList<QStringList> lines;
    bool in = false;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        if (!in) {
            in = line.startsWith(QStringLiteral("Step "));
        } else if (line.isEmpty()) {
            break;
        }
        if (in) lines << line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}")));
    }
    return lines;
}

QList<int> bases(const Sheet& s) {
    const quorvel::plan::Bases b = quorvel::route::bases_of(s);
    return QList<int>(b.begin(), b.end());
}

}  // namespace

class RouteViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<quorvel::test::TempFolder>();
        open(ClassId::warr);
    }
    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    void steps_equal_the_command_line_data();
    void steps_equal_the_command_line();
    void chart_equals_the_command_line_data() { steps_equal_the_command_line_data(); }
    void chart_equals_the_command_line();
    void apply_next_step_types_the_step_data() { steps_equal_the_command_line_data(); }
    void apply_next_step_types_the_step();
    void a_goal_below_the_sheet_is_named();
    void nothing_to_raise();
    void cancel_stops_short_at_a_step();
    void closing_the_window_stops_the_route();

private:
    void open(ClassId id) {
        window_ = std::make_unique<SheetWindow>(id);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    SheetWindow* w() { return window_.get(); }

    // The plan of the targets from the sheet, its answer saved to goal.txt.
    PlanWindow* plan(const QStringList& targets, bool from_start = false) {
        PlanWindow* p = w()->open_plan(from_start);
        for (int k = 0; k + 1 < targets.size(); k += 2) p->add_target(targets[k], targets[k + 1]);
        QSignalSpy planned(p, &PlanWindow::finished);
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        if (p->running() && !planned.wait(60000)) return nullptr;
        return p->answer() && p->save_to(QStringLiteral("goal.txt")) ? p : nullptr;
    }
    // Its route from the Route button, kept high on `keep`.
    RouteView* route(PlanWindow* p, const QString& keep = QStringLiteral("Weapon")) {
        if (!p) return nullptr;
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("route")), Qt::LeftButton);
        auto* v = p->findChild<RouteView*>();
        if (!v) return nullptr;
        QSignalSpy routed(v, &RouteView::finished);
        if (v->running() && !routed.wait(120000)) return nullptr;
        if (keep != QLatin1String("Weapon")) {
            v->findChild<QComboBox*>(QStringLiteral("keep"))->setCurrentText(keep);
            if (v->running() && !routed.wait(120000)) return nullptr;
        }
        return v;
    }

    RouteView* route_of_row();

    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
};

void RouteViewTest::steps_equal_the_command_line_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<quorvel::test::Build>("build");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("keep");
    QTest::newRow("fresh Warrior to Sword 30, weapon kept")
        << int(ClassId::warr) << quorvel::test::Build{ClassId::warr, {}} << QStringList{"Sword", "30"} << "Weapon";
    QTest::newRow("worked Warrior to weapon 120 and speed 60, speed kept")
        << int(ClassId::warr) << quorvel::test::worked_warrior() << QStringList{"Weapon", "120", "Speed", "60"}
        << "Speed";
    QTest::newRow("worked Mage to Bless 140 and armor 50, armor kept")
        << int(ClassId::mage) << quorvel::test::worked_mage() << QStringList{"Bless", "140", "Armor", "50"} << "Armor";
    QTest::newRow("fresh Seyan'Du to Dagger 40, Dagger kept")
        << int(ClassId::seyan) << quorvel::test::Build{ClassId::seyan, {}} << QStringList{"Dagger", "40"} << "Dagger";
}

// The row's build typed and saved to from.txt, its plan saved to goal.txt, and
// the route between them in the view.
RouteView* RouteViewTest::route_of_row() {
    QFETCH(int, id);
    QFETCH(quorvel::test::Build, build);
    QFETCH(QStringList, targets);
    QFETCH(QString, keep);
    open(static_cast<ClassId>(id));
    type_build(w(), build);
    press_update(w());
    save_updated(w(), "from.txt");
    RouteView* v = route(plan(targets), keep);
    return v && v->route() ? v : nullptr;
}

void RouteViewTest::steps_equal_the_command_line() {
    QFETCH(QString, keep);
    RouteView* v = route_of_row();
    QVERIFY(v);
    QVERIFY(v->route()->complete);
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt", "--keep", keep.toStdString()});
    QCOMPARE(run.status, 0);
    const QList<QStringList> expected = cli_steps(run.out);
    QVERIFY2(expected.size() > 1, run.out.c_str());
    const auto* table = v->findChild<QTableWidget*>(QStringLiteral("steps"));
    QStringList header = expected.front();
    for (QString& h : header) h = h.toLower();
    QCOMPARE(header_of(table), header);
    QCOMPARE(table->rowCount(), expected.size() - 1);
    for (int r = 0; r < table->rowCount(); ++r) QCOMPARE(line_of(table, r), expected[r + 1]);
    // The status says of the envelope what the command's summary line does.
    const QString summary = QString::fromStdString(run.out).split(QLatin1Char('\n')).value(3);
    QVERIFY2(summary.startsWith(QStringLiteral("At the envelope")), qPrintable(summary));
    const QString status = v->findChild<QLabel*>(QStringLiteral("status"))->text();
    QVERIFY2(status.endsWith(QStringLiteral(" steps. ") + summary), qPrintable(status));
}

void RouteViewTest::chart_equals_the_command_line() {
    QFETCH(QString, keep);
    RouteView* v = route_of_row();
    QVERIFY(v);
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt", "--keep", keep.toStdString(), "--format", "json"});
    QCOMPARE(run.status, 0);
    const nlohmann::json j = nlohmann::json::parse(run.out);
    const std::string kept = j.at("keep").front().get<std::string>();
    QList<QPointF> envelope, at, below;
    for (const nlohmann::json& m : j.at("milestones")) {
        const double xp = m.at("xp").get<double>();
        envelope << QPointF(xp, m.at("envelope").get<double>());
        (m.at("gap").get<double>() > 0 ? below : at) << QPointF(xp, m.at("kept").get<double>());
    }
    // The route as a staircase: each step's value from the experience it is bought at.
    QList<QPointF> walked{QPointF(j.at("xp_from").get<double>(), j.at("kept_from").at(kept).get<double>())};
    for (const nlohmann::json& s : j.at("steps")) {
        const double xp = s.at("xp_after").get<double>();
        walked << QPointF(xp, walked.back().y()) << QPointF(xp, s.at("kept").at(kept).get<double>());
    }
    QChart* chart = v->findChild<QChartView*>(QStringLiteral("chart"))->chart();
    QMap<QString, QList<QPointF>> shown;
    for (QAbstractSeries* series : chart->series()) shown[series->name()] = static_cast<QXYSeries*>(series)->points();
    QCOMPARE(shown.value(QStringLiteral("Envelope")), envelope);
    QCOMPARE(shown.value(QStringLiteral("Milestones")), at);
    QCOMPARE(shown.value(QStringLiteral("Below the envelope")), below);
    QCOMPARE(shown.value(QStringLiteral("Route")), walked);
    // Experience reads as the tables write it, never as a long run of digits,
    // and the axis spans the whole route.
    auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    QVERIFY(x->count() >= 2);
    for (const QString& label : x->categoriesLabels())
        QVERIFY2(QRegularExpression(QStringLiteral("^(\\d{1,3}(,\\d{3})*|\\d+(\\.\\d+)? M)$")).match(label).hasMatch(),
                 qPrintable(label));
    QVERIFY(x->min() <= walked.front().x());
    QVERIFY(x->max() >= walked.back().x());
}

void RouteViewTest::apply_next_step_types_the_step() {
    QFETCH(QString, keep);
    RouteView* v = route_of_row();
    QVERIFY(v);
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt", "--keep", keep.toStdString(), "--format", "json"});
    QCOMPARE(run.status, 0);
    const nlohmann::json steps = nlohmann::json::parse(run.out).at("steps");
    QVERIFY(!steps.empty());
    const nlohmann::json& first = steps.front();
    const int row = first.at("row").get<int>();
    QList<int> expected = bases(loaded("from.txt"));
    expected[row] = first.at("to").get<int>();

    auto* apply = v->findChild<QPushButton*>(QStringLiteral("apply_next"));
    QVERIFY(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(bases(w()->sheet()), expected);
    QCOMPARE(control<QLineEdit>(w(), "base", row)->text(), QString::number(expected[row]));
    // Update ran: the sheet shows the experience and level of the step.
    QCOMPARE(w()->sheet().xp, first.at("xp_after").get<double>());
    QCOMPARE(quorvel::to_number(control<QLabel>(w(), QStringLiteral("level"))->text().toStdString()),
             std::optional<double>(first.at("level_after").get<double>()));

    // Step by step, the sheet comes to the plan's answer.
    for (std::size_t k = 1; k < steps.size(); ++k) QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(bases(w()->sheet()), bases(loaded("goal.txt")));
    QCOMPARE(w()->sheet().xp, steps.back().at("xp_after").get<double>());
    QVERIFY(!apply->isEnabled());
}
void RouteViewTest::a_goal_below_the_sheet_is_named() {
    type_build(w(), quorvel::test::worked_warrior());
    press_update(w());
    save_updated(w(), "from.txt");
    RouteView* v = route(plan({"Sword", "40"}, true));
    QVERIFY(v);
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt"});
    QCOMPARE(run.status, 1);
    const std::string lead = "quorvel-cli: no route from from.txt to goal.txt: ";
    QVERIFY2(run.err.rfind(lead, 0) == 0, run.err.c_str());
    const QString why = QString::fromStdString(run.err.substr(lead.size())).trimmed();
    QVERIFY(why.contains(QStringLiteral("Sword")));
    QCOMPARE(v->findChild<QLabel*>(QStringLiteral("status"))->text(),
             QStringLiteral("No route from the sheet (FROM) to the planned build (GOAL): ") + why);
    QVERIFY(!v->route());
    QCOMPARE(v->findChild<QTableWidget*>(QStringLiteral("steps"))->rowCount(), 0);
    QVERIFY(!v->findChild<QPushButton*>(QStringLiteral("apply_next"))->isEnabled());
}

void RouteViewTest::nothing_to_raise() {
    PlanWindow* p = plan({"Sword", "30"});
    QVERIFY(p);
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("apply")), Qt::LeftButton);
    save_updated(w(), "from.txt");
    RouteView* v = route(p);
    QVERIFY(v && v->route());
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.rfind("Nothing to raise", 0) == 0, run.out.c_str());
    QVERIFY(v->findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(QStringLiteral("Nothing to raise")));
    QCOMPARE(v->findChild<QTableWidget*>(QStringLiteral("steps"))->rowCount(), 0);
    QVERIFY(!v->findChild<QPushButton*>(QStringLiteral("apply_next"))->isEnabled());
}

// A Seyan'Du route of many levels, each milestone a plan of its own.
Sheet long_goal() {
    quorvel::plan::Bases b = quorvel::route::bases_of(quorvel::new_sheet(ClassId::seyan));
    for (int row : {0, 3, 4, 5, 6, 9, 13, 21}) b[static_cast<std::size_t>(row)] = 90;
    return quorvel::plan::typed_build(quorvel::new_sheet(ClassId::seyan), b);
}

void RouteViewTest::cancel_stops_short_at_a_step() {
    open(ClassId::seyan);
    auto* v = new RouteView(w(), w());
    QSignalSpy done(v, &RouteView::finished);
    const Sheet goal = long_goal();
    QVERIFY(goal.xp > quorvel::plan::budget_for_level(60));
    // At the first milestone settled, the sheet takes a click, then Cancel is pressed.
    connect(v, &RouteView::progressed, v, [this, v] {
        if (w()->sheet().rows[0].base != "10") return;
        QTest::mouseClick(control(w(), "up", 0), Qt::LeftButton);
        QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    v->start(goal);
    QVERIFY(v->running());
    QVERIFY(done.wait(60000));
    QCOMPARE(w()->sheet().rows[0].base, std::string("11"));
    auto* status = v->findChild<QLabel*>(QStringLiteral("status"));
    QVERIFY(!v->running());
    QVERIFY(v->route());
    QVERIFY(!v->route()->complete);
    QVERIFY(status->text().startsWith(QStringLiteral("Cancelled")));
    // What is shown is a start of the way, from the sheet as it was.
    const auto& steps = v->route()->steps;
    QVERIFY(v->from());
    QCOMPARE(v->from()->rows[0].base, std::string("10"));
    const Sheet reached = quorvel::route::build_after(*v->from(), *v->route(), steps.size());
    QVERIFY(quorvel::route::bases_of(reached) != quorvel::route::bases_of(goal));
    QCOMPARE(v->findChild<QTableWidget*>(QStringLiteral("steps"))->rowCount(), static_cast<int>(steps.size()));
}

void RouteViewTest::closing_the_window_stops_the_route() {
    open(ClassId::seyan);
    QPointer<RouteView> v = new RouteView(w(), w());
    v->start(long_goal());
    QVERIFY(v->running());
    v->show();
    v->close();
    QVERIFY(!v->running());

    // The plan window takes its route view with it when it closes.
    PlanWindow* p = plan({"Sword", "120", "Weapon", "100", "Armor", "60", "Speed", "80"});
    QVERIFY(p);
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("route")), Qt::LeftButton);
    auto* from_plan = p->findChild<RouteView*>();
    QVERIFY(from_plan && from_plan->running() && from_plan->isVisible());
    p->close();
    QVERIFY(!from_plan->running());
    QVERIFY(!from_plan->isVisible());

    v->start(long_goal());
    QVERIFY(v->running());
    window_.reset();  // the view and its route go with the sheet, at once
    QVERIFY(!v);
    QTest::qWait(0);  // a result posted on the way is dropped with its window
}

QTEST_MAIN(RouteViewTest)
#include "route_view_test.moc"
