// A sheet window used with the mouse and keyboard: every event reaches its
// handler, and the widgets show what the sheet then holds.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "sheet_window.h"
#include "support/temp_folder.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::BoxAnswerer;
using quorvel::test::control;
using quorvel::test::hover;
using quorvel::test::type_into;
using quorvel::ui::SheetWindow;

class EventsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<quorvel::test::TempFolder>();
        window_ = std::make_unique<SheetWindow>(ClassId::warr);
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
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

private:
    QWidget* w() { return window_.get(); }
    QString text(const char* name) { return control<QLabel>(w(), name)->text(); }
    void click(const QString& name) { QTest::mouseClick(control(w(), name), Qt::LeftButton); }
    void click_box(const char* name) {
        // Click the indicator: the centre of a wide box misses it.
        auto* box = control<QCheckBox>(w(), name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    std::unique_ptr<quorvel::test::TempFolder> folder_;
    std::unique_ptr<SheetWindow> window_;
};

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
    QCOMPARE(window_->sheet().xp, 21.0);
}

void EventsTest::row_tool_tip_is_worked_out_on_hover() {
    auto* names = control(w(), "names", 7);
    QCOMPARE(hover(names), QStringLiteral("Experience spent on this skill: 0"));
    // Typed but not recalculated: the tip reads the box as it stands.
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("50"));
    QCOMPARE(hover(names), QStringLiteral("Experience spent on this skill: 220,478"));
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("10"));
    QCOMPARE(hover(names), QStringLiteral("Experience spent on this skill: 1,076"));
    QCOMPARE(names->toolTip(), QStringLiteral("Experience spent on this skill: 1,076"));
}

void EventsTest::level_tool_tip_is_worked_out_on_hover() {
    auto* level = control(w(), "level");
    QCOMPARE(hover(level), QStringLiteral("Each point of negative experience is worth 0 experience."));
    type_into(control<QLineEdit>(w(), "base", 0), QStringLiteral("50"));
    type_into(control<QLineEdit>(w(), "base", 7), QStringLiteral("50"));
    click(QStringLiteral("calculate"));
    QCOMPARE(text("level"), QStringLiteral("27.1301"));
    QCOMPARE(hover(level), QStringLiteral("Each point of negative experience is worth 541 experience."));
}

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
    QCOMPARE(control(w(), "gear", 3)->palette().color(QPalette::Text), QColor(255, 0, 0));
}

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
    click(QStringLiteral("calculate"));
    QVERIFY(control(w(), "up", 5)->isEnabled());
    QVERIFY(control(w(), "down", 5)->isEnabled());
}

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
    click(QStringLiteral("athup"));
    QCOMPARE(text("ath"), QStringLiteral("Athlete: 6"));
    QVERIFY(control(w(), "athdown")->isVisible());
    click(QStringLiteral("athdown"));
    QCOMPARE(text("ath"), QStringLiteral("Athlete: 0"));
    QVERIFY(!control(w(), "athdown")->isVisible());
}

void EventsTest::save_and_load_through_the_message_boxes() {
    auto* model = control<QLineEdit>(w(), "model");
    type_into(model, QStringLiteral("Élise's build.txt"));
    QVERIFY(control(w(), "save")->isEnabled());
    QVERIFY(control(w(), "load")->isEnabled());
    click(QStringLiteral("up_7"));
    {
        BoxAnswerer answer({QMessageBox::Ok});
        click(QStringLiteral("save"));
        QVERIFY(answer.done());
        QCOMPARE(answer.seen.size(), 1u);
        QCOMPARE(answer.seen[0].title, QStringLiteral("Confirm Save"));
        QCOMPARE(answer.seen[0].text, QStringLiteral("Save and overwrite if file already exists?"));
        QCOMPARE(answer.seen[0].icon, QMessageBox::NoIcon);
        QCOMPARE(answer.seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    QCOMPARE(quorvel::test::read_bytes(std::filesystem::u8path("Élise's build.txt")).size(), 240u);

    click(QStringLiteral("up_7"));
    QCOMPARE(control<QLineEdit>(w(), "base", 7)->text(), QStringLiteral("3"));
    {
        BoxAnswerer none({});
        click(QStringLiteral("load"));
        QVERIFY(none.seen.empty());
    }
    QCOMPARE(control<QLineEdit>(w(), "base", 7)->text(), QStringLiteral("2"));
    QCOMPARE(text("level"), QStringLiteral("2.1407"));
}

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
    SheetWindow mage(ClassId::mage);
    type_into(control<QLineEdit>(&mage, "model"), QStringLiteral("m.txt"));
    {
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
    QCOMPARE(text("wv"), QStringLiteral("Weapon: 12"));
}

void EventsTest::greyed_ticks_from_a_file() {
    // "2" in both tick fields greys both boxes; the greyed Hardcore counts 2.
    quorvel::test::write_bytes("grey.txt", "warr\r\n2\r\n2\r\n 0 \r\n200\r\n0\r\n");
    type_into(control<QLineEdit>(w(), "model"), QStringLiteral("grey.txt"));
    {
        BoxAnswerer none({});
        click(QStringLiteral("load"));
        QVERIFY(none.seen.empty());
    }
    for (const char* name : {"hc", "maxbless"}) {
        auto* box = control<QCheckBox>(w(), name);
        QVERIFY2(box->isTristate(), name);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    }
    QCOMPARE(control<QLineEdit>(w(), "base", 0)->text(), QStringLiteral("129"));  // 115 + 14
    QCOMPARE(window_->sheet().hc, 2);
    QCOMPARE(window_->sheet().maxbless, 2);
    // A click ticks a greyed box.
    click_box("hc");
    QCOMPARE(control<QCheckBox>(w(), "hc")->checkState(), Qt::Checked);
    QCOMPARE(control<QLineEdit>(w(), "base", 0)->text(), QStringLiteral("122"));
}

int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    EventsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "events_test.moc"
