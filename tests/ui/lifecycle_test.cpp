// The main window and the life of the sheet windows, through its buttons.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ui/planner/explain_window.h"
#include "ui/planner/plan_window.h"
#include "ui/sheets/menu_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::control;
using quorvel::test::type_into;
using quorvel::ui::MenuWindow;
using quorvel::ui::SheetWindow;

namespace {

// Drives the main window as a player would, by clicking its buttons, and follows what becomes of
// the sheets. A class button creates its sheet on the first click, then hides and shows that same
// sheet; closing a sheet destroys it, and the next click makes a new one. Tests that close a sheet
// call settle() before looking for its end, since the deletion is deferred. Tests about the end of
// the program act inside run_loop() and judge by its exit code. The explain and plan windows are
// followed through the sheet that opened them.
void click(QWidget* window, const char* name) { QTest::mouseClick(control(window, name), Qt::LeftButton); }

// Carries out pending deleteLater() calls for all objects. The tests run outside an event loop,
// where processEvents() would leave such deletions queued.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the event loop as the program does, does `act` inside it, and tells
// whether the loop ended by itself (and with which code) or kept running.
int run_loop(const std::function<void()>& act) {
    // Must differ from 0, the code of an ordinary quit, so that the caller can tell the two
    // endings apart.
    constexpr int kStillRunning = 42;
    // A zero timer fires once exec() is running. Acting before that would be useless, because
    // exit() has no effect without a running loop.
    QTimer::singleShot(0, [act] {
        act();
        // Armed only after the action: a loop that the action ended never gets here.
        QTimer::singleShot(200, [] { QApplication::exit(kStillRunning); });
    });
    return QApplication::exec();
}

}  // namespace

// Each test makes its own MenuWindow, so it starts with no sheets and does not depend on the tests
// before it.
class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void menu_window();
    void class_button_toggles_and_keeps_the_sheet();
    void moved_sheet_keeps_its_place();
    void minimised_sheet_comes_back();
    void closed_sheet_comes_back_fresh_and_centred();
    void two_sheets_side_by_side();
    void quit_ends_the_program_with_sheets_shown_and_hidden();
    void closing_the_menu_ends_the_program();
    void closing_every_sheet_does_not();
    void hidden_sheet_takes_its_windows_along_data();
    void hidden_sheet_takes_its_windows_along();
    void closed_sheet_closes_its_windows();
};

void LifecycleTest::menu_window() {
    MenuWindow menu;
    QCOMPARE(menu.windowTitle(), QStringLiteral("Quorvel by Tobrek"));
    QCOMPARE(menu.minimumSize(), QSize(302, 110));
    QCOMPARE(menu.maximumSize(), QSize(302, 110));
    // The sheets are of type Qt::Tool instead, which is why only this window gets the button.
    QCOMPARE(menu.windowType(), Qt::Window);  // with a task-bar button
    QVERIFY(!menu.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!menu.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The numbers in the names do not follow the order on screen. The other tests rely on this
    // mapping: Command3 is Warrior, Command4 Mage, Command1 Seyan'Du and Command2 Quit. Geometry
    // is in pixels.
    const struct {
        const char* name;
        const char* caption;
        QRect geometry;
    } buttons[] = {
        {"Command3", "Warrior", QRect(16, 24, 73, 25)},
        {"Command4", "Mage", QRect(112, 24, 73, 25)},
        {"Command1", "Seyan'Du", QRect(208, 24, 73, 25)},
        {"Command2", "Quit", QRect(120, 72, 57, 25)},
    };
    for (const auto& b : buttons) {
        auto* button = control<QPushButton>(&menu, b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(button->geometry(), b.geometry);
        QVERIFY(!button->isDefault());
    }
    // Nothing else happens at start.
    for (ClassId id : quorvel::kAllClasses) QVERIFY(!menu.sheet_window(id));
}

void LifecycleTest::class_button_toggles_and_keeps_the_sheet() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command3");
    // A QPointer turns null when its object is destroyed, so the check after the second click can
    // tell a hidden sheet from a deleted one.
    QPointer<SheetWindow> warr = menu.sheet_window(ClassId::warr);
    QVERIFY(warr && warr->isVisible());
    // Leaves a mark on the sheet: the box goes from 1 to 2, and finding 2 at the end shows that
    // the player's input outlived the hiding.
    click(warr, "up_7");
    const QPoint where = warr->pos();
    click(&menu, "Command3");
    QVERIFY(warr && !warr->isVisible());
    click(&menu, "Command3");
    QCOMPARE(menu.sheet_window(ClassId::warr), warr.data());
    QVERIFY(warr->isVisible());
    QCOMPARE(control<QLineEdit>(warr, "base_7")->text(), QStringLiteral("2"));
    QCOMPARE(warr->pos(), where);
}

void LifecycleTest::moved_sheet_keeps_its_place() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command4");
    SheetWindow* mage = menu.sheet_window(ClassId::mage);
    QVERIFY(mage && mage->isVisible());
    // An offset from the opening place, so that neither staying there nor being centred again
    // could pass for the moved position.
    const QPoint moved = mage->pos() + QPoint(-37, 23);
    mage->move(moved);
    QCOMPARE(mage->pos(), moved);
    click(&menu, "Command4");
    QVERIFY(!mage->isVisible());
    click(&menu, "Command4");
    QVERIFY(mage->isVisible());
    QCOMPARE(mage->pos(), moved);  // not centred again
}

void LifecycleTest::minimised_sheet_comes_back() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command4");
    SheetWindow* mage = menu.sheet_window(ClassId::mage);
    const QPoint where = mage->pos();
    // As a window manager does it, whatever the sheet asked for.
    mage->setWindowState(Qt::WindowMinimized);
    // The state change may arrive through the event loop, so this keeps processing events until it
    // does.
    QTRY_VERIFY(mage->isMinimized());
    // Makes the menu the active window first; otherwise the later wait for the sheet to become
    // active could succeed without the button having done anything.
    menu.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&menu));
    click(&menu, "Command4");
    // Qt counts a minimised window as visible, so a button that went by isVisible() alone would
    // hide the sheet here instead of restoring it.
    QVERIFY(mage->isVisible());
    QVERIFY(!mage->isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(mage));
    QCOMPARE(mage->pos(), where);
    click(&menu, "Command4");  // and the button hides it as before
    QVERIFY(!mage->isVisible());
}

void LifecycleTest::closed_sheet_comes_back_fresh_and_centred() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command1");
    QPointer<SheetWindow> first = menu.sheet_window(ClassId::seyan);
    click(first, "up_0");
    click(first, "hc");
    // Puts the sheet in a corner, so the centring check below cannot pass on a remembered
    // position.
    first->move(10, 10);
    first->close();
    settle();
    // Null only once the sheet is really destroyed, which takes both close() and the deferred
    // deletion that settle() carries out.
    QVERIFY(!first);
    QVERIFY(!menu.sheet_window(ClassId::seyan));

    click(&menu, "Command1");
    SheetWindow* again = menu.sheet_window(ClassId::seyan);
    QVERIFY(again && again->isVisible());
    QCOMPARE(control<QLineEdit>(again, "base_0")->text(), QStringLiteral("10"));
    // Read from the sheet's data and not from the controls, so that the figures behind the window
    // are shown to be fresh too.
    QCOMPARE(again->sheet().hc, 0);
    QCOMPARE(again->sheet().cap[0], 100);
    const QRect screen = again->screen()->availableGeometry();
    // One pixel of tolerance, since QRect::center() works in whole numbers and two centres can
    // differ by the rounding. The frame is included, as that is what the player sees centred.
    QVERIFY(qAbs(again->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(again->frameGeometry().center().y() - screen.center().y()) <= 1);
}

void LifecycleTest::two_sheets_side_by_side() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command3");
    click(&menu, "Command4");
    SheetWindow* warr = menu.sheet_window(ClassId::warr);
    SheetWindow* mage = menu.sheet_window(ClassId::mage);
    QVERIFY(warr->isVisible() && mage->isVisible());
    // Only the Warrior is changed and calculated; the Mage must keep its 1 and its zero
    // experience, which shows that the two sheets share no state.
    type_into(control<QLineEdit>(warr, "base_7"), QStringLiteral("30"));
    click(warr, "calculate");
    QCOMPARE(control<QLineEdit>(mage, "base_7")->text(), QStringLiteral("1"));
    QCOMPARE(mage->sheet().xp, 0.0);
    QVERIFY(warr->sheet().xp > 0);
}

void LifecycleTest::quit_ends_the_program_with_sheets_shown_and_hidden() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command3");
    click(&menu, "Command4");
    click(&menu, "Command4");  // the Mage sheet is hidden again
    // The Warrior sheet is still on screen, so the program must end through the button and not for
    // want of visible windows. A loop that ran on would give 42.
    QCOMPARE(run_loop([&] { click(&menu, "Command2"); }), 0);
}

void LifecycleTest::closing_the_menu_ends_the_program() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command1");
    // The open sheet must not keep the program alive once the menu is gone.
    QCOMPARE(run_loop([&] { menu.close(); }), 0);
}

void LifecycleTest::closing_every_sheet_does_not() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command3");
    click(&menu, "Command4");
    const int code = run_loop([&] {
        menu.sheet_window(ClassId::warr)->close();
        menu.sheet_window(ClassId::mage)->close();
    });
    // The value of kStillRunning, which is local to run_loop(): the loop was still going 200 ms
    // after both sheets closed and was stopped by the timer.
    QCOMPARE(code, 42);
    QVERIFY(menu.isVisible());
}

// Each row says which of the two windows are open when the sheet is hidden, and so which must come
// back with it.
void LifecycleTest::hidden_sheet_takes_its_windows_along_data() {
    QTest::addColumn<bool>("explain");  // open when the sheet is hidden
    QTest::addColumn<bool>("plan");
    QTest::newRow("explain and plan") << true << true;
    QTest::newRow("explain alone") << true << false;
    QTest::newRow("plan alone") << false << true;
}

void LifecycleTest::hidden_sheet_takes_its_windows_along() {
    QFETCH(bool, explain);
    QFETCH(bool, plan);
    MenuWindow menu;
    menu.show();
    click(&menu, "Command3");
    SheetWindow* warr = menu.sheet_window(ClassId::warr);
    // Both made, then those not asked for closed: a closed one stays closed.
    QWidget* explain_window = warr->open_explain(std::nullopt);
    QWidget* plan_window = warr->open_plan(false);
    // The pointers are used again after close(), so the test counts on these windows being hidden
    // by it and not deleted.
    if (!explain) explain_window->close();
    if (!plan) plan_window->close();

    click(&menu, "Command3");
    QVERIFY(!warr->isVisible());
    QVERIFY(!explain_window->isVisible());
    QVERIFY(!plan_window->isVisible());

    click(&menu, "Command3");
    QVERIFY(warr->isVisible());
    // Only what was open at the moment of hiding returns. In the row "explain alone" the explain
    // window shows again and the plan window does not.
    QCOMPARE(explain_window->isVisible(), explain);
    QCOMPARE(plan_window->isVisible(), plan);

    // Hidden again after the player closed them: they stay closed.
    explain_window->close();
    // The sheet has to note afresh at each hiding what is open; remembering the first time would
    // bring these windows back.
    plan_window->close();
    click(&menu, "Command3");
    click(&menu, "Command3");
    QVERIFY(warr->isVisible());
    QVERIFY(!explain_window->isVisible());
    QVERIFY(!plan_window->isVisible());
}

void LifecycleTest::closed_sheet_closes_its_windows() {
    MenuWindow menu;
    menu.show();
    click(&menu, "Command3");
    SheetWindow* warr = menu.sheet_window(ClassId::warr);
    QPointer<QWidget> explain_window = warr->open_explain(9);
    QPointer<QWidget> plan_window = warr->open_plan(false);
    // Hides and shows the sheet once before closing it, so that the closing is tested on windows
    // that have already been through a round trip.
    click(&menu, "Command3");
    click(&menu, "Command3");
    QVERIFY(explain_window->isVisible() && plan_window->isVisible());
    warr->close();
    settle();
    // Null pointers show that the windows were destroyed with their sheet, not merely hidden as
    // they are when the button hides it.
    QVERIFY(!explain_window);
    QVERIFY(!plan_window);
}

// The platform has to be chosen before QApplication exists. This instance is also the one whose
// event loop run_loop() starts and ends, several times in one run.
int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    LifecycleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "lifecycle_test.moc"
