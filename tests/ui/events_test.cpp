// A sheet window used with the mouse and keyboard: every event reaches its
// handler, and the widgets show what the sheet then holds.

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "support/temp_folder.h"
#include "ui/planner/explain_window.h"
#include "ui/sheets/menu_window.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::BoxAnswerer;
using quorvel::test::control;
using quorvel::test::hover;
using quorvel::test::type_into;
using quorvel::ui::ExplainWindow;
using quorvel::ui::MenuWindow;
using quorvel::ui::SheetWindow;

// Drives a warrior's sheet window with mouse and key events and checks what its widgets and its
// sheet then hold. Each test, and each row of a _data table, gets a new window and a new folder
// from init, so no test leans on another. Widgets are found by object name, with the row appended
// for row controls. Typing alone fills a box; most figures follow only when "calculate", the
// Update button, is clicked or Enter is pressed. Tests that raise message boxes set up a
// BoxAnswerer before the click, because the click returns only once the boxes are answered.
class EventsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, and does not run the test
    // if the check here fails. The folder comes before the window because the tests use bare file
    // names such as "c.txt". The wait is needed because a widget has keyboard focus only in an
    // active window.
    void init() {
        folder_ = std::make_unique<quorvel::test::TempFolder>();
        window_ = std::make_unique<SheetWindow>(ClassId::warr);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    // Runs after a failed test too. The window goes before the folder, the reverse of init.
    void cleanup() {
        window_.reset();
        folder_.reset();
    }

    void typical_event_by_a_mouse_click();
    void row_tool_tip_is_worked_out_on_hover();
    void level_tool_tip_is_worked_out_on_hover();
    void gear_fill_by_a_double_click();
    void focus_lock_and_its_release();
    void check_boxes_and_athlete_buttons();
    void save_and_load_through_the_message_boxes();
    void cancelled_save_changes_nothing();
    void failed_save_empties_the_name();
    void load_of_another_class();
    void greyed_ticks_from_a_file();
    void enter_in_a_box_presses_update_data();
    void enter_in_a_box_presses_update();
    void enter_keeps_the_focus_lock();
    void message_boxes_data();
    void message_boxes();
    void focus_comes_back_after_a_box();
    void window_keys_beat_the_boxes_own_data();
    void window_keys_beat_the_boxes_own();
    void editing_keys_stay_the_boxes_own();
    void menu_by_keyboard_highlights_its_first_item_data();
    void menu_by_keyboard_highlights_its_first_item();
    void a_text_set_from_outside_is_typing();

private:
    QWidget* w() { return window_.get(); }
    QString text(const char* name) { return control<QLabel>(w(), name)->text(); }
    // Takes the whole object name, row included, as in "up_7". The click lands on the centre of
    // the widget.
    void click(const QString& name) { QTest::mouseClick(control(w(), name), Qt::LeftButton); }
    void click_box(const char* name) {
        // Click the indicator: the centre of a wide box misses it.
        auto* box = control<QCheckBox>(w(), name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    // Declared before the window so that, should cleanup not run, the window is still destroyed
    // first.
    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
};

// One click on "+" recalculates at once, with no Update: the base goes from 1 to 2, and the value
// is 8, the base of 2 plus 6 from the stats, (10 + 10 + 10) / 5.
void EventsTest::typical_event_by_a_mouse_click() {
    QTest::mouseClick(control(w(), "up", 7), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(w(), "base", 7)->text(), QStringLiteral("2"));
    QCOMPARE(text("level"), QStringLiteral("2.1407"));
    QCOMPARE(control<QLabel>(w(), "mods", 7)->text(), QStringLiteral("8"));
    QCOMPARE(text("wv"), QStringLiteral("Weapon: 12"));
    QCOMPARE(text("ath"), QStringLiteral("Athlete: 0"));
    QCOMPARE(text("spd"), QStringLiteral("Speed: 9"));
    QCOMPARE(text("arm"), QStringLiteral("Armor: 16"));
    QVERIFY(control(w(), "down", 7)->isVisible());
    // Read from the sheet itself, so that the labels and the figures behind them are both checked.
    QCOMPARE(window_->sheet().xp, 21.0);
}

void EventsTest::row_tool_tip_is_worked_out_on_hover() {
    auto* names = control(w(), "names", 7);
    QCOMPARE(hover(names), QStringLiteral("Experience spent on this skill: 0"));
    // Typed but not recalculated: the tip reads the box as it stands.
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("50"));
    QCOMPARE(hover(names), QStringLiteral("Experience spent on this skill: 220,478"));
    // A lower figure after a higher one shows that the tip is worked out anew on each hover, not
    // kept from the last.
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("10"));
    QCOMPARE(hover(names), QStringLiteral("Experience spent on this skill: 1,076"));
    QCOMPARE(names->toolTip(), QStringLiteral("Experience spent on this skill: 1,076"));
}

// Unlike a row's tip, this one is read here after an Update, together with the level it belongs
// to. A fresh sheet has spent nothing, so the first tip says 0.
void EventsTest::level_tool_tip_is_worked_out_on_hover() {
    auto* level = control(w(), "level");
    QCOMPARE(hover(level), QStringLiteral("Each point of negative experience is worth 0 experience."));
    type_into(control<QLineEdit>(w(), "base", 0), QStringLiteral("50"));
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("50"));
    click(QStringLiteral("calculate"));
    QCOMPARE(text("level"), QStringLiteral("27.1301"));
    QCOMPARE(hover(level), QStringLiteral("Each point of negative experience is worth 541 experience."));
}

// The double click on the value writes 20, half of the row's 40, into the gear box. It does not
// recalculate, so the value stays at 40 until Update makes it 40 + 20 = 60.
void EventsTest::gear_fill_by_a_double_click() {
    type_into(control<QLineEdit>(w(), "base", 3), QStringLiteral("40"));
    click(QStringLiteral("calculate"));
    auto* mods = control<QLabel>(w(), "mods", 3);
    QCOMPARE(mods->text(), QStringLiteral("40"));
    QTest::mouseDClick(mods, Qt::LeftButton);
    QCOMPARE(control<QLineEdit>(w(), "gear", 3)->text(), QStringLiteral("20"));
    QCOMPARE(mods->text(), QStringLiteral("40"));  // until the next recalculation
    click(QStringLiteral("calculate"));
    QCOMPARE(mods->text(), QStringLiteral("60"));
    // The colour is read from the palette, so colouring the box by another means would make this
    // check fail.
    QCOMPARE(control(w(), "gear", 3)->palette().color(QPalette::Text), QColor(255, 0, 0));
}

// Focus in a base box disables that row's two buttons but leaves them on screen, and other rows
// keep theirs. The base is raised to 20 first so that both buttons are showing before the lock is
// tried.
void EventsTest::focus_lock_and_its_release() {
    auto* base = control<QLineEdit>(w(), "base", 5);
    type_into(base, QStringLiteral("20"));
    click(QStringLiteral("calculate"));
    QVERIFY(control(w(), "up", 5)->isEnabled());
    base->setFocus(Qt::MouseFocusReason);
    QVERIFY(base->hasFocus());
    QVERIFY(!control(w(), "up", 5)->isEnabled());
    QVERIFY(!control(w(), "down", 5)->isEnabled());
    QVERIFY(control(w(), "up", 5)->isVisible());
    QVERIFY(control(w(), "down", 5)->isVisible());
    QVERIFY(control(w(), "up", 6)->isEnabled());
    // The click takes the focus out of the box and recalculates; after both, the row's buttons
    // work again.
    click(QStringLiteral("calculate"));
    QVERIFY(control(w(), "up", 5)->isEnabled());
    QVERIFY(control(w(), "down", 5)->isEnabled());
}

// Here the check boxes and athlete buttons act at once, without Update. The base of row 0 is
// capped at 115, so 120 is cut back; Hardcore raises the cap by 7 to 122, which leaves room for a
// step and brings "+" back.
void EventsTest::check_boxes_and_athlete_buttons() {
    type_into(control<QLineEdit>(w(), "base", 0), QStringLiteral("120"));
    click(QStringLiteral("calculate"));
    QCOMPARE(control<QLineEdit>(w(), "base", 0)->text(), QStringLiteral("115"));
    click_box("hc");
    QCOMPARE(control<QCheckBox>(w(), "hc")->checkState(), Qt::Checked);
    QVERIFY(control(w(), "up", 0)->isVisible());
    click_box("maxbless");
    QCOMPARE(control<QCheckBox>(w(), "maxbless")->checkState(), Qt::Checked);
    QCOMPARE(control<QLabel>(w(), "mods", 3)->text(), QStringLiteral("15"));
    // One step up goes from 0 straight to 6, and one step down returns to 0, where the down button
    // disappears.
    click(QStringLiteral("athup"));
    QCOMPARE(text("ath"), QStringLiteral("Athlete: 6"));
    QVERIFY(control(w(), "athdown")->isVisible());
    click(QStringLiteral("athdown"));
    QCOMPARE(text("ath"), QStringLiteral("Athlete: 0"));
    QVERIFY(!control(w(), "athdown")->isVisible());
}

// The name has an accent, an apostrophe and a blank, so it also tests that the text of the box
// reaches the file system unharmed. The base is 2 when saved and 3 before the load, so finding 2
// again proves that the file was read.
void EventsTest::save_and_load_through_the_message_boxes() {
    auto* model = control<QLineEdit>(w(), "model");
    type_into(model, QStringLiteral("Élise's build.txt"));
    QVERIFY(control(w(), "save")->isEnabled());
    QVERIFY(control(w(), "load")->isEnabled());
    click(QStringLiteral("up_7"));
    {
        // The answerer must exist before the click, since the click does not return while the box
        // is open. Its block ends it before the next one is set up.
        BoxAnswerer answer({QMessageBox::Ok});
        click(QStringLiteral("save"));
        QVERIFY(answer.done());
        QCOMPARE(answer.seen.size(), 1u);
        QCOMPARE(answer.seen[0].title, QStringLiteral("Confirm Save"));
        QCOMPARE(answer.seen[0].text, QStringLiteral("Save and overwrite if file already exists?"));
        QCOMPARE(answer.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answer.seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    // u8path reads the name as UTF-8, whatever the narrow encoding of the platform is.
    QCOMPARE(quorvel::test::read_bytes(std::filesystem::u8path("Élise's build.txt")).size(), 240u);

    click(QStringLiteral("up_7"));
    QCOMPARE(control<QLineEdit>(w(), "base", 7)->text(), QStringLiteral("3"));
    {
        // With no answers prepared, this only watches: a load that succeeds asks nothing and
        // reports nothing.
        BoxAnswerer none({});
        click(QStringLiteral("load"));
        QVERIFY(none.seen.empty());
    }
    QCOMPARE(control<QLineEdit>(w(), "base", 7)->text(), QStringLiteral("2"));
    QCOMPARE(text("level"), QStringLiteral("2.1407"));
}

// The typed 50 has not been taken in by Update. A recalculation would move the level off 1, so the
// unchanged level shows that the cancelled save ran none, while the typed text stays in its box.
void EventsTest::cancelled_save_changes_nothing() {
    type_into(control<QLineEdit>(w(), "model"), QStringLiteral("c.txt"));
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("50"));
    BoxAnswerer answer({QMessageBox::Cancel});
    click(QStringLiteral("save"));
    QCOMPARE(answer.seen.size(), 1u);
    QVERIFY(!std::filesystem::exists("c.txt"));
    QCOMPARE(text("level"), QStringLiteral("1"));
    QCOMPARE(control<QLineEdit>(w(), "base", 7)->text(), QStringLiteral("50"));
}

// Two answers are prepared because the confirmation comes first and the failure second, which
// makes the failure seen[1]. The emptied name then disables both Save and Load, as both need a
// name.
void EventsTest::failed_save_empties_the_name() {
    type_into(control<QLineEdit>(w(), "model"), QStringLiteral("no such folder/x.txt"));
    BoxAnswerer answer({QMessageBox::Ok, QMessageBox::Ok});
    click(QStringLiteral("save"));
    QVERIFY(answer.done());
    QCOMPARE(answer.seen.size(), 2u);
    QCOMPARE(answer.seen[1].title, QStringLiteral("Save Failed"));
    QCOMPARE(answer.seen[1].text, QStringLiteral("Invalid file name."));
    QCOMPARE(answer.seen[1].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answer.seen[1].icon, QMessageBox::NoIcon);
    QCOMPARE(control<QLineEdit>(w(), "model")->text(), QString());
    QVERIFY(!control(w(), "save")->isEnabled());
    QVERIFY(!control(w(), "load")->isEnabled());
}

void EventsTest::load_of_another_class() {
    // This window is not shown; its widgets still take the events sent to them. It exists only to
    // write a genuine file of another class.
    SheetWindow mage(ClassId::mage);
    type_into(control<QLineEdit>(&mage, "model"), QStringLiteral("m.txt"));
    {
        // The block ends this answerer before the one for the warrior's window starts.
        BoxAnswerer answer({QMessageBox::Ok});
        QTest::mouseClick(control(&mage, "save"), Qt::LeftButton);
    }
    type_into(control<QLineEdit>(w(), "model"), QStringLiteral("m.txt"));
    BoxAnswerer answer({QMessageBox::Ok});
    click(QStringLiteral("load"));
    QCOMPARE(answer.seen.size(), 1u);
    QCOMPARE(answer.seen[0].title, QStringLiteral("Load Failed"));
    QCOMPARE(answer.seen[0].text, QStringLiteral("Wrong character class or file type."));
    QCOMPARE(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The refused load leaves the warrior's own figures in place.
    QCOMPARE(text("wv"), QStringLiteral("Weapon: 12"));
}

void EventsTest::greyed_ticks_from_a_file() {
    // "2" in both tick fields greys both boxes; the greyed Hardcore counts 2.
    quorvel::test::write_bytes("grey.txt", "warr\r\n2\r\n2\r\n 0 \r\n200\r\n0\r\n");
    type_into(control<QLineEdit>(w(), "model"), QStringLiteral("grey.txt"));
    {
        BoxAnswerer none({});
        click(QStringLiteral("load"));
        // A file of only six lines loads without complaint.
        QVERIFY(none.seen.empty());
    }
    for (const char* name : {"hc", "maxbless"}) {
        auto* box = control<QCheckBox>(w(), name);
        QVERIFY2(box->isTristate(), name);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    }
    // Each count of Hardcore adds 7 to the cap of 115, so the 200 in the file is cut to 115 + 2 *
    // 7.
    QCOMPARE(control<QLineEdit>(w(), "base", 0)->text(), QStringLiteral("129"));  // 115 + 14
    QCOMPARE(window_->sheet().hc, 2);
    QCOMPARE(window_->sheet().maxbless, 2);
    // A click ticks a greyed box.
    click_box("hc");
    QCOMPARE(control<QCheckBox>(w(), "hc")->checkState(), Qt::Checked);
    // Ticked, Hardcore counts 1 instead of 2. The cap falls to 115 + 7 and the base is cut again
    // at once, from 129 to 122.
    QCOMPARE(control<QLineEdit>(w(), "base", 0)->text(), QStringLiteral("122"));
}

// Main and keypad Enter send different key codes, so each has its own rows. A null level means
// that the level is not compared. The gear rows need a base of 40 updated first; the gear of 20
// then gives 60.
void EventsTest::enter_in_a_box_presses_update_data() {
    QTest::addColumn<QString>("before");  // a base box typed into and updated first, as "row=text"
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("final_value");
    QTest::addColumn<QString>("level");

    QTest::newRow("base Dagger 2, Return") << QString() << "base_7"
                                           << "2" << int(Qt::Key_Return) << 0 << 7 << "8"
                                           << "2.1407";
    QTest::newRow("base Dagger 2, keypad Enter") << QString() << "base_7"
                                                 << "2" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 7 << "8"
                                                 << "2.1407";
    QTest::newRow("gear Wisdom 20 on base 40, Return") << "3=40"
                                                       << "gear_3"
                                                       << "20" << int(Qt::Key_Return) << 0 << 3 << "60" << QString();
    QTest::newRow("gear Wisdom 20 on base 40, keypad Enter")
        << "3=40"
        << "gear_3"
        << "20" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 3 << "60" << QString();
}

// Enter must do all that a click on Update does, except that the caret stays in the box. Rather
// than list every figure, the test repeats the typing on a twin window with the mouse and compares
// the two whole.
void EventsTest::enter_in_a_box_presses_update() {
    QFETCH(QString, before);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    QFETCH(QString, final_value);
    QFETCH(QString, level);

    // The same typing on a twin sheet, ended by a click on Update and a click
    // back into the box, where Enter leaves the caret.
    SheetWindow twin(ClassId::warr);
    twin.show();
    twin.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&twin));
    // Both windows need the same start: "3=40" types 40 into base box 3 and updates. With no such
    // text both stay fresh.
    for (QWidget* window : {static_cast<QWidget*>(&twin), w()}) {
        if (before.isEmpty()) continue;
        const QStringList b = before.split(QLatin1Char('='));
        type_into(control<QLineEdit>(window, "base", b[0].toInt()), b[1]);
        QTest::mouseClick(control(window, "calculate"), Qt::LeftButton);
    }
    type_into(control<QLineEdit>(&twin, box), typed);
    QTest::mouseClick(control(&twin, "calculate"), Qt::LeftButton);
    // The click on Update took the focus away; this one puts it back, and with it the lock of a
    // base box's row, so that the twin ends as Enter should end.
    QTest::mouseClick(control(&twin, box), Qt::LeftButton);

    // The twin took the activation when it was shown, and without it the box here could not get
    // the focus.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    auto* edit = control<QLineEdit>(w(), box);
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    // The focus lock holds a base box's row while the box has the focus.
    const bool locked = box.startsWith(QLatin1String("base"));
    // A gear box with the focus locks nothing, so its row's buttons stay enabled before and after
    // Enter.
    QCOMPARE(control(w(), "up", row)->isEnabled(), !locked);
    type_into(edit, typed);
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(control<QLabel>(w(), "mods", row)->text(), final_value);
    if (!level.isNull()) QCOMPARE(text("level"), level);
    QVERIFY(edit->hasFocus());
    QCOMPARE(control(w(), "up", row)->isEnabled(), !locked);
    QCOMPARE(control(w(), "down", row)->isEnabled(), !locked);
    // Compared as text, so that a failure prints both dumps.
    QCOMPARE(QString::fromStdString(quorvel::test::window_dump(w()).dump()),
             QString::fromStdString(quorvel::test::window_dump(&twin).dump()));
}

// Enter recalculates but leaves the caret in the box, so the lock has to survive it: the user may
// go straight on typing, and a step taken from a half-typed text would be wrong.
void EventsTest::enter_keeps_the_focus_lock() {
    auto* base = control<QLineEdit>(w(), "base", 7);
    auto* up = control(w(), "up", 7);
    QTest::mouseClick(base, Qt::LeftButton);
    type_into(base, QStringLiteral("50"));
    QTest::keyClick(base, Qt::Key_Return);
    QCOMPARE(control<QLabel>(w(), "mods", 7)->text(), QStringLiteral("56"));  // 50 + (10 + 10 + 10) / 5
    // The experience for a base of 50, kept to show that nothing below recalculates.
    const double xp = window_->sheet().xp;
    QTest::keyClick(base, Qt::Key_5);
    QCOMPARE(base->text(), QStringLiteral("505"));
    // "+" on the half-typed text would step 505 (clamped first) instead of 50.
    QVERIFY(!up->isEnabled());
    QVERIFY(!control(w(), "down", 7)->isEnabled());
    // The button is disabled, so this click must change nothing and must not take the focus
    // either.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(base->text(), QStringLiteral("505"));
    // The sheet holds the box's text as typed, before any Update, while its experience still
    // belongs to the 50.
    QCOMPARE(window_->sheet().rows[7].base, std::string("505"));
    QCOMPARE(window_->sheet().xp, xp);
    QVERIFY(base->hasFocus());
    // Out of the box the buttons come back with the next recalculation.
    click(QStringLiteral("calculate"));
    // Unlike Enter, the click on Update moves the focus, so there is no box left to hold the lock.
    QVERIFY(!base->hasFocus());
    QVERIFY(up->isEnabled());
}

void EventsTest::message_boxes_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("button");
    // How many boxes appear in turn; the title is that of the last. A failed save shows 2, since
    // the confirmation comes before it.
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("title");
    QTest::newRow("Confirm Save") << "b.txt"
                                  << "save" << 1 << "Confirm Save";
    QTest::newRow("Save Failed") << "no such folder/b.txt"
                                 << "save" << 2 << "Save Failed";
    QTest::newRow("Load Failed") << "missing.txt"
                                 << "load" << 1 << "Load Failed";
}

// Checks the look of the boxes, not their effect: no icons on the buttons, a fixed font, and a
// width that keeps the title from being cut off.
void EventsTest::message_boxes() {
    QFETCH(QString, model);
    QFETCH(QString, button);
    QFETCH(int, boxes);
    QFETCH(QString, title);
    type_into(control<QLineEdit>(w(), "model"), model);
    // The round brackets build a queue of that many Ok answers, one for each box expected.
    BoxAnswerer answer(std::deque<QMessageBox::StandardButton>(static_cast<std::size_t>(boxes), QMessageBox::Ok));
    click(button);
    QVERIFY(answer.done());
    const quorvel::test::BoxSeen& box = answer.seen.back();
    QCOMPARE(box.title, title);
    QVERIFY(!box.button_icons);
    QCOMPARE(box.font.families().value(0), QStringLiteral("Arial"));
    QCOMPARE(box.font.pointSize(), 8);
    // Room for the title in a wide bold face of 12 points, as window managers
    // draw titles, and for four title-bar buttons of 24 pixels.
    QFont title_font(QStringLiteral("DejaVu Sans"), 12, QFont::Bold);
    // The four buttons take 96 pixels on top of the title's own width.
    const int needed = QFontMetrics(title_font).horizontalAdvance(title) + 4 * 24;
    QVERIFY2(box.width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(box.width).arg(needed)));
}

// Once a box closes, the sheet must be active again with the caret where it was, even though
// another window of the program is open and could be activated instead.
void EventsTest::focus_comes_back_after_a_box() {
    MenuWindow menu;  // another window that could take the activation
    menu.show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    auto* model = control<QLineEdit>(w(), "model");
    type_into(model, QStringLiteral("missing.txt"));
    model->setFocus(Qt::OtherFocusReason);
    BoxAnswerer answer({QMessageBox::Ok});
    control<QPushButton>(w(), "load")->click();  // from code: the focus stays in the name box
    QVERIFY(answer.done());
    QCOMPARE(answer.seen.size(), 1u);
    // Activation arrives through the event loop, so it is waited for. The focus widget is compared
    // only afterwards, because it belongs to the active window.
    QTRY_COMPARE(QApplication::activeWindow(), w());
    QCOMPARE(QApplication::focusWidget(), model);
}

// The keys are tried from base, gear and model boxes, because a line edit with the focus is
// offered a key before the window's shortcuts are and may claim it. Ctrl+E explains the row of the
// box it is pressed in, or the summary from the model box.
void EventsTest::window_keys_beat_the_boxes_own_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opens");  // the object name of the window, or "menu"
    QTest::addColumn<int>("row");        // the row explained, -1 for the summary
    const int ctrl = int(Qt::ControlModifier);
    const int shift = int(Qt::ShiftModifier);
    // On X11 a line edit binds Ctrl+E to the end of the line.
    QTest::newRow("Ctrl+E in the Sword base box") << "base_9" << int(Qt::Key_E) << ctrl << "explain" << 9;
    QTest::newRow("Ctrl+E in the Sword gear box") << "gear_9" << int(Qt::Key_E) << ctrl << "explain" << 9;
    QTest::newRow("Ctrl+E in the model box") << "model" << int(Qt::Key_E) << ctrl << "explain" << -1;
    QTest::newRow("Ctrl+P in the Sword base box") << "base_9" << int(Qt::Key_P) << ctrl << "plan" << -1;
    QTest::newRow("Ctrl+P in the model box") << "model" << int(Qt::Key_P) << ctrl << "plan" << -1;
    QTest::newRow("Shift+F10 in the Sword base box") << "base_9" << int(Qt::Key_F10) << shift << "menu" << -1;
    QTest::newRow("Shift+F10 in the model box") << "model" << int(Qt::Key_F10) << shift << "menu" << -1;
}

void EventsTest::window_keys_beat_the_boxes_own() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opens);
    QFETCH(int, row);
    auto* edit = control<QLineEdit>(w(), box);
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    type_into(edit, QStringLiteral("12"));
    // With the caret at the start of "12", a line edit that took Ctrl+E for itself would move it
    // to 2, and the last check would notice.
    QTest::keyClick(edit, Qt::Key_Home);
    QCOMPARE(edit->cursorPosition(), 0);

    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (opens == QLatin1String("menu")) {
        // The menu may open a little after the key, so it is waited for. It is closed here because
        // an open popup takes the mouse and keyboard from the other windows.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
    } else {
        auto* opened = w()->findChild<QWidget*>(opens);
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        // The cast gives null for the plan window, so the row is compared only for an explain
        // window, with -1 standing for no row.
        if (auto* explain = qobject_cast<ExplainWindow*>(opened))
            QCOMPARE(explain->row(), row < 0 ? std::nullopt : std::optional<int>(row));
    }
    // The box did nothing with the key.
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(edit->cursorPosition(), 0);
}

// The other side of the window's keys: it must claim only its own and leave moving, selecting,
// cutting and pasting to the box. The cut text has to come back from the clipboard.
void EventsTest::editing_keys_stay_the_boxes_own() {
    auto* edit = control<QLineEdit>(w(), "base", 9);
    QTest::mouseClick(edit, Qt::LeftButton);
    type_into(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_End);
    QCOMPARE(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit->selectedText(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    // The window is found by name only once it has been made, so null means that no key here
    // opened it.
    QVERIFY(!w()->findChild<QWidget*>(QStringLiteral("explain")));
}

// A menu opened by key starts on its first item, so that Enter or the arrows work at once; one
// opened by mouse starts with nothing marked.
void EventsTest::menu_by_keyboard_highlights_its_first_item_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("Menu key") << "menu key" << true;
    QTest::newRow("Shift+F10") << "shift+f10" << true;
    QTest::newRow("right click") << "mouse" << false;
}

void EventsTest::menu_by_keyboard_highlights_its_first_item() {
    QFETCH(QString, how);
    QFETCH(bool, highlighted);
    auto* base = control<QLineEdit>(w(), "base", 9);
    QTest::mouseClick(base, Qt::LeftButton);
    QVERIFY(base->hasFocus());
    if (how == QLatin1String("menu key")) {
        // As the platform hands the Menu key on: to the window, for its focus.
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
        QApplication::sendEvent(w()->windowHandle(), &e);
    } else if (how == QLatin1String("shift+f10")) {
        QTest::keyClick(base, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        const QPoint at = base->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, base->mapToGlobal(at));
        // Sent straight to the box, with the same point in its own and in screen coordinates, as a
        // right click at its centre would give.
        QApplication::sendEvent(base, &e);
    }
    QMenu* menu = nullptr;
    // The assignment sits inside the polled condition, so the menu is looked up again on each try
    // until it is there.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QCOMPARE(menu->activeAction(), highlighted ? menu->actions().constFirst() : nullptr);
    menu->close();
}

// A screen reader sets a box's text whole, as setText does, without a key;
// it is typing all the same, and Update takes it in.
void EventsTest::a_text_set_from_outside_is_typing() {
    // QLineEdit emits textChanged but not textEdited for setText, so a window that listened only
    // for the latter would miss these texts.
    control<QLineEdit>(w(), "base", 7)->setText(QStringLiteral("40"));
    control<QLineEdit>(w(), "gear", 7)->setText(QStringLiteral("5"));
    control<QLineEdit>(w(), "model")->setText(QStringLiteral("set.txt"));
    const quorvel::Sheet& s = static_cast<SheetWindow*>(w())->sheet();
    // The sheet has the raw text already, before Update; only the figures wait for it.
    QCOMPARE(s.rows[7].base, std::string("40"));
    QCOMPARE(s.model, std::string("set.txt"));
    QVERIFY(control(w(), "save")->isEnabled());
    click(QStringLiteral("calculate"));
    QCOMPARE(control<QLabel>(w(), "mods", 7)->text(), QStringLiteral("51"));  // 40, the stats' 6 and the gear's 5
}

// Qt Test finds the private slots through the class's meta-object and runs them in the order of
// their declaration, with init and cleanup around each. The platform must be set before the
// application object exists.
int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    EventsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "events_test.moc"
