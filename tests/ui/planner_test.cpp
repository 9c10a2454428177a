// The planner and the explanations inside the windows: the sheet's context
// menu and keys, the explain window against `quorvel-cli explain`, and the plan
// window against `quorvel-cli plan` on the same build saved to a file.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_support.h"
#include "cli/explain_cli.h"
#include "cli/plan_cli.h"
#include "derived/build.h"
#include "files/save_load.h"
#include "recalc/recalc.h"
#include "sheet/convert.h"
#include "support/temp_folder.h"
#include "typed_builds.h"
#include "ui/planner/explain_window.h"
#include "ui/planner/plan_window.h"
#include "ui/planner/route_view.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::Sheet;
using quorvel::test::BoxAnswerer;
using quorvel::test::control;
using quorvel::test::press_update;
using quorvel::test::save_updated;
using quorvel::test::type_build;
using quorvel::test::type_into;
using quorvel::ui::ExplainWindow;
using quorvel::ui::PlanWindow;
using quorvel::ui::SheetWindow;

// The data-driven tests carry a Build in their addColumn and QFETCH columns, which Qt stores in a
// QVariant, so the type has to be known to the meta-type system. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(quorvel::test::Build)

namespace {

quorvel::test::Build warrior() { return quorvel::test::worked_warrior(); }

quorvel::test::Build mage() { return quorvel::test::worked_mage(); }

// Runs the command line's explain in this process and returns what it printed. A failing status is
// only logged, so the caller still gets whatever text came out, and the failure shows as a
// mismatch in its comparison.
QString cli_explain(const std::string& file, const std::vector<std::string>& rows) {
    std::ostringstream out, err;
    const int status = quorvel::cli::run_explain(file, rows, quorvel::cli::Format::text, out, err);
    if (status != 0) qWarning("%s", err.str().c_str());
    return QString::fromStdString(out.str());
}

// `quorvel-cli explain FILE ROW...`, then the waste part of `quorvel-cli explain FILE`.
QString cli_window_text(const std::string& file, const std::vector<std::string>& rows) {
    // The waste part is cut from the run without rows. The search text starts with two newlines
    // and the + 1 steps past the first, so the appended piece still begins with one newline before
    // "Waste".
    const QString all = cli_explain(file, {});
    return cli_explain(file, rows) + all.mid(all.indexOf(QStringLiteral("\n\nWaste")) + 1);
}

using Json = nlohmann::json;
using Figures = QMap<QString, QString>;

// The explain window's table, each figure under the path of its terms:
// "Sword", "Sword/Stat part", "Sword/Stat part/Agility".
void add_figures(const QTreeWidgetItem* item, const QString& above, Figures& f) {
    // A top-level item is keyed by its own text, a deeper one by its parent's path, so equal
    // labels such as "Base" under two parents stay apart.
    QString at = above.isEmpty() ? item->text(0) : above + '/' + item->text(0);
    while (f.contains(at)) at += '+';  // a stat a skill counts twice
    // An item that is hidden, or that sits under a collapsed parent, has an invalid rectangle, so
    // this also demands that the tree is expanded. QVERIFY2 returns from this function alone: the
    // test is marked failed, but the callers go on.
    QVERIFY2(item->treeWidget()->visualItemRect(item).isValid(), qPrintable(at + " is not shown"));
    f[at] = item->text(1);
    // Children get the path with its '+' marks, so the parts of a repeated term do not overwrite
    // those of the first one.
    for (int c = 0; c < item->childCount(); ++c) add_figures(item->child(c), at, f);
}

// Collects the tree depth first into a sorted map. Two such maps compare by path and figure,
// whatever the order of the rows on screen.
Figures table_figures(const ExplainWindow* e) {
    Figures f;
    const auto* tree = e->findChild<QTreeWidget*>(QStringLiteral("terms"));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) add_figures(tree->topLevelItem(i), QString(), f);
    return f;
}

// The same figures, read from `quorvel-cli explain FILE --format json`.
QString figure(const Json& j) { return QString::fromStdString(quorvel::to_text(j.get<double>())); }

// A gear term is four entries: the bonus under the path itself, and below it the three figures it
// comes from. The labels must match the window's table to the letter, as they are the keys of the
// comparison.
void gear_figures(const Json& g, const QString& at, Figures& f) {
    f[at] = figure(g["bonus"]);
    f[at + "/Gear"] = figure(g["gear"]);
    f[at + "/Cap"] = figure(g["cap"]);
    f[at + "/Wasted"] = figure(g["wasted"]);
}

// The value after the limit goes under the path itself, with the figure before it and the part cut
// off as its children.
void limit_figures(const Json& l, const QString& at, Figures& f) {
    f[at] = figure(l["value"]);
    f[at + "/Before the limit"] = figure(l["before"]);
    f[at + "/Cut"] = figure(l["lost"]);
}

// The result refers into `all`, which must outlive it.
const Json& row_json(const Json& all, const std::string& name) {
    for (const Json& r : all["rows"])
        if (r["name"] == name) return r;
    // A name that is not found still needs something to refer to, so the null value is static and
    // outlives the call.
    static const Json none;
    return none;
}

void row_figures(const Json& r, Figures& f) {
    const QString at = QString::fromStdString(r["name"].get<std::string>());
    // The Profession row has no final value: its own figure is blank and only two terms follow. A
    // null QString equals an empty one, so it matches an empty cell in the table.
    if (r["kind"] == "profession") {
        f[at] = QString();
        f[at + "/Base"] = figure(r["base"]);
        f[at + "/Gear"] = figure(r["each_stat_gear"]);
        return;
    }
    f[at] = figure(r["final"]);
    // When the terms do not add up to the final value, the breakdown is left out: the expected
    // table then has just the final value and what the terms give, and any further entry in the
    // window fails the comparison of keys.
    if (!r["agrees"].get<bool>()) {
        f[at + "/Terms give"] = figure(r["terms_give"]);
        return;
    }
    f[at + "/Base"] = figure(r["base"]);
    // Keys that only some rows have are asked for with contains first: on a const Json, operator[]
    // with a missing key is undefined behaviour and does not give null.
    if (r.contains("each_stat_gear")) f[at + "/Each-stat gear"] = figure(r["each_stat_gear"]);
    if (r.contains("stat_part")) {
        f[at + "/Stat part"] = figure(r["stat_part"]["value"]);
        for (const Json& t : r["stat_part"]["stats"]) {
            // The '+' marks follow the same rule as in add_figures. A stat counted twice becomes
            // ".../Agility" and ".../Agility+", in the order listed, so the JSON's order of stats
            // has to be the table's.
            QString stat = at + "/Stat part/" + QString::fromStdString(t["name"].get<std::string>());
            while (f.contains(stat)) stat += '+';
            f[stat] = figure(t["total"]);
        }
        // The limit belongs to the stat part, so rows without one have no Limit entry either.
        limit_figures(r["limit"], at + "/Limit", f);
    }
    gear_figures(r["gear"], at + "/Gear bonus", f);
    if (r.contains("bless")) {
        const Json& b = r["bless"];
        f[at + "/Bless"] = figure(b["share"]);
        f[at + "/Bless/Quarter"] = figure(b["quarter"]);
        f[at + "/Bless/Cap"] = figure(b["cap"]);
        f[at + "/Bless/Cut"] = figure(b["cut"]);
    }
}

// The bless value is expected in the table whichever row is explained. How much stands under it
// depends on its source: the full breakdown for "own", one quarter for "maxing bless", and the
// bare value for the rest or when the terms do not agree.
void bless_figures(const Json& all, Figures& f) {
    const Json& b = all["bless"];
    f["Bless value"] = figure(b["value"]);
    if (!b["agrees"].get<bool>()) return;
    // The quarter is not part of the "bless" object, so it is taken from the bless term of the
    // Wisdom row.
    if (b["source"] == "maxing bless") f["Bless value/Quarter"] = figure(row_json(all, "Wisdom")["bless"]["quarter"]);
    if (b["source"] != "own") return;
    f["Bless value/Base"] = figure(b["base"]);
    f["Bless value/Stat part"] = figure(b["stat_part"]);
    f["Bless value/Stat part/Wisdom"] = figure(b["wisdom"]);
    f["Bless value/Stat part/Intuition"] = figure(b["intuition"]);
    limit_figures(b["limit"], "Bless value/Limit", f);
    // The gear terms come from the Bless row. The check after it ties that row's bonus to the one
    // in the "bless" object, so the two parts of the JSON cannot drift apart unnoticed.
    gear_figures(row_json(all, "Bless")["gear"], "Bless value/Gear bonus", f);
    QCOMPARE(f["Bless value/Gear bonus"], figure(b["gear_bonus"]));
}

// A term only some classes count: null in the JSON for the others.
void counted_figures(const Json& part, const Json& final_value, const QString& at, Figures& f) {
    // Adding nothing here makes the later comparison of keys demand that the window leaves the
    // term out too, rather than showing it as 0.
    if (part.is_null()) return;
    f[at] = figure(part);
    f[at + "/Final value"] = figure(final_value);
}

// Builds the expected table of the summary: weapon, armor, speed and athlete, each with the terms
// below it. compare_with_cli uses it when no row is named.
void summary_figures(const Json& all, Figures& f) {
    const Json& w = all["summary"]["weapon"];
    f["Weapon"] = figure(w["value"]);
    // This entry is the one cell holding a name instead of a number. The final values it was
    // picked from follow as its children.
    f["Weapon/Weapon row"] = QString::fromStdString(w["row_name"].get<std::string>());
    for (const Json& r : w["finals"])
        f["Weapon/Weapon row/" + QString::fromStdString(r["name"].get<std::string>())] = figure(r["final"]);
    f["Weapon/Tens of the base"] = figure(w["tens"]);
    f["Weapon/Tens of the base/Base"] = figure(w["base"]);
    f["Weapon/Constant"] = figure(w["constant"]);
    counted_figures(w["body_control_quarter"], w["body_control"], "Weapon/Body Control", f);
    const Json& a = all["summary"]["armor"];
    f["Armor"] = figure(a["value"]);
    // Armor is worked out in one of two ways, and the presence of "spells" tells which: a sum of
    // spells and a product, or tens of the base with a quarter of Body Control. The entries of the
    // other way must not be in the table.
    if (a.contains("spells")) {
        f["Armor/Spells"] = figure(a["spell_sum"]);
        for (const Json& r : a["spells"])
            f["Armor/Spells/" + QString::fromStdString(r["name"].get<std::string>())] = figure(r["final"]);
        f["Armor/Product"] = figure(a["product"]);
    } else {
        f["Armor/Tens of the base"] = figure(a["tens"]);
        f["Armor/Tens of the base/Armor Skill base"] = figure(a["armor_base"]);
        f["Armor/Quarter"] = figure(a["quarter"]);
        f["Armor/Quarter/Body Control"] = figure(a["body_control"]);
    }
    const Json& v = all["summary"]["speed"];
    f["Speed"] = figure(v["value"]);
    f["Speed/Agility and Strength"] = figure(v["stats"]);
    f["Speed/Agility and Strength/Agility"] = figure(v["agility"]);
    f["Speed/Agility and Strength/Strength"] = figure(v["strength"]);
    f["Speed/Athlete"] = figure(v["athlete"]);
    f["Speed/Athlete/Athlete value"] = figure(v["athlete_value"]);
    // Goes in only for a class that counts the speed skill; for the others the JSON has null and
    // no path is expected.
    counted_figures(v["speed_skill_part"], v["speed_skill"], "Speed/Speed Skill", f);
    f["Athlete"] = figure(all["summary"]["athlete"]["value"]);
}

// What the explain window shows of the row (the summary when empty) is what
// `quorvel-cli explain` gives of the same build saved to a file: the headline,
// every figure of the table, the waste list, and Copy's text.
void compare_with_cli(const ExplainWindow* e, const std::string& file, const QString& row) {
    // The QCOMPARE and QVERIFY2 lines in this helper end only the helper. A mismatch fails the
    // test, but the calling test runs on to its next line.
    std::ostringstream out, err;
    // The file name is relative, so the sheet's Save and this run must share one current folder.
    QCOMPARE(quorvel::cli::run_explain(file, {}, quorvel::cli::Format::json, out, err), 0);
    const Json all = Json::parse(out.str());
    Figures expected;
    // First the bless terms, then either the summary or the one row, which together must cover the
    // whole table.
    bless_figures(all, expected);
    if (row.isEmpty())
        summary_figures(all, expected);
    else
        row_figures(row_json(all, row.toStdString()), expected);
    const Figures shown = table_figures(e);
    // This pass goes over the expected figures and names the first one that is missing or differs.
    // It cannot notice a figure the window has too many of.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(shown.contains(it.key()), qPrintable("missing " + it.key()));
        QVERIFY2(shown[it.key()] == it.value(), qPrintable(it.key() + ": " + shown[it.key()] + " != " + it.value()));
    }
    // Equal key lists close that gap: an extra term in the window fails here.
    QCOMPARE(shown.keys(), expected.keys());

    // The four summary names have to be in this order, as the command line's text is compared with
    // the window's as a whole.
    const std::vector<std::string> rows = row.isEmpty()
                                              ? std::vector<std::string>{"weapon", "armor", "speed", "athlete"}
                                              : std::vector<std::string>{row.toStdString()};
    const QString text = cli_window_text(file, rows);
    // The headline is the first two lines of the text, line break included.
    QCOMPARE(e->findChild<QLabel*>(QStringLiteral("headline"))->text(), text.section('\n', 0, 1));
    QStringList waste;
    // Of the waste part, mid(1) drops the heading line and trimmed() takes off the indent, so each
    // remaining line can be compared with one list item.
    const QString cli_waste = text.mid(text.indexOf(QStringLiteral("\nWaste:")) + 1);
    for (const QString& line : cli_waste.split('\n', Qt::SkipEmptyParts).mid(1)) waste << line.trimmed();
    // With nothing wasted the window's list is not blank but holds the single item "none".
    if (waste.isEmpty()) waste << QStringLiteral("none");
    QStringList listed;
    const auto* list = e->findChild<QListWidget*>(QStringLiteral("waste"));
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    QCOMPARE(listed, waste);
    // Without clearing, text left by an earlier copy could pass for what this click copies.
    QApplication::clipboard()->clear();
    QTest::mouseClick(e->findChild<QPushButton*>(QStringLiteral("copy")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// Keeps the two streams apart: a planned build is compared through `out`, a refusal through `err`.
struct CliRun {
    int status;
    QString out;
    QString err;
};

// Runs the planner of the command line in this process and on this thread, so it returns only when
// the search has ended.
CliRun cli_plan(const quorvel::cli::PlanOptions& o) {
    std::ostringstream out, err;
    const int status = quorvel::cli::run_plan(o, out, err);
    return {status, QString::fromStdString(out.str()), QString::fromStdString(err.str())};
}

// Each action becomes one string, with its shortcut after a space and a tab, as in "Copy link" or
// "Copy build code \tCtrl+Shift+C". Separators are skipped, so the tests do not pin where they
// stand.
QStringList texts(const QMenu* menu) {
    QStringList t;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            t << a->text() + (a->shortcut().isEmpty() ? QString() : " \t" + a->shortcut().toString());
    return t;
}

// Null when no popup is open, and also when the open popup is something other than a menu, such as
// a combo box's list.
QMenu* open_menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void close_menu() {
    if (QMenu* m = open_menu()) m->close();
}

// A Seyan'Du search that runs for many seconds, with builds found early.
const QStringList kLongTargets{"Weapon", "250", "Armor", "280", "Speed", "550", "Meditate", "555", "Perception", "600"};

// The window has to be active and shown, since the key reaches whatever has its focus and may be
// taken by a shortcut first.
void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // As the platform hands a key on: to the window, for its focus.
    QTest::keyClick(window->windowHandle(), k, modifiers);
}

// An Alt key clicks its button as the eye sees it: pressed a moment, then clicked.
void settle(const QWidget* window) {
    // The buttons are gathered once, before the wait, so they have to live until it ends.
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    QTRY_VERIFY(std::none_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) { return b->isDown(); }));
}

// Gives "objectName:accessibleName", so one comparison checks both where the focus is and what a
// screen reader calls it. Without a focus it gives "none", which keeps a failure message readable.
QString focus_name() {
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() + ":" + f->accessibleName() : QStringLiteral("none");
}

// Every interface under `at` in the accessibility tree, as a screen reader walks it.
void walk(QAccessibleInterface* at, QList<QAccessibleInterface*>& all) {
    // Depth first, a parent before its children. The starting interface itself is not added, and
    // null children are passed over.
    for (int i = 0; i < at->childCount(); ++i)
        if (QAccessibleInterface* c = at->child(i)) {
            all << c;
            walk(c, all);
        }
}

// It stands at file scope because Qt's update handler is a plain function, with no object to hand
// the list to.
QList<QPair<QString, QString>> announced;  // the status line's alerts, with what it said then

void record_alert(QAccessibleEvent* event) {
    // Other events and other objects are ignored. The description is read during the event, so
    // each entry keeps the words of that moment even when the line changes later.
    if (event->type() == QAccessible::Alert && event->object()->objectName() == QLatin1String("status"))
        announced << qMakePair(event->object()->objectName(),
                               event->accessibleInterface()->text(QAccessible::Description));
}

// A file that cannot be read gives the same empty result as an empty file, so two missing files
// would compare equal. A caller has to check that the expected bytes are not empty.
QByteArray bytes_of(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Qt Test calls each private slot as a test, with init and cleanup around every one and around
// every data row. A slot ending in _data gives the rows for the test it is named after. So each
// row starts with an empty folder and a fresh Warrior sheet, and the tests can reuse file names
// such as "source.txt".
class PlannerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The folder comes before the window, and cleanup takes them down the other way round. A
        // test that needs another class calls open again, which replaces this Warrior sheet.
        folder_ = std::make_unique<quorvel::test::TempFolder>();
        open(ClassId::warr);
    }
    void cleanup() {
        // A popup left open would take the keys and clicks of the next test, so it goes before the
        // window it belongs to.
        close_menu();
        window_.reset();
        folder_.reset();
    }

    void context_menu_data();
    void context_menu();
    void keys_open_the_windows();
    void explain_equals_the_command_line_data();
    void explain_equals_the_command_line();
    void explain_follows_the_sheet();
    void ctrl_c_copies_the_command_lines_text();
    void plan_equals_the_command_line_data();
    void plan_equals_the_command_line();
    void apply_then_save_writes_the_command_lines_file();
    void messages_in_the_windows_words_data();
    void messages_in_the_windows_words();
    void cancel_gives_the_best_build_with_its_gap();
    void closing_mid_plan_leaves_it_cancelled();
    void closing_the_sheet_stops_the_search();
    void the_route_view_goes_and_comes_with_the_plan();
    void tab_goes_through_the_targets_and_on();
    void add_gives_the_new_row_the_focus();
    void enter_plans_data();
    void enter_plans();
    void escape_closes_the_plan_data();
    void escape_closes_the_plan();
    void alt_keys_are_the_windows_own();
    void alt_keys_go_to_their_boxes_data();
    void alt_keys_go_to_their_boxes();
    void every_control_has_a_name_of_its_own();
    void outcomes_are_announced();

private:
    // The new sheet is built before the old one is deleted, as the assignment replaces it only
    // afterwards. The wait matters because focus and shortcuts work only in the active window. A
    // failed wait ends this function, not the test that called it.
    void open(ClassId id) {
        window_ = std::make_unique<SheetWindow>(id);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    SheetWindow* w() { return window_.get(); }
    // The plan window, active, with `targets`' rows.
    PlanWindow* active_plan(const QStringList& targets) {
        // Targets are a flat list of name and value, so {"Sword", "30", "Speed", "20"} gives two
        // rows; an odd last entry would be ignored.
        PlanWindow* p = w()->open_plan(false);
        for (int k = 0; k + 1 < targets.size(); k += 2) p->add_target(targets[k], targets[k + 1]);
        p->activateWindow();
        // Gives null when the window does not become active. QVERIFY cannot be used in a function
        // that returns a value, so the caller checks the pointer.
        return QTest::qWaitForWindowActive(p) && QTest::qWaitFor([p] { return p->isActiveWindow(); }) ? p : nullptr;
    }
    // A long search, running, past its first progress line.
    PlanWindow* long_plan() {
        // The search needs the Seyan'Du sheet, so the one from init is replaced.
        open(ClassId::seyan);
        PlanWindow* p = w()->open_plan(false);
        // Ten minutes keeps the time limit from ending the search before the test acts on it.
        p->set_time_limit(QStringLiteral("600"));
        for (int k = 0; k + 1 < kLongTargets.size(); k += 2) p->add_target(kLongTargets[k], kLongTargets[k + 1]);
        p->start();
        auto* status = p->findChild<QLabel*>(QStringLiteral("status"));
        // Waits up to a minute for the first progress line. Null means that none came or that the
        // search had already ended, and the test would then have nothing to interrupt.
        const bool going =
            QTest::qWaitFor([&] { return status->text().startsWith(QStringLiteral("Planning: ")); }, 60000);
        return going && p->running() ? p : nullptr;
    }
    // Fills the window, presses Plan and waits for the end. The window is returned in any case,
    // also after a refusal or a timeout, so the tests check answer() themselves.
    PlanWindow* run_plan(const QStringList& targets, bool from_start) {
        PlanWindow* p = w()->open_plan(from_start);
        for (int k = 0; k + 1 < targets.size(); k += 2) p->add_target(targets[k], targets[k + 1]);
        // The spy is set up before the click, so it also catches an end that comes during it. The
        // wait is skipped when nothing runs: the signal would be past, and wait() would sit out
        // its full minute.
        QSignalSpy done(p, &PlanWindow::finished);
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("run")), Qt::LeftButton);
        if (p->running()) done.wait(60000);
        return p;
    }

    // Members are destroyed in reverse order, so the window goes before the folder here as well.
    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
};

// Each row names a spot, how the menu is asked for, and the exact items in order. The number in a
// control's name is the row of the sheet: 9 is Sword and 12 is Rage.
void PlannerTest::context_menu_data() {
    QTest::addColumn<QString>("where");  // a control, or "window" for a spot off every row
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<QStringList>("items");
    const QStringList plan{QStringLiteral("Plan from this build... \tCtrl+P"), QStringLiteral("Plan from the start..."),
                           QStringLiteral("Copy build code \tCtrl+Shift+C"), QStringLiteral("Copy link")};
    // Ctrl+E stays with the summary here: the pointer is over Sword, but the focus is not in its
    // row.
    const QStringList row =
        QStringList{QStringLiteral("Explain Sword"), QStringLiteral("Explain the summary \tCtrl+E")} + plan;
    // With the focus in one of the row's boxes, Ctrl+E explains that row, so the shortcut is shown
    // on the row's item and not on the summary's.
    const QStringList focused =
        QStringList{QStringLiteral("Explain Sword \tCtrl+E"), QStringLiteral("Explain the summary")} + plan;
    // Off every row there is no row to explain, so the list starts with the summary.
    const QStringList off = QStringList{QStringLiteral("Explain the summary \tCtrl+E")} + plan;
    QTest::newRow("over the row's name") << "names_9" << false << row;
    QTest::newRow("over the row's final value") << "mods_9" << false << row;
    QTest::newRow("over the row's gear box") << "gear_9" << false << focused;
    QTest::newRow("over the row's base box") << "base_9" << false << focused;
    QTest::newRow("off every row") << "window" << false << off;
    QTest::newRow("Menu key in the base box") << "base_9" << true << focused;
    QTest::newRow("Menu key on Update") << "calculate" << true << off;
    QTest::newRow("Menu key in the gear box")
        << "gear_12" << true
        << QStringList{QStringLiteral("Explain Rage \tCtrl+E"), QStringLiteral("Explain the summary")} + plan;
}

void PlannerTest::context_menu() {
    QFETCH(QString, where);
    QFETCH(bool, keyboard);
    QFETCH(QStringList, items);
    // "window" is not the name of a control: it stands for the sheet itself, clicked at a spot
    // without a row.
    QWidget* target = where == QLatin1String("window") ? w() : control(w(), where);
    QVERIFY(target);
    if (keyboard) {
        // The Menu key as the platform hands it on: to the window, for its focus.
        target->setFocus(Qt::OtherFocusReason);
        // A keyboard request carries no position, so which row is meant has to come from the
        // focus.
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
        QApplication::sendEvent(w()->windowHandle(), &e);
    } else {
        // Right-clicking a box gives it the focus, as a real press does.
        if (qobject_cast<QLineEdit*>(target)) target->setFocus(Qt::MouseFocusReason);
        // Four pixels in from the bottom right corner is still inside the window but over no row.
        const QPoint at =
            where == QLatin1String("window") ? QPoint(w()->width() - 4, w()->height() - 4) : target->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        // The menu has to open without a loop of its own: if its handler waited for a choice,
        // sendEvent would not return and the checks below would not be reached.
        QApplication::sendEvent(target, &e);
    }
    QTRY_VERIFY(open_menu());
    QCOMPARE(texts(open_menu()), items);
    if (keyboard) {
        // Shift+F10 opens the same menu.
        close_menu();
        // The first menu has to be gone, or the check after Shift+F10 could find it and pass
        // without a new one.
        QTRY_VERIFY(!open_menu());
        w()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w()));
        // Closing the menu must give the focus back to the same control, as the second menu is
        // built from it.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(w()->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(open_menu());
        QCOMPARE(texts(open_menu()), items);
    }
}

void PlannerTest::keys_open_the_windows() {
    // With the focus in row 9's base box, Ctrl+E has to open the explanation on row 9.
    control(w(), "base", 9)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w()->windowHandle(), Qt::Key_E, Qt::ControlModifier);
    auto* explain = w()->findChild<ExplainWindow*>();
    QVERIFY(explain);
    QCOMPARE(explain->row(), std::optional<int>(9));
    QVERIFY(explain->isVisible());
    // A window manager takes the requests in turn: the explain window's first.
    QVERIFY(QTest::qWaitForWindowActive(explain));

    // Asked again, the same window, now on the summary.
    w()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    control(w(), QStringLiteral("calculate"))->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w()->windowHandle(), Qt::Key_E, Qt::ControlModifier);
    // There must still be one window: Ctrl+E moves the existing one from row 9 to the summary,
    // whose row() is empty, and does not add a second.
    QCOMPARE(w()->findChildren<ExplainWindow*>().size(), 1);
    QCOMPARE(explain->row(), std::nullopt);
    QVERIFY(QTest::qWaitForWindowActive(explain));

    w()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    // Ctrl+P is the shortcut of "Plan from this build...", so the box for planning from the start
    // has to be clear.
    QTest::keyClick(w()->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    auto* plan = w()->findChild<PlanWindow*>();
    QVERIFY(plan);
    QVERIFY(plan->isVisible());
    QVERIFY(!plan->findChild<QCheckBox*>(QStringLiteral("from_start"))->isChecked());
}

// The rows pair a build with what is explained, chosen to reach the different branches of the
// expected figures: fresh and worked builds, several classes, the Profession row, Bless, and the
// summary.
void PlannerTest::explain_equals_the_command_line_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<quorvel::test::Build>("build");
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("row");  // empty for the summary
    QTest::newRow("fresh Warrior, Sword")
        << int(ClassId::warr) << quorvel::test::Build{ClassId::warr, {}} << true << "Sword";
    QTest::newRow("fresh Seyan'Du, summary")
        << int(ClassId::seyan) << quorvel::test::Build{ClassId::seyan, {}} << true << "";
    QTest::newRow("worked Warrior, Two-Handed") << int(ClassId::warr) << warrior() << true << "Two-Handed";
    QTest::newRow("worked Warrior, summary") << int(ClassId::warr) << warrior() << true << "";
    QTest::newRow("worked Mage, Bless") << int(ClassId::mage) << mage() << true << "Bless";
    QTest::newRow("worked Mage, Wisdom") << int(ClassId::mage) << mage() << true << "Wisdom";
    // A copy of the worked Warrior with one setting changed, so the other cases keep the plain
    // build.
    quorvel::test::Build blessed = warrior();
    blessed.max_bless = true;
    QTest::newRow("worked Warrior with Maxing Bless, Strength") << int(ClassId::warr) << blessed << true << "Strength";
    QTest::newRow("worked Warrior, Profession") << int(ClassId::warr) << warrior() << true << "Profession";
    QTest::newRow("Warrior past the tens cap, summary")
        << int(ClassId::warr) << quorvel::test::Build{ClassId::warr, {{9, "150"}, {13, "130"}}} << true << "";
    QTest::newRow("Seyan'Du with Hand to Hand, summary")
        << int(ClassId::seyan) << quorvel::test::Build{ClassId::seyan, {{8, "90"}, {19, "60"}, {20, "30"}}} << true
        << "";
    QTest::newRow("Seyan'Du, Bless") << int(ClassId::seyan)
                                     << quorvel::test::Build{ClassId::seyan, {{21, "40", "30"}, {3, "30"}}} << true
                                     << "Bless";
    // The last two rows leave Update unpressed: the window must already explain the typed values,
    // and say that they wait.
    QTest::newRow("typed, not updated, Agility") << int(ClassId::warr) << warrior() << false << "Agility";
    QTest::newRow("typed, not updated, summary") << int(ClassId::mage) << mage() << false << "";
}

void PlannerTest::explain_equals_the_command_line() {
    QFETCH(int, id);
    QFETCH(quorvel::test::Build, build);
    QFETCH(bool, update);
    QFETCH(QString, row);
    open(static_cast<ClassId>(id));
    type_build(w(), build);
    if (update) press_update(w());
    std::optional<int> item;
    // The tables name rows by their text, while the window takes an index, so the name is looked
    // up in the sheet.
    for (int i = 0; i < quorvel::kRows; ++i)
        if (w()->sheet().rows[static_cast<std::size_t>(i)].name == row.toStdString()) item = i;
    // Catches a misspelt row name in the table, which would otherwise quietly test the summary.
    QCOMPARE(item.has_value(), !row.isEmpty());
    // The window is opened before the build is saved, so its text has to come from the sheet as
    // typed and not from the file.
    ExplainWindow* e = w()->open_explain(item);
    save_updated(w(), "build.txt");
    const std::vector<std::string> rows = row.isEmpty()
                                              ? std::vector<std::string>{"weapon", "armor", "speed", "athlete"}
                                              : std::vector<std::string>{row.toStdString()};
    QCOMPARE(e->text(), cli_window_text("build.txt", rows));
    compare_with_cli(e, "build.txt", row);
    // This comes after the save on purpose: with Update unpressed the notice must still be there,
    // so save_updated must leave the sheet's own state alone.
    QCOMPARE(e->pending_shown(), !update);
}

// One window stays open through a click, typing, Update, hovering, a tick and a Load. After the
// changes its text is compared with the command line's on a file saved from the same state.
void PlannerTest::explain_follows_the_sheet() {
    ExplainWindow* e = w()->open_explain(9);
    const QString fresh = e->text();
    QVERIFY(!e->pending_shown());
    QTest::mouseClick(control(w(), "up", 9), Qt::LeftButton);
    save_updated(w(), "up.txt");
    QCOMPARE(e->text(), cli_window_text("up.txt", {"Sword"}));
    compare_with_cli(e, "up.txt", QStringLiteral("Sword"));
    // Shows that the click changed something; otherwise a window that never refreshed could pass
    // unnoticed.
    QVERIFY(e->text() != fresh);
    type_into(control<QLineEdit>(w(), "base", 5), QStringLiteral("40"));
    QVERIFY(e->pending_shown());
    save_updated(w(), "typed.txt");
    QCOMPARE(e->text(), cli_window_text("typed.txt", {"Sword"}));
    compare_with_cli(e, "typed.txt", QStringLiteral("Sword"));
    press_update(w());
    QVERIFY(!e->pending_shown());
    // Pressing Update changes only the notice. The same file still matches, so the figures shown
    // while the values waited were already the updated ones.
    QCOMPARE(e->text(), cli_window_text("typed.txt", {"Sword"}));
    // Tool tips are worked out on hover: no figure waits for Update then.
    quorvel::test::hover(control(w(), "names", 9));
    quorvel::test::hover(control(w(), QStringLiteral("level")));
    QTest::mouseClick(control(w(), "up", 3), Qt::LeftButton);
    QVERIFY(!e->pending_shown());
    // A tick, then a Load of the build before it.
    control<QCheckBox>(w(), QStringLiteral("hc"))->click();
    save_updated(w(), "ticked.txt");
    QVERIFY(e->text().contains(QStringLiteral("Hardcore: yes")));
    compare_with_cli(e, "ticked.txt", QStringLiteral("Sword"));
    type_into(control<QLineEdit>(w(), QStringLiteral("model")), QStringLiteral("up.txt"));
    {
        // An answerer with no replies: a Load that asks or reports anything is seen in `seen` and
        // fails the test.
        BoxAnswerer none({});
        QTest::mouseClick(control(w(), QStringLiteral("load")), Qt::LeftButton);
        QVERIFY(none.seen.empty());
    }
    // up.txt was saved before the 40 was typed and before the tick, so the open window has to go
    // back to those earlier figures.
    compare_with_cli(e, "up.txt", QStringLiteral("Sword"));
}

void PlannerTest::ctrl_c_copies_the_command_lines_text() {
    type_build(w(), warrior());
    press_update(w());
    save_updated(w(), "build.txt");
    ExplainWindow* e = w()->open_explain(9);
    QVERIFY(QTest::qWaitForWindowActive(e));
    const QString text = cli_window_text("build.txt", {"Sword"});
    // Wherever the focus is, the whole explanation, not the cell under it.
    for (const char* name : {"terms", "waste", "copy"}) {
        auto* focus = e->findChild<QWidget*>(QLatin1String(name));
        focus->setFocus(Qt::OtherFocusReason);
        // Makes a cell current, as a Qt item view has its own Ctrl+C that copies the current
        // cell's text, and the window's copy has to win over it.
        if (auto* tree = qobject_cast<QTreeWidget*>(focus)) tree->setCurrentItem(tree->topLevelItem(1));
        QCOMPARE(e->focusWidget(), focus);
        // Cleared on each turn, or the text copied from the previous control would pass for this
        // one's.
        QApplication::clipboard()->clear();
        // As the platform hands a key on: to the window, for its focus.
        QTest::keyClick(e->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(QApplication::clipboard()->text() == text, name);
    }
}

// The targets are small enough for the search to finish, as the test demands a proven answer.
void PlannerTest::plan_equals_the_command_line_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<quorvel::test::Build>("build");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<bool>("from_start");
    QTest::newRow("fresh Warrior, Sword 30")
        << int(ClassId::warr) << quorvel::test::Build{ClassId::warr, {}} << QStringList{"Sword", "30"} << false;
    QTest::newRow("worked Warrior, weapon and speed")
        << int(ClassId::warr) << warrior() << QStringList{"Weapon", "120", "Speed", "60"} << false;
    QTest::newRow("worked Warrior from the start")
        << int(ClassId::warr) << warrior() << QStringList{"Sword", "40"} << true;
    QTest::newRow("worked Mage, Bless and Armor")
        << int(ClassId::mage) << mage() << QStringList{"Bless", "140", "Armor", "50"} << false;
}

void PlannerTest::plan_equals_the_command_line() {
    QFETCH(int, id);
    QFETCH(quorvel::test::Build, build);
    QFETCH(QStringList, targets);
    QFETCH(bool, from_start);
    open(static_cast<ClassId>(id));
    type_build(w(), build);
    press_update(w());
    // Saved before planning, so the command line starts from the same build as the window.
    save_updated(w(), "source.txt");
    PlanWindow* p = run_plan(targets, from_start);
    QVERIFY(p->answer());

    quorvel::cli::PlanOptions o;
    o.source = "source.txt";
    // The window's pair of boxes becomes one option: "Sword" and "30" give "Sword=30".
    for (int k = 0; k + 1 < targets.size(); k += 2)
        o.reach.push_back((targets[k] + "=" + targets[k + 1]).toStdString());
    o.from_start = from_start;
    const CliRun cli = cli_plan(o);
    QCOMPARE(cli.status, 0);
    QCOMPARE(p->answer_text(), cli.out);
    // Only a finished search can be compared text for text: one cut short could stop at a
    // different build each time.
    QVERIFY(p->answer_text().contains(QStringLiteral("Proven optimal.")));
    // The window shows the same figures: the verdict, then a table for each of the text's.
    const QStringList blocks = cli.out.split(QStringLiteral("\n\n"));
    const auto* verdict = p->findChild<QLabel*>(QStringLiteral("verdict"));
    QVERIFY(verdict);
    QCOMPARE(verdict->text(), blocks[0]);
    const QStringList tables{"changes", "values", "own"};
    for (int k = 0; k < tables.size(); ++k) {
        const auto* t = p->findChild<QTableWidget*>(tables[k]);
        QVERIFY(t);
        QStringList shown;
        // Turn -1 reads the header, so the column titles are compared as the first line.
        for (int r = -1; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c)
                cells << (r < 0 ? t->horizontalHeaderItem(c) : t->item(r, c))->text();
            shown << cells.join(QLatin1Char('|'));
        }
        // Printed columns stand at least two spaces apart, while a single space is part of a name.
        // So "Body Control   10   12" becomes "Body Control|10|12", the same form as the joined
        // cells.
        QStringList printed;
        if (k + 1 < blocks.size())
            for (const QString& line : blocks[k + 1].split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (line != QLatin1String("(no row changes)"))
                    printed
                        << line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}"))).join(QLatin1Char('|'));
        // A table with rows has to match line by line, header included. For one without rows, the
        // printed block may hold at most its heading line; "(no row changes)" has been dropped
        // above.
        QCOMPARE(t->rowCount() ? shown : QStringList(printed.mid(0, 1)), printed);
    }
    // Copy, and Ctrl+C wherever the focus is but in a box, give the same text.
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    // Ctrl+C is tried from two buttons and two tables, since a table has a copy of its own.
    for (const char* name : {"copy", "changes", "values", "run"}) {
        QApplication::clipboard()->clear();
        p->findChild<QWidget*>(QLatin1String(name))->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(p->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(QApplication::clipboard()->text() == cli.out, name);
    }
    QApplication::clipboard()->clear();
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("copy")), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), cli.out);
}

void PlannerTest::apply_then_save_writes_the_command_lines_file() {
    type_build(w(), warrior());
    press_update(w());
    save_updated(w(), "source.txt");
    // Edits made while the plan is shown are replaced by Apply.
    PlanWindow* p = run_plan({"Sword", "60", "Speed", "50"}, false);
    QVERIFY(p->answer());
    // A stray edit to row 0 after the search, to show below that Apply puts the planned value over
    // it.
    type_into(control<QLineEdit>(w(), "base", 0), QStringLiteral("55"));

    quorvel::cli::PlanOptions o;
    o.source = "source.txt";
    o.reach = {"Sword=60", "Speed=50"};
    o.save = "planned.txt";
    o.save_given = true;
    QCOMPARE(cli_plan(o).status, 0);
    // The command line's file is read into memory as the model for both ways of saving from the
    // windows.
    const QByteArray expected = bytes_of(QStringLiteral("planned.txt"));
    QVERIFY(!expected.isEmpty());
    // The sheet saves under the same name below. With the file gone, a Save that wrote nothing
    // cannot pass on the command line's bytes.
    QVERIFY(QFile::remove(QStringLiteral("planned.txt")));

    // The plan window's own save writes the planned build while the sheet still holds the
    // unapplied one.
    QVERIFY(p->save_to(QStringLiteral("saved_as.txt")));
    QCOMPARE(bytes_of(QStringLiteral("saved_as.txt")), expected);

    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("apply")), Qt::LeftButton);
    QCOMPARE(w()->sheet().rows[0].base, p->answer()->sheet->rows[0].base);
    QCOMPARE(control<QLabel>(w(), "level")->text(), QString::fromStdString(p->answer()->sheet->level));
    type_into(control<QLineEdit>(w(), QStringLiteral("model")), QStringLiteral("planned.txt"));
    {
        // One message box is expected on Save, and done() checks that it came and was answered.
        BoxAnswerer ok({QMessageBox::Ok});
        QTest::mouseClick(control(w(), QStringLiteral("save")), Qt::LeftButton);
        QVERIFY(ok.done());
    }
    // Byte for byte, so line ends and the order of the file count as well as the values.
    QCOMPARE(bytes_of(QStringLiteral("planned.txt")), expected);
}

// The window words what it refuses in its own terms: the names it shows and
// its boxes, in sentences, where the command line names its options.
void PlannerTest::messages_in_the_windows_words_data() {
    QTest::addColumn<quorvel::test::Build>("build");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("budget");  // maximize Sword within this experience (or level) when not null
    QTest::addColumn<bool>("level");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("says");
    const quorvel::test::Build fresh{ClassId::warr, {}};
    // Dagger 800 needs it at its highest, where it keeps the weapon row from the
    // Two-Handed that alone gives a weapon value of 327.
    const quorvel::test::Build two_handed{
        ClassId::warr, {{3, "500"}, {4, "500"}, {5, "500"}, {6, "500"}, {19, "500"}, {10, "500"}, {7, "400"}}};
    // A null QString() as the budget leaves "the most of" unused, so only the targets are asked
    // for.
    QTest::newRow("no build reaches it") << fresh << QStringList{"Sword", "100000"} << QString() << false << "30"
                                         << "Sword 100000 cannot be reached: at most 800 with this gear.";
    QTest::newRow("two out of reach") << fresh << QStringList{"Sword", "100000", "Speed", "5000"} << QString() << false
                                      << "30"
                                      << "Sword 100000 cannot be reached: at most 800 with this gear.\n"
                                         "Speed 5000 cannot be reached: at most 700 with this gear.";
    QTest::newRow("targets that exclude each other")
        << two_handed << QStringList{"Dagger", "800", "Weapon", "327"} << QString() << false << "30"
        << "These targets cannot all be reached in one build.";
    QTest::newRow("budget too small for the others")
        << fresh << QStringList{"Dagger", "60"} << "10" << false << "30"
        << "A budget of 10 experience is below the 174,377 experience that the other targets need.";
    QTest::newRow("budget below the source build")
        << warrior() << QStringList{} << "1000000" << false << "30"
        << "A budget of 1,000,000 experience is below the 4,473,266 experience of the source build.";
    // The level is turned into experience for the message: level 30 is 810,005, which is less than
    // the 4,473,266 the build already has.
    QTest::newRow("level below the source build")
        << warrior() << QStringList{} << "30" << true << "30"
        << "A budget of 810,005 experience (level 30) is below the 4,473,266 experience of the source build.";
    QTest::newRow("not a number") << fresh << QStringList{"Sword", "lots"} << QString() << false << "30"
                                  << "Sword: 'lots' is not a number.";
    QTest::newRow("a time limit not a number") << fresh << QStringList{"Sword", "30"} << QString() << false << "x"
                                               << "Time limit: 'x' is not a number of seconds above 0.";
    QTest::newRow("a budget not a number") << fresh << QStringList{} << "lots" << false << "30"
                                           << "Budget: 'lots' is not a number of 0 or more.";
    QTest::newRow("a level below 1") << fresh << QStringList{} << "0.5" << true << "30"
                                     << "Budget: no build has a level of at most 0.5; the least is level 1.";
    QTest::newRow("nothing asked") << fresh << QStringList{} << QString() << false << "30"
                                   << "Add a target, or choose the most of one name.";
    // The budget is empty here but not null, so maximizing is chosen and its box left blank. That
    // is a different mistake from asking nothing at all.
    QTest::newRow("the most without a budget")
        << fresh << QStringList{} << "" << false << "30"
        << "Type a budget after within: the experience or the level to plan the most Sword in.";
}

void PlannerTest::messages_in_the_windows_words() {
    QFETCH(quorvel::test::Build, build);
    QFETCH(QStringList, targets);
    QFETCH(QString, budget);
    QFETCH(bool, level);
    QFETCH(QString, seconds);
    QFETCH(QString, says);
    open(build.id);
    type_build(w(), build);
    press_update(w());
    save_updated(w(), "source.txt");
    quorvel::cli::PlanOptions o;
    o.source = "source.txt";
    o.time_limit = seconds.toStdString();
    for (int k = 0; k + 1 < targets.size(); k += 2)
        o.reach.push_back((targets[k] + "=" + targets[k + 1]).toStdString());
    PlanWindow* p = w()->open_plan(false);
    p->set_time_limit(seconds);
    for (int k = 0; k + 1 < targets.size(); k += 2) p->add_target(targets[k], targets[k + 1]);
    // Both sides are set up from the same columns: the window through set_maximize, the command
    // line through `level` or `budget`. With an empty text neither option is set.
    if (!budget.isNull()) {
        o.maximize = "Sword";
        if (!budget.isEmpty()) (level ? o.level : o.budget) = budget.toStdString();
        p->set_maximize(QStringLiteral("Sword"), budget, level);
    }
    QSignalSpy done(p, &PlanWindow::finished);
    p->start();
    // Some requests are refused by start() itself and never run, so there is an end to wait for
    // only while the search is going.
    if (p->running()) QVERIFY(done.wait(60000));
    QCOMPARE(p->findChild<QLabel*>(QStringLiteral("status"))->text(), says);
    QVERIFY(!p->answer());
    QVERIFY(!p->findChild<QPushButton*>(QStringLiteral("apply"))->isEnabled());
    // The command line refuses the same question, in its own words.
    const CliRun cli = cli_plan(o);
    // The same request has to fail on the command line too, and its error must not contain the
    // window's sentence. The two share the verdict but not the wording.
    QVERIFY(cli.status != 0);
    QVERIFY2(!cli.err.contains(says), qPrintable(cli.err));
}

void PlannerTest::cancel_gives_the_best_build_with_its_gap() {
    open(ClassId::seyan);
    PlanWindow* p = w()->open_plan(false);
    p->set_time_limit(QStringLiteral("600"));
    for (int k = 0; k + 1 < kLongTargets.size(); k += 2) p->add_target(kLongTargets[k], kLongTargets[k + 1]);
    QSignalSpy done(p, &PlanWindow::finished);
    p->start();
    QVERIFY(p->running());
    auto* status = p->findChild<QLabel*>(QStringLiteral("status"));
    // Waits for a progress line that names a build. "none yet" is ruled out because cancelling
    // before the first build would leave no answer to check.
    QTRY_VERIFY_WITH_TIMEOUT(
        status->text().contains(QStringLiteral(", best ")) && !status->text().contains(QStringLiteral("none yet")),
        60000);
    // The windows answer while it runs: the sheet takes a click.
    QTest::mouseClick(control(w(), "up", 0), Qt::LeftButton);
    QCOMPARE(w()->sheet().rows[0].base, std::string("11"));
    // Still running after the click was handled, so the sheet did not have to wait for the search
    // to end.
    QVERIFY(p->running());
    QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    // Cancel only asks the search to stop. The finished signal comes later, after the best build
    // so far has been turned into the answer.
    QVERIFY(done.wait(30000));
    QVERIFY(!p->running());
    QVERIFY(p->answer());
    QCOMPARE(p->answer()->outcome, quorvel::plan::Outcome::not_proven);
    // The bound lies strictly below the cost of the build found, so there is a real gap to report.
    QVERIFY(p->answer()->lower_bound < p->answer()->xp);
    QVERIFY(p->answer_text().contains(QStringLiteral("NOT proven optimal: the plan was cancelled. ")));
    // A cancelled plan and one that ran out of time are worded apart, though both end without
    // proof.
    QVERIFY(!p->answer_text().contains(QStringLiteral("time limit")));
    QVERIFY(p->answer_text().contains(QStringLiteral("(gap ")));
    QVERIFY(status->text().startsWith(QStringLiteral("Cancelled.")));
    QVERIFY(p->findChild<QPushButton*>(QStringLiteral("apply"))->isEnabled());
}

void PlannerTest::closing_the_sheet_stops_the_search() {
    open(ClassId::seyan);
    PlanWindow* p = w()->open_plan(false);
    p->set_time_limit(QStringLiteral("600"));
    for (int k = 0; k + 1 < kLongTargets.size(); k += 2) p->add_target(kLongTargets[k], kLongTargets[k + 1]);
    p->start();
    QVERIFY(p->running());
    // A QPointer becomes null when its object is deleted, so the check below can tell without
    // touching the window.
    QPointer<PlanWindow> alive(p);
    window_.reset();  // the window and its search go with the sheet, at once
    QVERIFY(!alive);
    QTest::qWait(0);  // a result posted on the way is dropped with its window
}

// Closed while it plans, the window is left with no answer: opened again it
// says so, and Plan is there to press.
void PlannerTest::closing_mid_plan_leaves_it_cancelled() {
    PlanWindow* p = long_plan();
    QVERIFY(p);
    // Closing has stopped the search by the time close() returns, as the next line checks without
    // waiting.
    p->close();
    QVERIFY(!p->running());
    // The same object comes back: closing hides the plan window and does not delete it.
    QCOMPARE(w()->open_plan(false), p);
    QVERIFY2(p->findChild<QLabel*>(QStringLiteral("status"))->text().startsWith(QStringLiteral("Cancelled")),
             qPrintable(p->findChild<QLabel*>(QStringLiteral("status"))->text()));
    QVERIFY(p->windowTitle().endsWith(QStringLiteral(" (cancelled)")));
    QVERIFY(p->findChild<QPushButton*>(QStringLiteral("run"))->isEnabled());
    QVERIFY(!p->findChild<QPushButton*>(QStringLiteral("cancel"))->isEnabled());
    // Unlike the Cancel button, closing leaves no answer, even if the search had found a build by
    // then.
    QVERIFY(!p->answer());
    QVERIFY(p->answer_text().isEmpty());
}

// Hidden (with its sheet), the plan window takes its route view along, and
// brings it back when shown; a route view the player closed stays closed.
void PlannerTest::the_route_view_goes_and_comes_with_the_plan() {
    PlanWindow* p = run_plan({"Sword", "30"}, false);
    QVERIFY(p->answer());
    // The route view can be opened only from an answer, so a small plan is run first.
    quorvel::ui::RouteView* route = p->open_route();
    QVERIFY(route && route->isVisible());
    p->hide();
    QVERIFY(!route->isVisible());
    p->show();
    QVERIFY(route->isVisible());
    // Closed by itself this time, not along with the plan window, so the next hide and show must
    // not bring it back.
    route->close();
    p->hide();
    p->show();
    QVERIFY(!route->isVisible());
}

// Tab goes from box to box down the targets and on out of the list to Plan;
// Shift+Tab goes back out of it.
void PlannerTest::tab_goes_through_the_targets_and_on() {
    PlanWindow* p = active_plan({"Sword", "30", "Speed", "20", "Dagger", "10"});
    QVERIFY(p);
    // findChildren gives the boxes in the order they were added to their parent, so index r is
    // taken as row r, and the loop below relies on it.
    const QList<QComboBox*> names = p->findChildren<QComboBox*>(QStringLiteral("target_name"));
    const QList<QLineEdit*> values = p->findChildren<QLineEdit*>(QStringLiteral("target_least"));
    QCOMPARE(names.size(), 3);
    QCOMPARE(values.size(), 3);
    names[0]->setFocus(Qt::OtherFocusReason);
    // Going back from the first name box must land on the control before the list, and the next
    // Tab must return to the same box.
    key(p, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focus_name(), QStringLiteral("reach:The least experience that reaches the values listed"));
    key(p, Qt::Key_Tab);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(QApplication::focusWidget(), names[r]);
        key(p, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), values[r]);
        key(p, Qt::Key_Tab);
    }
    QCOMPARE(focus_name(), QStringLiteral("add:Add a target"));
    // The number of stops between Add and Plan is not fixed, but the count ends the loop after 11
    // presses if Plan is never reached.
    int tabs = 0;
    while (QApplication::focusWidget() != p->findChild<QPushButton*>(QStringLiteral("run")) && ++tabs < 12)
        key(p, Qt::Key_Tab);
    QVERIFY2(tabs < 12, qPrintable(focus_name()));
}

void PlannerTest::add_gives_the_new_row_the_focus() {
    PlanWindow* p = active_plan({"Sword", "30"});
    QVERIFY(p);
    key(p, Qt::Key_D, Qt::AltModifier);
    // The focus is retried because Alt+D clicks the button with a short delay, and the row does
    // not exist until then.
    QTRY_COMPARE(focus_name(), QStringLiteral("target_name:Target 2 name"));
    key(p, Qt::Key_Tab);
    QCOMPARE(focus_name(), QStringLiteral("target_least:Target 2 least value"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
    QCOMPARE(p->findChildren<QLineEdit*>(QStringLiteral("target_least")).value(1)->text(), QStringLiteral("20"));
}

void PlannerTest::enter_plans_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("in a value box") << "target_least";
    QTest::newRow("in the time limit") << "time_limit";
}

// Enter in a box starts the plan without the Plan button being pressed, and the test waits for a
// real answer.
void PlannerTest::enter_plans() {
    QFETCH(QString, box);
    PlanWindow* p = active_plan({"Sword", "30"});
    QVERIFY(p);
    auto* typed = p->findChild<QLineEdit*>(box);
    QVERIFY(typed);
    typed->setFocus(Qt::OtherFocusReason);
    QSignalSpy done(p, &PlanWindow::finished);
    key(p, Qt::Key_Return);
    // A short search may have ended already, so the count is looked at before waiting for the
    // signal.
    QVERIFY(done.count() == 1 || done.wait(60000));
    QVERIFY(p->answer());
}

void PlannerTest::escape_closes_the_plan_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("a value box") << "target_least";
    QTest::newRow("a name box") << "target_name";
    QTest::newRow("the time limit") << "time_limit";
    QTest::newRow("Plan") << "run";
    QTest::newRow("a table of the answer") << "changes";
}

// The plan is run first so that the table of the answer exists to take the focus. Escape must
// close the plan window from each place and leave the sheet open.
void PlannerTest::escape_closes_the_plan() {
    QFETCH(QString, focus);
    PlanWindow* p = run_plan({"Sword", "30"}, false);
    auto* focused = p->findChild<QWidget*>(focus);
    QVERIFY(focused);
    // A window manager may hand the sheet its activation back once more, a
    // moment later: ask until the focus stays where it is put.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            p->activateWindow();
            focused->setFocus(Qt::OtherFocusReason);
            return QApplication::focusWidget() == focused;
        }(),
        10000);
    key(p, Qt::Key_Escape);
    QTRY_VERIFY(!p->isVisible());
    QVERIFY(w()->isVisible());
}

// Each Alt key is one control's: no two share a letter, and none but Add's
// and Remove's changes the list of targets, wherever the focus is.
void PlannerTest::alt_keys_are_the_windows_own() {
    PlanWindow* p = active_plan({"Sword", "30", "Speed", "20"});
    QVERIFY(p);
    QMap<QChar, QString> letters;
    // Alt keys come from two places: the text of a button, and the text of a label whose buddy
    // then gets the focus.
    QList<QWidget*> labelled;
    for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) labelled << b;
    for (QLabel* l : p->findChildren<QLabel*>())
        if (l->buddy()) labelled << l;
    for (QWidget* c : labelled) {
        if (c->window() != p) continue;  // the route view's are its own
        const QString text =
            qobject_cast<QLabel*>(c) ? static_cast<QLabel*>(c)->text() : static_cast<QAbstractButton*>(c)->text();
        if (text.isEmpty()) continue;
        // In Qt the letter after '&' is the Alt key, so "&Plan" would give 'p'. A text without
        // one, or with '&' at its end, fails.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text + " has no Alt key"));
        // Lower case, because Alt does not tell 'P' from 'p' and the two would clash.
        const QChar letter = text[at + 1].toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(text + " and " + letters[letter]));
        letters[letter] = text;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        // These two are Add's and Remove's letters, which are meant to change the list.
        if (c == 'd' || c == 'r') continue;
        p->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p));
        // The focus goes back to the second target's box before each letter, since the one before
        // may have moved it.
        p->findChildren<QLineEdit*>(QStringLiteral("target_least")).value(1)->setFocus(Qt::OtherFocusReason);
        key(p, static_cast<Qt::Key>(Qt::Key_A + (c - 'a')), Qt::AltModifier);
        settle(p);
        // Still two targets, whether or not the letter belongs to a control.
        QVERIFY2(p->findChildren<QLineEdit*>(QStringLiteral("target_least")).size() == 2, qPrintable(QString(c)));
        // A letter may have started a plan or opened a menu. Both are ended before the next one,
        // so that each letter meets an idle window.
        if (p->running()) p->cancel();
        QTRY_VERIFY(!p->running());
        close_menu();
    }
}

// Keys are pressed in turn, each with Alt. Where M comes first, the choice is on "the most of"
// before the second key is tried.
void PlannerTest::alt_keys_go_to_their_boxes_data() {
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("focus");
    QTest::newRow("Time limit") << QList<Qt::Key>{Qt::Key_I} << "time_limit:Time limit in seconds";
    QTest::newRow("The most of") << QList<Qt::Key>{Qt::Key_M} << "maximize_name:Name to get the most of";
    QTest::newRow("within") << QList<Qt::Key>{Qt::Key_M, Qt::Key_W} << "budget:Budget";
    QTest::newRow("The least experience") << QList<Qt::Key>{Qt::Key_M, Qt::Key_L} << "target_name:Target 1 name";
}

void PlannerTest::alt_keys_go_to_their_boxes() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, focus);
    PlanWindow* p = active_plan({});
    QVERIFY(p);
    for (Qt::Key k : keys) {
        key(p, k, Qt::AltModifier);
        // Each click has to be over before the next key, as that key may depend on what the click
        // switched on.
        settle(p);
    }
    QCOMPARE(focus_name(), focus);
}

// What a screen reader reads: every control of the window, the target boxes
// and the answer's tables among them, named, each name the window's only one.
void PlannerTest::every_control_has_a_name_of_its_own() {
    // The answer's tables are filled by a plan, so it is run before the tree is walked.
    PlanWindow* p = run_plan({"Sword", "30", "Speed", "20", "Dagger", "10"}, false);
    QVERIFY(p->answer());
    QList<QAccessibleInterface*> all;
    walk(QAccessible::queryAccessibleInterface(p), all);
    const QList<QAccessible::Role> controls{QAccessible::PushButton,   QAccessible::CheckBox, QAccessible::RadioButton,
                                            QAccessible::EditableText, QAccessible::ComboBox, QAccessible::Table,
                                            QAccessible::ProgressBar};
    QStringList names;
    for (QAccessibleInterface* a : all) {
        // Only these roles need a name of their own; labels, groups and table cells are passed
        // over.
        if (!controls.contains(a->role())) continue;
        // (Qt names a combo box by its text on Linux; its own name is the widget's.)
        const QString name = a->role() == QAccessible::ComboBox ? static_cast<QWidget*>(a->object())->accessibleName()
                                                                : a->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(a->object()->objectName() + " has no name"));
        // Two controls with one name could not be told apart by ear, so a repeated name fails as
        // an empty one does.
        QVERIFY2(!names.contains(name), qPrintable(name + " twice"));
        names << name;
    }
    // These names are checked to be among the controls collected above. "Targets" is let through
    // because its role may lie outside that list, and it is looked for in the whole tree below.
    for (const char* name : {"Targets", "Target 1 name", "Target 3 least value", "Time limit in seconds", "Budget",
                             "Rows that change", "Values before and after", "What each target costs on its own", "Plan",
                             "Cancel the plan", "Copy the answer", "Apply to sheet"})
        QVERIFY2(names.contains(QLatin1String(name)) || QLatin1String(name) == QLatin1String("Targets"), name);
    QVERIFY(std::any_of(all.cbegin(), all.cend(),
                        [](QAccessibleInterface* a) { return a->text(QAccessible::Name) == "Targets"; }));
    // The status line is a label and so not among the roles above, which is why it too is searched
    // for in the whole tree.
    QVERIFY(std::any_of(all.cbegin(), all.cend(),
                        [](QAccessibleInterface* a) { return a->text(QAccessible::Name) == "Plan status"; }));
}

// A screen reader hears how a plan ends: the status line's description is
// what it says, and it alerts (where accessibility is on: not offscreen).
void PlannerTest::outcomes_are_announced() {
    announced.clear();
    // The handler counts for the whole program, so the earlier one is kept and put back at the
    // end.
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(record_alert);
    PlanWindow* p = run_plan({"Sword", "30"}, false);
    QVERIFY(p->answer());
    auto* status = p->findChild<QLabel*>(QStringLiteral("status"));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(status);
    QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Plan status"));
    QCOMPARE(read->text(QAccessible::Description), QStringLiteral("Proven optimal."));
    // A value that is not a number is refused within start(), so the description can be read at
    // once, without waiting for an end.
    p->findChildren<QLineEdit*>(QStringLiteral("target_least")).value(0)->setText(QStringLiteral("abc"));
    p->start();
    QCOMPARE(read->text(QAccessible::Description), QStringLiteral("Sword: 'abc' is not a number."));
    QAccessible::installUpdateHandler(before);
    // Qt sends these events only while accessibility is on, so the list is checked only then. It
    // must hold exactly the two outcomes in order, which means that progress lines raise no alert.
    if (QAccessible::isActive())
        QCOMPARE(announced, (QList<QPair<QString, QString>>{{"status", "Proven optimal."},
                                                            {"status", "Sword: 'abc' is not a number."}}));
}

// Supplies main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a source file, so moc's output has to be included after it.
QTEST_MAIN(PlannerTest)
#include "planner_test.moc"
