// Takes pictures of the windows as a player sees them, for the README.
// Usage: quorvel-screenshots FOLDER (under xvfb-run, or with QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

#include "ui/planner/explain_window.h"
#include "ui/planner/plan_window.h"
#include "ui/planner/price_chart.h"
#include "ui/planner/route_view.h"
#include "ui/sheets/menu_window.h"
#include "ui/sheets/sheet_window.h"

namespace {

// setText() raises textChanged but not textEdited, which Qt keeps for typing, so the signal is
// emitted by hand to reach handlers that listen for it. `name` must be the object name of a line
// edit inside the window.
void type_into(QWidget* window, const QString& name, const QString& text) {
    auto* box = window->findChild<QLineEdit*>(name);
    box->setText(text);
    emit box->textEdited(text);
}

// Goes through the button's own click(), which does nothing while the button is disabled.
void click(QWidget* window, const QString& name) { window->findChild<QPushButton*>(name)->click(); }

// A fresh Seyan'Du's route to the plan of the benchmarks, in the plan window's Route view.
bool route_shot(quorvel::ui::SheetWindow* sheet, const QDir& out) {
    quorvel::ui::PlanWindow* plan = sheet->open_plan(false);
    for (const auto& [name, least] : {std::pair{"Sword", "120"}, {"Weapon", "100"}, {"Armor", "60"}, {"Speed", "80"}})
        plan->add_target(QString::fromLatin1(name), QString::fromLatin1(least));
    QSignalSpy planned(plan, &quorvel::ui::PlanWindow::finished);
    plan->start();
    // wait() counts only signals that arrive after it is called. Testing running() first avoids
    // sitting out the full 60 seconds for a plan that ended inside start().
    if (plan->running() && !planned.wait(60000)) {
        std::fputs("the plan did not end\n", stderr);
        return false;
    }
    quorvel::ui::RouteView* route = plan->open_route();
    if (!route) return false;
    QSignalSpy routed(route, &quorvel::ui::RouteView::finished);
    if (route->running() && !routed.wait(60000)) {
        std::fputs("the route did not end\n", stderr);
        return false;
    }
    // Runs the event loop for 50 ms so that pending layout and paint events are handled before the
    // grab.
    QTest::qWait(50);
    if (route->grab().save(out.filePath(QStringLiteral("route.png")))) return true;
    std::fputs("cannot write route.png\n", stderr);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options out of argc, so "-platform offscreen FOLDER"
    // leaves a count of 2 and passes. A missing folder argument exits with 2, a failed picture or
    // plan with 1.
    if (argc < 2) {
        std::fputs("usage: quorvel-screenshots FOLDER\n", stderr);
        return 2;
    }
    // The folder must exist beforehand: nothing here creates it, and save() fails without it.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    quorvel::ui::MenuWindow menu;
    menu.show();
    // The first toggle creates and shows a sheet; until then sheet_window() returns null for that
    // class.
    for (quorvel::ClassId id : quorvel::kAllClasses) menu.toggle(id);

    // A small build on the Warrior, the way a player makes one.
    QWidget* warr = menu.sheet_window(quorvel::ClassId::warr);
    click(warr, QStringLiteral("up_7"));
    type_into(warr, QStringLiteral("base_0"), QStringLiteral("50"));
    type_into(warr, QStringLiteral("gear_6"), QStringLiteral("9"));
    click(warr, QStringLiteral("athup"));
    click(warr, QStringLiteral("calculate"));
    type_into(warr, QStringLiteral("model"), QStringLiteral("my warrior.txt"));
    QTest::qWait(50);

    // These are taken before any plan is applied, so the Warrior's picture shows the build typed
    // in above.
    const std::pair<QWidget*, const char*> shots[] = {
        {&menu, "menu.png"},
        {warr, "warrior.png"},
        {menu.sheet_window(quorvel::ClassId::mage), "mage.png"},
        {menu.sheet_window(quorvel::ClassId::seyan), "seyan.png"},
    };
    const auto save = [&](QWidget* window, const char* file) {
        if (window->grab().save(out.filePath(QString::fromLatin1(file)))) return true;
        std::fprintf(stderr, "cannot write %s\n", file);
        return false;
    };
    for (const auto& [window, file] : shots)
        if (!save(window, file)) return 1;

    // Its plan for a Sword and a speed, and why its Sword is what it is.
    auto* sheet = qobject_cast<quorvel::ui::SheetWindow*>(warr);
    quorvel::ui::PlanWindow* plan = sheet->open_plan(false);
    plan->add_target(QStringLiteral("Sword"), QStringLiteral("60"));
    plan->add_target(QStringLiteral("Speed"), QStringLiteral("40"));
    QSignalSpy planned(plan, &quorvel::ui::PlanWindow::finished);
    plan->start();
    if (plan->running() && !planned.wait(60000)) {
        std::fputs("the plan did not end\n", stderr);
        return 1;
    }
    // The price of its Sword, drawn in full.
    auto* chart = plan->findChild<quorvel::ui::PriceChart*>(QStringLiteral("price_chart"));
    // The spy must be in place before the click that starts the drawing, or an early finish would
    // go unrecorded.
    QSignalSpy drawn(chart, &quorvel::ui::PriceChart::finished);
    click(plan, QStringLiteral("curve"));
    // The curve gets up to five minutes, against one for the plan.
    if (chart->running() && !drawn.wait(300000)) {
        std::fputs("the price curve did not end\n", stderr);
        return 1;
    }
    QTest::qWait(50);
    if (!save(plan, "plan.png")) return 1;
    // The plan applied, the Sword it gives.
    plan->apply_to_sheet();
    quorvel::ui::ExplainWindow* explain = sheet->open_explain(9);
    QTest::qWait(50);
    // The route is tried only if explain.png was written, and the exit code is 0 only when both
    // succeed. It starts from the Seyan'Du sheet, which nothing above has edited.
    return save(explain, "explain.png") && route_shot(menu.sheet_window(quorvel::ClassId::seyan), out) ? 0 : 1;
}
