// The route view of the plan window: its steps against `quorvel-cli route` on
// the same two builds saved to files, "Apply next step" through the sheet's
// own boxes, and a route that is cancelled or whose window goes away.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QXYSeries>
#include <cmath>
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
#include "sheet/rules.h"
#include "support/temp_folder.h"
#include "typed_builds.h"
#include "ui/planner/chart_axis.h"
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
using quorvel::ui::experience_label;
using quorvel::ui::PlanWindow;
using quorvel::ui::RouteView;
using quorvel::ui::SheetWindow;

// Lets a Build travel in a QVariant, which addColumn<Build> and QFETCH need. The macro has to
// stand outside every namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(quorvel::test::Build)

namespace {

// The two streams are kept apart, so a test can read a refusal from err without sifting it out of
// out.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// quorvel-cli with these arguments, in this process.
CliRun cli(std::vector<std::string> args) {
    // The program name takes the place of argv[0]. It goes in before the pointers are taken,
    // because argv points into the strings of args and any later change of args could leave those
    // pointers dangling.
    args.insert(args.begin(), "quorvel-cli");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // As in a real main, argv ends in a null that the count leaves out: for {"route", "from.txt"}
    // the count is 3 and argv holds 4 pointers.
    argv.push_back(nullptr);
    std::ostringstream out, err;
    const int status = quorvel::cli::run_cli(static_cast<int>(args.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

Sheet loaded(const std::string& file) {
    const quorvel::cli::Build b = quorvel::cli::load_build(file);
    // QVERIFY returns without a value, so it can't be used in a function that returns a Sheet.
    // qFatal ends the whole run instead, and the dereference below is reached only with a sheet.
    if (!b.sheet) qFatal("%s: %s", file.c_str(), b.problem.c_str());
    return *b.sheet;
}

// A line of the table as the command line prints it: the step's number, then
// the cells.
QStringList line_of(const QTableWidget* t, int r) {
    // The step's number is taken from the vertical header, not from a column. Each cell must have
    // an item, as its text is read without a null check.
    QStringList cells{t->model()->headerData(r, Qt::Vertical).toString()};
    for (int c = 0; c < t->columnCount(); ++c) cells << t->item(r, c)->text();
    return cells;
}

QStringList header_of(const QTableWidget* t) {
    QStringList cells{QStringLiteral("step")};
    // Titles are lowered here and the caller lowers the command's header too, so only the wording
    // is compared.
    for (int c = 0; c < t->columnCount(); ++c) cells << t->horizontalHeaderItem(c)->text().toLower();
    return cells;
}

// The step table of `quorvel-cli route`'s text: the lines from its header to
// the first blank line, split at the columns' runs of blanks.
QList<QStringList> cli_steps(const std::string& text) {
    QList<QStringList> lines;
    // Turns true at the header line and stays true, so the header is the first entry of the
    // result. Text with no such header gives an empty list.
    bool in = false;
    for (const QString& line : QString::fromStdString(text).split(QLatin1Char('\n'))) {
        if (!in) {
            in = line.startsWith(QStringLiteral("Step "));
        } else if (line.isEmpty()) {
            break;
        }
        // Two or more blanks part the cells and a single blank stays inside one: "Step  To base
        // Cost" gives "Step", "To base" and "Cost". An empty cell would vanish and shift those
        // after it.
        if (in) lines << line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}")));
    }
    return lines;
}

// A series' points by its name; none where the chart has no such series.
QList<QPointF> shown(const QChart* chart, const QString& name) {
    for (QAbstractSeries* series : chart->series())
        if (series->name() == name) return static_cast<QXYSeries*>(series)->points();
    return {};
}

// What a chart draws as text (axis labels and titles, the legend) that does
// not stand whole in its view: cut by the view's edge, or shortened by Qt to
// "..."; and the labels of `x` not drawn at all.
QStringList cut_texts(const QChartView* view, QCategoryAxis* x) {
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    QStringList cut, drawn;
    for (const QGraphicsItem* item : view->scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const QString t = text->toPlainText();
        drawn << t;
        if (!seen.contains(text->sceneBoundingRect()) || t.contains(QStringLiteral("...")) || t.contains(QChar(0x2026)))
            cut << t;
    }
    for (const QString& label : x->categoriesLabels())
        if (!drawn.contains(label)) cut << QStringLiteral("(not drawn) ") + label;
    return cut;
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Entry r of the list is the base of row r, so a test can change one row and compare the rest with
// it.
QList<int> bases(const Sheet& s) {
    const quorvel::plan::Bases b = quorvel::route::bases_of(s);
    return QList<int>(b.begin(), b.end());
}

}  // namespace

class RouteViewTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not once for the class, so every row
    // starts with a new folder and a new Warrior sheet.
    void init() {
        folder_ = std::make_unique<quorvel::test::TempFolder>();
        open(ClassId::warr);
    }
    void cleanup() {
        // The window goes first, while the folder still exists.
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
    void a_moved_sheet_asks_to_route_again_data();
    void a_moved_sheet_asks_to_route_again();
    void the_walk_ends_at_once_data();
    void the_walk_ends_at_once();
    void a_replaced_run_leaves_nothing_data();
    void a_replaced_run_leaves_nothing();
    void experience_labels_are_whole_data();
    void experience_labels_are_whole();
    void the_chart_follows_the_palette_data();
    void the_chart_follows_the_palette();
    void every_control_is_named();
    void escape_closes_the_view();

private:
    void open(ClassId id) {
        // A second call replaces the window that init opened. The new one is built before the old
        // one is destroyed, and pointers got from the old window are invalid afterwards.
        window_ = std::make_unique<SheetWindow>(id);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    SheetWindow* w() { return window_.get(); }

    // The plan of the targets from the sheet, its answer saved to goal.txt.
    PlanWindow* plan(const QStringList& targets, bool from_start = false) {
        PlanWindow* p = w()->open_plan(from_start);
        // Targets come as a flat list of name and value: {"Weapon", "120", "Speed", "60"} adds
        // two, at k = 0 and k = 2. A name left without a value is not added.
        for (int k = 0; k + 1 < targets.size(); k += 2) p->add_target(targets[k], targets[k + 1]);
        // The spy is in place before the click. A plan that ends within the click is caught by
        // running(), since waiting for a signal already sent would last the full minute.
        QSignalSpy planned(p, &PlanWindow::finished);
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        if (p->running() && !planned.wait(60000)) return nullptr;
        // Null stands for a plan that timed out, found no answer or could not be saved. route()
        // accepts that null and passes it on.
        return p->answer() && p->save_to(QStringLiteral("goal.txt")) ? p : nullptr;
    }
    // Its route from the Route button, kept high on `keep`.
    RouteView* route(PlanWindow* p, const QString& keep = QStringLiteral("Weapon")) {
        if (!p) return nullptr;
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("route")), Qt::LeftButton);
        // Looked up only after the click, as the view may not exist before it.
        auto* v = p->findChild<RouteView*>();
        if (!v) return nullptr;
        QSignalSpy routed(v, &RouteView::finished);
        if (v->running() && !routed.wait(120000)) return nullptr;
        // Weapon is taken to be what the view starts with, so no change is made for it. Another
        // choice can set a new route going, and wait() looks for the next signal, so the same spy
        // serves both waits.
        if (keep != QLatin1String("Weapon")) {
            v->findChild<QComboBox*>(QStringLiteral("keep"))->setCurrentText(keep);
            if (v->running() && !routed.wait(120000)) return nullptr;
        }
        return v;
    }

    RouteView* route_of_row();

    // Declared before the window so that it is destroyed after it, the same order as in cleanup.
    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
};

void RouteViewTest::steps_equal_the_command_line_data() {
    // The class is stored as an int and cast back in route_of_row. The keep column is used twice,
    // as the entry chosen in the view's box and as the value of --keep, so its text must suit
    // both.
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
    // QFETCH reads the data row now running, so this helper works only in tests whose _data
    // function supplies these four columns.
    QFETCH(int, id);
    QFETCH(quorvel::test::Build, build);
    QFETCH(QStringList, targets);
    QFETCH(QString, keep);
    open(static_cast<ClassId>(id));
    type_build(w(), build);
    press_update(w());
    save_updated(w(), "from.txt");
    RouteView* v = route(plan(targets), keep);
    // A view that has no route counts as a failure here, so callers can use v->route() once they
    // have checked v.
    return v && v->route() ? v : nullptr;
}

void RouteViewTest::steps_equal_the_command_line() {
    QFETCH(QString, keep);
    RouteView* v = route_of_row();
    QVERIFY(v);
    // An incomplete route could match the command's first rows and still stop early.
    QVERIFY(v->route()->complete);
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt", "--keep", keep.toStdString()});
    QCOMPARE(run.status, 0);
    const QList<QStringList> expected = cli_steps(run.out);
    // The header and at least one step are needed. This also guards front() below, which must not
    // be called on an empty list.
    QVERIFY2(expected.size() > 1, run.out.c_str());
    const auto* table = v->findChild<QTableWidget*>(QStringLiteral("steps"));
    QStringList header = expected.front();
    for (QString& h : header) h = h.toLower();
    QCOMPARE(header_of(table), header);
    // The first expected line is the header, so table row r is held against expected[r + 1].
    QCOMPARE(table->rowCount(), expected.size() - 1);
    for (int r = 0; r < table->rowCount(); ++r) QCOMPARE(line_of(table, r), expected[r + 1]);
    // The status says of the envelope what the command's summary line does.
    const QString summary = QString::fromStdString(run.out).split(QLatin1Char('\n')).value(3);
    // The summary is the fourth line of the output. value(3) gives an empty string when there are
    // fewer lines, and this check then fails and prints it.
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
    // On the log scale by default; linear, each point where the command puts it.
    auto* log = v->findChild<QCheckBox*>(QStringLiteral("log_scale"));
    QVERIFY(log->isChecked());
    log->setChecked(false);
    QChart* chart = v->findChild<QChartView*>(QStringLiteral("chart"))->chart();
    QCOMPARE(shown(chart, QStringLiteral("Envelope")), envelope);
    QCOMPARE(shown(chart, QStringLiteral("Milestones")), at);
    QCOMPARE(shown(chart, QStringLiteral("Below the envelope")), below);
    QCOMPARE(shown(chart, QStringLiteral("Route")), walked);
    // The legend names only the series drawn.
    for (QAbstractSeries* series : chart->series())
        QVERIFY2(!static_cast<QXYSeries*>(series)->points().isEmpty(), qPrintable(series->name()));
    // Experience reads as the tables write it, never as a long run of digits,
    // and the axis spans the whole route.
    const QRegularExpression grouped(QStringLiteral("^(\\d{1,3}(,\\d{3})*( M)?|\\d+\\.\\d+ M)$"));
    auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    QVERIFY(x->count() >= 2);
    for (const QString& label : x->categoriesLabels()) QVERIFY2(grouped.match(label).hasMatch(), qPrintable(label));
    QVERIFY(x->min() <= walked.front().x());
    QVERIFY(x->max() >= walked.back().x());

    // On the log scale, at the powers of ten of the same experience; none
    // (a fresh sheet) on the axis' floor.
    log->setChecked(true);
    x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    const auto logged = [x](QList<QPointF> points) {
        for (QPointF& p : points) p.setX(p.x() > 0 ? std::log10(p.x()) : x->min());
        return points;
    };
    QCOMPARE(shown(chart, QStringLiteral("Envelope")), logged(envelope));
    QCOMPARE(shown(chart, QStringLiteral("Milestones")), logged(at));
    QCOMPARE(shown(chart, QStringLiteral("Route")), logged(walked));
    for (const QString& label : x->categoriesLabels()) {
        QVERIFY2(grouped.match(label).hasMatch(), qPrintable(label));
        QCOMPARE(label, experience_label(std::pow(10.0, x->endValue(label))));
    }
    QVERIFY(x->max() >= std::log10(walked.back().x()));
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
    // The expected bases are those of the saved start with one row changed, so the comparison also
    // shows that the other rows were left alone.
    QList<int> expected = bases(loaded("from.txt"));
    expected[row] = first.at("to").get<int>();

    auto* apply = v->findChild<QPushButton*>(QStringLiteral("apply_next"));
    QVERIFY(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(bases(w()->sheet()), expected);
    // The sheet and the box are checked separately, since either could change without the other.
    QCOMPARE(control<QLineEdit>(w(), "base", row)->text(), QString::number(expected[row]));
    // Update ran: the sheet shows the experience and level of the step.
    QCOMPARE(w()->sheet().xp, first.at("xp_after").get<double>());
    // The level is compared as a number, not as the label's text.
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
    // The true makes this a plan from the start, so its goal can lie below what the worked sheet
    // already has.
    RouteView* v = route(plan({"Sword", "40"}, true));
    QVERIFY(v);
    const CliRun run = cli({"route", "from.txt", "--to", "goal.txt"});
    // A goal that can't be reached is status 1 with the reason on err, whereas a route with
    // nothing to do is status 0.
    QCOMPARE(run.status, 1);
    const std::string lead = "quorvel-cli: no route from from.txt to goal.txt: ";
    // rfind from position 0 can match only at the very beginning, so this is a test of how the
    // text starts.
    QVERIFY2(run.err.rfind(lead, 0) == 0, run.err.c_str());
    const QString why = QString::fromStdString(run.err.substr(lead.size())).trimmed();
    QVERIFY(why.contains(QStringLiteral("Sword")));
    // Both sides must give the same reason. Only the lead differs: the command names the two
    // files, the view names FROM and GOAL.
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
    // No empty axes: the chart gives way to what there is to say.
    QVERIFY(v->findChild<QChartView*>(QStringLiteral("chart"))->isHidden());
    auto* note = v->findChild<QLabel*>(QStringLiteral("chart_note"));
    QVERIFY(note->isVisibleTo(v));
    QCOMPARE(note->text(), QStringLiteral("No chart: there is nothing to raise."));
}

// A Seyan'Du route of many levels, each milestone a plan of its own.
Sheet long_goal() {
    quorvel::plan::Bases b = quorvel::route::bases_of(quorvel::new_sheet(ClassId::seyan));
    // Eight rows are raised to 90 and the others keep the bases of a new sheet.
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
    // Of the milestones it never came to, a cancelled route says nothing.
    QVERIFY2(!status->text().contains(QStringLiteral("envelope")), qPrintable(status->text()));
    QVERIFY(v->findChild<QChartView*>(QStringLiteral("chart"))->isHidden());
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
    // A QPointer turns null when its object is destroyed, which lets the end of this test ask
    // whether the view is gone.
    QPointer<RouteView> v = new RouteView(w(), w());
    v->start(long_goal());
    QVERIFY(v->running());
    v->show();
    // Closing stops the route but leaves the view alive, and it is started again further down.
    v->close();
    QVERIFY(!v->running());

    // The plan window takes its route view with it when it closes.
    PlanWindow* p = plan({"Sword", "120", "Weapon", "100", "Armor", "60", "Speed", "80"});
    QVERIFY(p);
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("route")), Qt::LeftButton);
    auto* from_plan = p->findChild<RouteView*>();
    // The route must still be running at this point, or the check after p->close() would prove
    // nothing.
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

// A Seyan'Du of every row at the same base: a walk of thousands of raises.
Sheet every_row_at(int base) {
    const Sheet fresh = quorvel::new_sheet(ClassId::seyan);
    quorvel::plan::Bases b = quorvel::route::bases_of(fresh);
    for (int row = 0; row < quorvel::kProfession; ++row)
        if (!quorvel::is_hidden_row(ClassId::seyan, row)) b[static_cast<std::size_t>(row)] = base;
    return quorvel::plan::typed_build(fresh, b);
}

// The sheet no longer stands where the route's next step starts: the view
// says so, types nothing, and routes again from the sheet as it is.
void RouteViewTest::a_moved_sheet_asks_to_route_again_data() {
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<int>("applied");  // the route's steps applied first
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("moved");
    const QStringList four{"Sword", "120", "Weapon", "100", "Armor", "60", "Speed", "80"};
    QTest::newRow("the plan applied to the sheet") << four << 0 << "apply plan" << true;
    QTest::newRow("a raise clicked after a step") << four << 1 << "raise Sword" << true;
    QTest::newRow("a base typed, not updated") << QStringList{"Sword", "30"} << 0 << "type Sword" << true;
    QTest::newRow("a raise clicked and taken back") << four << 2 << "raise and lower Sword" << false;
}

void RouteViewTest::a_moved_sheet_asks_to_route_again() {
    QFETCH(QStringList, targets);
    QFETCH(int, applied);
    QFETCH(QString, change);
    QFETCH(bool, moved);
    PlanWindow* p = plan(targets);
    RouteView* v = route(p);
    QVERIFY(v && v->route() && v->route()->steps.size() > 2);
    auto* apply = v->findChild<QPushButton*>(QStringLiteral("apply_next"));
    for (int k = 0; k < applied; ++k) QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(v->next_step(), static_cast<std::size_t>(applied));
    const int sword = quorvel::plan::goal_from_name("Sword")->row;
    if (change == QLatin1String("apply plan")) {
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("apply")), Qt::LeftButton);
    } else if (change == QLatin1String("type Sword")) {
        quorvel::test::type_into(control<QLineEdit>(w(), "base", sword), QStringLiteral("20"));
    } else {
        QTest::mouseClick(control(w(), "up", sword), Qt::LeftButton);
        if (change.contains(QStringLiteral("lower"))) QTest::mouseClick(control(w(), "down", sword), Qt::LeftButton);
    }
    auto* status = v->findChild<QLabel*>(QStringLiteral("status"));
    auto* next = v->findChild<QLabel*>(QStringLiteral("next"));
    QCOMPARE(apply->isEnabled(), !moved);
    QVERIFY(v->findChild<QPushButton*>(QStringLiteral("again"))->isEnabled());
    QCOMPARE(status->text().contains(QStringLiteral("Route again")), moved);
    QCOMPARE(next->text().contains(QStringLiteral("route again")), moved);
    QCOMPARE(v->sheet_moved(), moved);
    if (!moved) return;

    // Pressed anyway, Apply next step types nothing: no base goes down.
    const QList<int> before = bases(w()->sheet());
    const QString typed = control<QLineEdit>(w(), "base", sword)->text();
    v->apply_next_step();
    QCOMPARE(bases(w()->sheet()), before);
    QCOMPARE(control<QLineEdit>(w(), "base", sword)->text(), typed);
    QCOMPARE(v->next_step(), static_cast<std::size_t>(applied));

    // Routed again, the view starts from the sheet as Update leaves it.
    QSignalSpy routed(v, &RouteView::finished);
    QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("again")), Qt::LeftButton);
    QVERIFY(!v->running() || routed.wait(60000));
    QVERIFY(v->route() && v->from());
    Sheet updated = w()->sheet();
    quorvel::calculate_Click(updated);
    QCOMPARE(bases(*v->from()), bases(updated));
    QVERIFY(!v->sheet_moved());
    QVERIFY(!status->text().contains(QStringLiteral("Route again")));
    QCOMPARE(apply->isEnabled(), !v->route()->steps.empty());
}

// Cancel, or the window closed, while the route walks through its raises
// after the plans: the walk ends there, and the window does not wait for it.
void RouteViewTest::the_walk_ends_at_once_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("Cancel") << false;
    QTest::newRow("the window closed") << true;
}

void RouteViewTest::the_walk_ends_at_once() {
    QFETCH(bool, close);
    open(ClassId::seyan);
    auto* v = new RouteView(w(), w());
    v->show();
    QSignalSpy done(v, &RouteView::finished);
    // No time for the plans: all but the walk is over at once.
    v->set_time_limit(0);
    qint64 waited = -1;
    connect(v, &RouteView::progressed, v, [v, close, &waited](int parts, int total) {
        if (parts < total) return;
        if (!close) {
            QTest::mouseClick(v->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        v->close();
        waited = clock.elapsed();
    });
    const Sheet goal = every_row_at(480);
    v->start(goal);
    QVERIFY(v->running());
    auto* status = v->findChild<QLabel*>(QStringLiteral("status"));
    if (close) {
        QTRY_VERIFY_WITH_TIMEOUT(waited >= 0, 60000);
        QVERIFY2(waited < 200, qPrintable(QStringLiteral("closing waited %1 ms for the route").arg(waited)));
        QVERIFY(!v->running());
        QVERIFY(!v->route());
        QVERIFY(status->text().startsWith(QStringLiteral("Cancelled")));
        QTest::qWait(0);
        QCOMPARE(done.count(), 0);
        return;
    }
    QVERIFY(done.wait(60000));
    QVERIFY(v->route());
    QVERIFY(!v->route()->complete);
    const Sheet reached = quorvel::route::build_after(*v->from(), *v->route(), v->route()->steps.size());
    QVERIFY(quorvel::route::bases_of(reached) != quorvel::route::bases_of(goal));
    // Cancelled, it weighs no milestone it never came to: no gap, no mark.
    QCOMPARE(status->text(),
             QStringLiteral("Cancelled: the route stops short after %1 steps.").arg(v->route()->steps.size()));
    QChart* chart = v->findChild<QChartView*>(QStringLiteral("chart"))->chart();
    QVERIFY(shown(chart, QStringLiteral("Below the envelope")).isEmpty());
    QVERIFY(shown(chart, QStringLiteral("Milestones")).isEmpty());
    QVERIFY(!shown(chart, QStringLiteral("Route, as far as it was worked out")).isEmpty());
}

// A route replaced while it runs, by a new Keep choice or a new goal, shows
// nothing of itself: the view holds the last run's route alone.
void RouteViewTest::a_replaced_run_leaves_nothing_data() {
    QTest::addColumn<bool>("new_goal");
    QTest::newRow("a new Keep choice") << false;
    QTest::newRow("a new goal") << true;
}

void RouteViewTest::a_replaced_run_leaves_nothing() {
    QFETCH(bool, new_goal);
    open(ClassId::seyan);
    auto* v = new RouteView(w(), w());
    QSignalSpy done(v, &RouteView::finished);
    quorvel::plan::Bases near = quorvel::route::bases_of(w()->sheet());
    near[static_cast<std::size_t>(quorvel::plan::goal_from_name("Dagger")->row)] = 30;
    const Sheet small = quorvel::plan::typed_build(w()->sheet(), near);
    int runs = 1;
    connect(v, &RouteView::progressed, v, [&, v] {
        if (runs == 1) {
            ++runs;
            if (new_goal)
                v->start(small);
            else
                v->findChild<QComboBox*>(QStringLiteral("keep"))->setCurrentText(QStringLiteral("Armor"));
        } else if (!new_goal) {
            v->cancel();  // the replacing run, cut short
        }
    });
    v->start(long_goal());
    QVERIFY(done.wait(60000));
    QTest::qWait(0);  // anything the first run still had on its way
    QCOMPARE(runs, 2);
    QCOMPARE(done.count(), 1);
    QVERIFY(!v->running());
    QVERIFY(v->route());
    const auto* table = v->findChild<QTableWidget*>(QStringLiteral("steps"));
    QCOMPARE(table->rowCount(), static_cast<int>(v->route()->steps.size()));
    const QString kept = table->horizontalHeaderItem(table->columnCount() - 1)->text();
    auto* status = v->findChild<QLabel*>(QStringLiteral("status"));
    if (new_goal) {
        QVERIFY(v->route()->complete);
        const Sheet reached = quorvel::route::build_after(*v->from(), *v->route(), v->route()->steps.size());
        QCOMPARE(bases(reached), bases(small));
        QCOMPARE(kept, QStringLiteral("Weapon"));
        QVERIFY(status->text().startsWith(QStringLiteral("%1 steps. ").arg(v->route()->steps.size())));
    } else {
        QVERIFY(!v->route()->complete);
        QCOMPARE(v->route()->keep.front().measure, quorvel::plan::Measure::armor);
        QCOMPARE(kept, QStringLiteral("Armor"));
        QVERIFY(status->text().startsWith(QStringLiteral("Cancelled")));
    }
}

// Every label of the chart stands whole in it, on either scale, for a route
// of a few thousand experience and for one of a hundred thousand million.
void RouteViewTest::experience_labels_are_whole_data() {
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("long_walk");
    QTest::addColumn<int>("width");
    for (const bool log : {true, false})
        for (const bool long_walk : {false, true})
            for (const int width : {720, 520})
                QTest::addRow("%s, %s, %d wide", log ? "log" : "linear", long_walk ? "every row at 480" : "Sword 30",
                              width)
                    << log << long_walk << width;
}

void RouteViewTest::experience_labels_are_whole() {
    QFETCH(bool, log);
    QFETCH(bool, long_walk);
    QFETCH(int, width);
    RouteView* v = nullptr;
    if (long_walk) {
        open(ClassId::seyan);
        v = new RouteView(w(), w());
        v->set_time_limit(0);
        QSignalSpy done(v, &RouteView::finished);
        v->start(every_row_at(480));
        QVERIFY(done.wait(60000));
    } else {
        v = route(plan({"Sword", "30"}));
    }
    QVERIFY(v && v->route() && v->route()->complete);
    v->findChild<QCheckBox*>(QStringLiteral("log_scale"))->setChecked(log);
    v->resize(width, v->height());
    v->show();
    QVERIFY(QTest::qWaitForWindowExposed(v));
    auto* view = v->findChild<QChartView*>(QStringLiteral("chart"));
    QTRY_COMPARE(view->width(), v->width() - 2 * v->layout()->contentsMargins().left());
    // Axes taken off the chart go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    auto* x = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(x && x->count() >= 2);
    const QStringList cut = cut_texts(view, x);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
}

// On a dark desktop the chart is a dark panel with light text, and back.
void RouteViewTest::the_chart_follows_the_palette_data() {
    QTest::addColumn<QColor>("panel");
    QTest::addColumn<QColor>("text");
    QTest::newRow("dark") << QColor(0x2d, 0x2d, 0x2d) << QColor(0xee, 0xee, 0xec);
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black);
}

void RouteViewTest::the_chart_follows_the_palette() {
    QFETCH(QColor, panel);
    QFETCH(QColor, text);
    RouteView* v = route(plan({"Sword", "30"}));
    QVERIFY(v && v->route());
    // The desktop's palette back for the next test, whatever this one finds.
    struct Restored {
        QPalette palette = QApplication::palette();
        ~Restored() { QApplication::setPalette(palette); }
    } restored;
    QPalette p = restored.palette;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, panel);
        p.setColor(g, QPalette::Base, panel);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Text, text);
    }
    QApplication::setPalette(p);
    QChart* chart = v->findChild<QChartView*>(QStringLiteral("chart"))->chart();
    // A change reaches open windows through the event loop.
    QTRY_COMPARE(chart->backgroundBrush().color(), panel);
    const QColor background = chart->backgroundBrush().color();
    const QColor labels = chart->axes(Qt::Horizontal).value(0)->labelsColor();
    const QColor legend = chart->legend()->labelColor();
    QColor route_colour;
    for (QAbstractSeries* series : chart->series())
        if (series->name() == QLatin1String("Route")) route_colour = static_cast<QXYSeries*>(series)->pen().color();
    QVERIFY2(contrast(labels, background) >= 4.5, qPrintable(labels.name()));
    QVERIFY2(contrast(legend, background) >= 4.5, qPrintable(legend.name()));
    QVERIFY2(contrast(route_colour, background) >= 3, qPrintable(route_colour.name()));
}

// A screen reader finds every control of the view by a name of its own, and
// reads the chart from its description.
void RouteViewTest::every_control_is_named() {
    RouteView* v = route(plan({"Sword", "30"}));
    QVERIFY(v && v->route());
    QStringList names;
    for (QWidget* c : v->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                             qobject_cast<QAbstractItemView*>(c) || qobject_cast<QLabel*>(c) ||
                             qobject_cast<QProgressBar*>(c) || qobject_cast<QChartView*>(c);
        // The parts of a table or a combo box are its own.
        bool part = false;
        for (QWidget* up = c->parentWidget(); up && up != v; up = up->parentWidget())
            part = part || qobject_cast<QAbstractScrollArea*>(up) || qobject_cast<QComboBox*>(up);
        if (!control || part) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        QVERIFY(a);
        // (On Linux, Qt gives a combo box's current text as its name.)
        const QString name = qobject_cast<QComboBox*>(c) ? c->accessibleName() : a->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(c->metaObject()->className() + QStringLiteral(" ") + c->objectName()));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
    }
    for (const char* wanted :
         {"Value to keep as high as possible", "Route again", "Cancel the route", "Apply next step",
          "Log scale of experience", "Route steps", "Route status", "Next step", "Route chart"})
        QVERIFY2(names.contains(QLatin1String(wanted)), wanted);
    const QString about = v->findChild<QChartView*>(QStringLiteral("chart"))->accessibleDescription();
    QVERIFY2(about.contains(QStringLiteral("against experience on a log scale, beside the envelope")),
             qPrintable(about));
    int at = 0;
    for (const quorvel::route::Milestone& m : v->route()->milestones) at += m.proven && m.gap == 0;
    QVERIFY2(about.endsWith(
                 QStringLiteral("at the envelope at %1 of %2 milestones.").arg(at).arg(v->route()->milestones.size())),
             qPrintable(about));
    QCOMPARE(v->findChild<QLabel*>(QStringLiteral("status"))->accessibleDescription(),
             v->findChild<QLabel*>(QStringLiteral("status"))->text());
}

void RouteViewTest::escape_closes_the_view() {
    RouteView* v = route(plan({"Sword", "30"}));
    QVERIFY(v && v->isVisible());
    v->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(v));
    QTest::keyClick(v->findChild<QTableWidget*>(QStringLiteral("steps")), Qt::Key_Escape);
    QVERIFY(!v->isVisible());
}

// Supplies a main that creates the QApplication and runs the private slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(RouteViewTest)
#include "route_view_test.moc"
