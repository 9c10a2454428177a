// Every control of the three sheet windows against the layout tables: place,
// size, caption and what a player sees when the window first opens.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>

#include "sheet/rules.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::control;
using quorvel::ui::SheetWindow;

// Builds a fresh SheetWindow for each of the three classes and compares its controls with tables
// of positions, sizes, texts and first visibility. The tests are data-driven: window_data()
// supplies a class and its column number k, the other two data slots forward to it, and k then
// picks the class's column in the tables. Positions are kept in twips and turned into pixels by
// tw() just before each comparison. No test here shows its window, so visibility is asked relative
// to the window. ClassId is registered as a metatype so that it can travel through the test data
// columns.
Q_DECLARE_METATYPE(ClassId)

namespace {

// Real tops are positive, so -1 cannot be mistaken for a position.
constexpr int kBelow = -1;

// Row tops in twips, Warrior / Mage / Seyan'Du; kBelow for a row the class hides.
constexpr std::array<std::array<int, 3>, 36> kRowTops{{
    {120, 120, 120},         // 0 Hitpoints
    {360, 360, 360},         // 1 Endurance
    {kBelow, 600, 600},      // 2 Mana
    {720, 960, 960},         // 3 Wisdom
    {960, 1200, 1200},       // 4 Intuition
    {1200, 1440, 1440},      // 5 Agility
    {1440, 1680, 1680},      // 6 Strength
    {1800, 2040, 2040},      // 7 Dagger
    {2040, 2280, 2280},      // 8 Hand to Hand
    {2280, kBelow, 2520},    // 9 Sword
    {2520, kBelow, 2760},    // 10 Two-Handed
    {kBelow, 2520, kBelow},  // 11 Staff
    {2760, kBelow, kBelow},  // 12 Rage
    {3120, kBelow, 3120},    // 13 Armor Skill
    {3360, kBelow, 3360},    // 14 Attack
    {3600, kBelow, 3600},    // 15 Parry
    {3840, kBelow, 3840},    // 16 Warcry
    {4080, kBelow, 4080},    // 17 Tactics
    {4320, kBelow, 4320},    // 18 Surround Hit
    {4560, kBelow, 4560},    // 19 Body Control
    {4800, kBelow, 4800},    // 20 Speed Skill
    {kBelow, 2880, 5160},    // 21 Bless
    {kBelow, 3120, 5400},    // 22 Heal
    {kBelow, 3360, 5640},    // 23 Freeze
    {kBelow, 3600, 5880},    // 24 Magic Shield
    {kBelow, 3840, 6120},    // 25 Lightning
    {kBelow, 4080, 6360},    // 26 Fire
    {kBelow, 4320, 6600},    // 27 Pulse
    {kBelow, 4560, kBelow},  // 28 Duration
    {5160, 4920, 6960},      // 29 Bartering
    {5400, 5160, 7200},      // 30 Perception
    {5640, 5400, 7440},      // 31 Stealth
    {5880, kBelow, 7680},    // 32 Regenerate
    {kBelow, 5640, 7920},    // 33 Meditate
    {6120, 5880, 8160},      // 34 Immunity
    {6480, 6240, 8520},      // 35 Profession
}};

// Hidden rows keep a geometry, and it is checked too: they are parked under the window's lower
// edge. For the Warrior 10560 / 15 gives y = 704 in a window 455 pixels high.
constexpr std::array<int, 3> kHiddenTop{10560, 10440, 10560};

// Indexed by the same row number as kRowTops, so the order of the two tables must stay in step.
const char* const kCaptions[36] = {
    "Hitpoints",    "Endurance", "Mana",         "Wisdom",       "Intuition",   "Agility",     "Strength",   "Dagger",
    "Hand to Hand", "Sword",     "Two-Handed",   "Staff",        "Rage",        "Armor Skill", "Attack",     "Parry",
    "Warcry",       "Tactics",   "Surround Hit", "Body Control", "Speed Skill", "Bless",       "Heal",       "Freeze",
    "Magic Shield", "Lightning", "Fire",         "Pulse",        "Duration",    "Bartering",   "Perception", "Stealth",
    "Regenerate",   "Meditate",  "Immunity",     "Profession"};

// 15 twips make one pixel, as at 96 dpi. The table values are multiples of 15, so the integer
// division loses nothing: a names label of 1215 by 255 twips becomes 81 by 17 pixels.
QRect tw(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }

// One control beside the rows, in twips. Top and width have a value per class, indexed by k; left
// and height are shared by all three.
struct Panel {
    const char* name;
    int left;
    std::array<int, 3> top;
    std::array<int, 3> width;
    int height;
    // Null leaves the text unchecked in the loop of panel(), while an empty string is compared and
    // demands an empty control.
    const char* caption;
};

// The three ath controls take the tops of row 34, so moving that row in kRowTops means changing
// them here as well. The texts of wv and arm differ by class and are compared after the loop
// instead.
const Panel kPanel[] = {
    {"Label1", 3600, {360, 360, 360}, {1215, 1215, 1215}, 495, "Level:"},
    {"level", 3600, {840, 840, 840}, {1695, 1575, 1815}, 495, "1"},
    {"hc", 3600, {1560, 1560, 1560}, {1215, 1215, 1215}, 255, "Hardcore"},
    {"maxbless", 3600, {2040, 2040, 2040}, {1335, 1335, 1335}, 255, "Maxing Bless"},
    {"wv", 3600, {2520, 2520, 2640}, {1695, 1695, 1695}, 255, nullptr},
    {"arm", 3600, {2880, 2880, 3000}, {1695, 1695, 1695}, 255, nullptr},
    {"spd", 3600, {3240, 3240, 3360}, {1695, 1695, 1695}, 255, nullptr},
    {"title", 3600, {3720, 3720, 3840}, {975, 975, 975}, 255, "model name:"},
    {"model", 3600, {3960, 3960, 4080}, {1695, 1695, 1695}, 285, ""},
    {"save", 3600, {4320, 4320, 4440}, {735, 735, 735}, 375, "Save"},
    {"load", 4560, {4320, 4320, 4440}, {735, 735, 735}, 375, "Load"},
    {"calculate", 3840, {5160, 5160, 5760}, {1095, 1095, 1095}, 495, "Update"},
    {"athdown", 3600, {6120, 5880, 8160}, {255, 255, 255}, 255, "-"},
    {"ath", 3960, {6120, 5880, 8160}, {855, 855, 855}, 255, "Athlete: 0"},
    {"athup", 4920, {6120, 5880, 8160}, {255, 255, 255}, 255, "+"},
};

// QAbstractButton covers both push buttons and check boxes, so one cast serves save as well as hc.
QString caption_of(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

}  // namespace

// Qt Test calls the slot with the _data suffix first and then runs the matching test once per row
// it added, so three rows mean three runs of each test.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void window_data();
    void window();
    void rows_data() { window_data(); }
    void rows();
    void panel_data() { window_data(); }
    void panel();
};

// The number k must follow the column order of the tables: 0 Warrior, 1 Mage, 2 Seyan'Du. A class
// paired with the wrong k would be held against another class's layout.
void LayoutTest::window_data() {
    QTest::addColumn<ClassId>("id");
    QTest::addColumn<int>("k");
    QTest::newRow("Warrior") << ClassId::warr << 0;
    QTest::newRow("Mage") << ClassId::mage << 1;
    QTest::newRow("Seyan'Du") << ClassId::seyan << 2;
}

void LayoutTest::window() {
    QFETCH(ClassId, id);
    QFETCH(int, k);
    const std::array<const char*, 3> captions{"Warrior", "Mage", "Seyan'Du"};
    // In pixels, not twips. Each height leaves 4 pixels under the boxes of the last row: for the
    // Warrior 6480 / 15 + 285 / 15 = 451 of 455.
    const std::array<QSize, 3> sizes{QSize(362, 455), QSize(362, 439), QSize(364, 591)};
    SheetWindow w(id);
    QCOMPARE(w.windowTitle(), QString::fromUtf8(captions[k]));
    // Equal minimum and maximum sizes are what keeps the player from resizing the window.
    QCOMPARE(w.minimumSize(), sizes[k]);
    QCOMPARE(w.maximumSize(), sizes[k]);
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.windowType(), Qt::Tool);  // no task-bar button
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.autoFillBackground(), id == ClassId::seyan);
    // The colour of an active window border on the classic desktop (RGB 180, 180, 180);
    // the other two keep the dialog colour of the style.
    if (id == ClassId::seyan) {
        QCOMPARE(w.palette().color(QPalette::Window), QColor(180, 180, 180));
    } else {
        // Compared with the application's own palette for this widget rather than a fixed colour,
        // so the check holds under whatever style the test runs with.
        QCOMPARE(w.palette().color(QPalette::Window), QApplication::palette(&w).color(QPalette::Window));
    }
}

void LayoutTest::rows() {
    QFETCH(ClassId, id);
    QFETCH(int, k);
    SheetWindow w(id);
    int shown = 0;
    for (int i = 0; i < 36; ++i) {
        const QByteArray where = QByteArray("row ") + QByteArray::number(i);
        // Example: row 2 is kBelow for the Warrior, so its controls are expected at top 10560 and
        // out of sight; for the Mage the same row stands at 600 and shows.
        const bool hidden = kRowTops[i][k] == kBelow;
        const int top = hidden ? kHiddenTop[k] : kRowTops[i][k];
        auto* names = control<QLabel>(&w, "names", i);
        auto* down = control<QPushButton>(&w, "down", i);
        auto* base = control<QLineEdit>(&w, "base", i);
        auto* up = control<QPushButton>(&w, "up", i);
        auto* gear = control<QLineEdit>(&w, "gear", i);
        auto* mods = control<QLabel>(&w, "mods", i);
        // A failed check returns from the test, so the pointers can be used freely below. The mods
        // label is left out because one row has none.
        QVERIFY2(names && down && base && up && gear, where);
        // Works both ways: row 35 must lack the label, and any other row must have it. Label2
        // takes that place in row 35.
        QVERIFY2((mods == nullptr) == (i == 35), where);

        QCOMPARE(names->geometry(), tw(120, top, 1215, 255));
        QCOMPARE(down->geometry(), tw(1200, top, 255, 255));
        QCOMPARE(base->geometry(), tw(1440, top, 495, 285));
        QCOMPARE(up->geometry(), tw(1920, top, 255, 255));
        QCOMPARE(gear->geometry(), tw(2280, top, 495, 285));
        if (mods) QCOMPARE(mods->geometry(), tw(2880, top, 495, 255));

        QCOMPARE(names->text(), QString::fromUtf8(kCaptions[i]));
        QCOMPARE(down->text(), QStringLiteral("-"));
        QCOMPARE(up->text(), QStringLiteral("+"));
        // The first seven rows start at 10, the others at 1, and rows hidden for the class hold
        // these values too.
        QCOMPARE(base->text(), i <= 6 ? QStringLiteral("10") : QStringLiteral("1"));
        QCOMPARE(gear->text(), QStringLiteral("0"));

        // As the window first shows: a hidden row shows nothing at all.
        QCOMPARE(names->isVisibleTo(&w), !hidden);
        // isVisibleTo() tells whether the control would show once the window does; isVisible()
        // would be false for everything in a window not yet shown.
        QCOMPARE(base->isVisibleTo(&w), !hidden);
        QCOMPARE(up->isVisibleTo(&w), !hidden);
        // Row 13 has a gear box, but it is neither visible nor enabled even where the class has
        // the row.
        QCOMPARE(gear->isVisibleTo(&w), !hidden && i != 13);
        QCOMPARE(gear->isEnabledTo(&w), !hidden && i != 13);
        QVERIFY2(!down->isVisibleTo(&w), where);
        if (mods) QCOMPARE(mods->isVisibleTo(&w), !hidden);
        if (hidden) {
            // The casts give the braced list a single element type, without which the loop could
            // not deduce one.
            for (QWidget* c : {static_cast<QWidget*>(names), static_cast<QWidget*>(down), static_cast<QWidget*>(base),
                               static_cast<QWidget*>(up), static_cast<QWidget*>(gear)})
                QVERIFY2(!c->isEnabledTo(&w), where);
        }
        shown += !hidden;
    }
    // Counted apart from the table, so a kBelow put in or left out by mistake is caught: the
    // Warrior column has 11 of them, and 36 - 11 = 25.
    const int expected_shown[] = {25, 24, 33};
    QCOMPARE(shown, expected_shown[k]);
    auto* label2 = control<QLabel>(&w, "Label2");
    QCOMPARE(label2->text(), QStringLiteral("total + to each stat from cw,dw,lw"));
    // Starts at the left edge of the mods column and ends at pixel 192 + 169 = 361, just inside
    // the narrowest window of 362.
    QCOMPARE(label2->geometry(), tw(2880, kRowTops[35][k], 2535, 255));
}

void LayoutTest::panel() {
    QFETCH(ClassId, id);
    QFETCH(int, k);
    SheetWindow w(id);
    for (const Panel& p : kPanel) {
        // Without a type argument any kind of control is found, and caption_of() sorts out how to
        // read its text.
        QWidget* c = control(&w, p.name);
        QVERIFY2(c, p.name);
        QCOMPARE(c->geometry(), tw(p.left, p.top[k], p.width[k], p.height));
        if (p.caption) QCOMPARE(caption_of(c), QString::fromUtf8(p.caption));
    }
    // These texts must stand as soon as the window is built, as nothing here clicks calculate.
    const std::array<const char*, 3> weapon{"Weapon: 12", "Weapon: 11", "Weapon: 12"};
    const std::array<const char*, 3> armor{"Armor: 16", "Armor: 5.35", "Armor: 16"};
    QCOMPARE(control<QLabel>(&w, "wv")->text(), QString::fromUtf8(weapon[k]));
    QCOMPARE(control<QLabel>(&w, "arm")->text(), QString::fromUtf8(armor[k]));
    QCOMPARE(control<QCheckBox>(&w, "hc")->checkState(), Qt::Unchecked);
    QCOMPARE(control<QCheckBox>(&w, "maxbless")->checkState(), Qt::Unchecked);
    QVERIFY(!control(&w, "save")->isEnabled());
    QVERIFY(!control(&w, "load")->isEnabled());
    QVERIFY(!control(&w, "athdown")->isVisibleTo(&w));
    QVERIFY(control(&w, "athup")->isVisibleTo(&w));

    for (const char* name : {"Label1", "level"}) {
        const QFont f = control(&w, name)->font();
        QCOMPARE(f.pointSize(), 18);
        // Looks at the first family asked for, not the font the system finally picks, so it also
        // passes where that font is not installed. value(0) yields an empty string if the list is
        // empty.
        QCOMPARE(f.families().value(0), QStringLiteral("Times New Roman"));
    }
    QCOMPARE(control(&w, "level")->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    QCOMPARE(control(&w, "Label1")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(control(&w, "calculate")->palette().color(QPalette::Button), QColor(0xE0, 0xE0, 0xE0));
}

// Written out instead of using QTEST_MAIN because the platform must be chosen before QApplication
// is constructed, which is when Qt loads its platform plugin. The exit code is qExec()'s count of
// failures.
int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    LayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "layout_test.moc"
