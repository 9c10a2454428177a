// The same actions through a window and through the driver give the same sheet:
// every text, caption, tool tip, colour and flag that the window shows.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/harness.h"
#include "support/temp_folder.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::control;
using quorvel::ui::SheetWindow;

namespace {

// One action of a player; `row` is -1 where none applies.
struct Action {
    // Each kind needs a case in both apply and script_line, and the two must mean the same. A tick
    // is kept apart from a click because a check box has to be hit on its indicator.
    enum Kind { click, type_base, type_gear, type_model, dblclick, hover_row, hover_level, tick } kind;
    const char* control = "";
    int row = -1;
    const char* text = "";
};

// Carries out one action with real mouse and key events, so it goes through the window's own
// handlers. The window must be shown and active, or a click gives no box the focus.
void apply(SheetWindow& w, const Action& a) {
    switch (a.kind) {
        case Action::click: {
            // Row controls are named control_row: {click, "up", 7} gives "up_7", while "calculate"
            // with row -1 keeps its plain name.
            const QString name = a.row < 0 ? QString::fromLatin1(a.control)
                                           : QStringLiteral("%1_%2").arg(QLatin1String(a.control)).arg(a.row);
            QTest::mouseClick(control(&w, name), Qt::LeftButton);
            break;
        }
        case Action::tick: {
            auto* box = control<QCheckBox>(&w, a.control);
            // Six pixels from the left edge lands on the indicator at any width of the box.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            break;
        }
        case Action::type_base:
        case Action::type_gear: {
            auto* box = control<QLineEdit>(&w, a.kind == Action::type_base ? "base" : "gear", a.row);
            QTest::mouseClick(box, Qt::LeftButton);  // the box takes the focus, as a player's click gives it
            quorvel::test::type_into(box, QString::fromUtf8(a.text));
            break;
        }
        case Action::type_model:
            quorvel::test::type_into(control<QLineEdit>(&w, "model"), QString::fromUtf8(a.text));
            break;
        case Action::dblclick: QTest::mouseDClick(control(&w, "mods", a.row), Qt::LeftButton); break;
        case Action::hover_row: quorvel::test::hover(control(&w, "names", a.row)); break;
        case Action::hover_level: quorvel::test::hover(control(&w, "level")); break;
    }
}

// Writes the same action as driver commands. {type_base, "", 3, "40"} becomes "focus 3" and "base
// 3 40" on two lines, since apply clicks into the box first and a focused base box locks its row's
// buttons. A gear box locks nothing, so its line stands alone.
std::string script_line(const Action& a) {
    const std::string row = std::to_string(a.row);
    switch (a.kind) {
        case Action::click: return std::string("click ") + a.control + (a.row < 0 ? "" : " " + row);
        case Action::tick: return std::string("click ") + a.control;
        case Action::type_base: return "focus " + row + "\nbase " + row + " " + a.text;
        case Action::type_gear: return "gear " + row + " " + a.text;
        case Action::type_model: return std::string("model ") + a.text;
        case Action::dblclick: return "dblclick " + row;
        case Action::hover_row: return "hover " + row;
        case Action::hover_level: return "hover level";
    }
    // Reached only by a value outside the enum, as each named kind returns above.
    return {};
}

}  // namespace

class AgreementTest : public QObject {
    Q_OBJECT

private slots:
    void same_figures_through_window_and_driver_data();
    void same_figures_through_window_and_driver();
};

// The tag is the class's name in the driver's "new" command and must stand for the same class as
// the id.
void AgreementTest::same_figures_through_window_and_driver_data() {
    QTest::addColumn<ClassId>("id");
    QTest::addColumn<QString>("tag");
    QTest::newRow("Warrior") << ClassId::warr << QStringLiteral("warr");
    QTest::newRow("Mage") << ClassId::mage << QStringLiteral("mage");
    QTest::newRow("Seyan'Du") << ClassId::seyan << QStringLiteral("seyan");
}

void AgreementTest::same_figures_through_window_and_driver() {
    QFETCH(ClassId, id);
    QFETCH(QString, tag);
    quorvel::test::TempFolder folder;
    // The order matters. Texts such as "abc", "130" and "12.5" are followed by an Update that has
    // to deal with them, while the 9 for row 8 comes after the last Update, so the two sides are
    // also compared with a typed text still waiting.
    const Action actions[] = {
        {Action::click, "up", 7},
        {Action::click, "up", 7},
        {Action::type_base, "", 3, "40"},
        {Action::type_gear, "", 3, "35"},
        {Action::type_base, "", 21, "60"},
        {Action::type_gear, "", 6, "abc"},
        {Action::click, "calculate"},
        {Action::dblclick, "", 5},
        {Action::type_base, "", 0, "130"},
        {Action::tick, "hc"},
        {Action::click, "athup"},
        {Action::click, "athup"},
        {Action::click, "down", 7},
        {Action::tick, "maxbless"},
        {Action::type_base, "", 19, "12.5"},
        {Action::type_gear, "", 35, "4.9"},
        {Action::click, "calculate"},
        {Action::hover_row, "", 0},
        {Action::hover_row, "", 19},
        {Action::hover_level},
        {Action::type_model, "", -1, "agree.txt"},
        {Action::type_base, "", 8, "9"},
        {Action::hover_row, "", 8},
    };

    SheetWindow w(id);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    std::string script = "new " + tag.toStdString() + "\n";
    for (const Action& a : actions) {
        // A player cannot reach the controls of a row the class hides.
        if (a.row >= 0 && quorvel::is_hidden_row(id, a.row)) continue;
        apply(w, a);
        script += script_line(a) + "\n";
    }
    // The driver's sheet is cut down to its visible part first, because the window's dump can hold
    // only what the window shows.
    const nlohmann::json driver = quorvel::test::visible_part(quorvel::test::sheet_after(script));
    const nlohmann::json window = quorvel::test::window_dump(&w);
    if (driver != window) {
        // The patch turns the driver's sheet into the window's, so the values in it are the
        // window's.
        const nlohmann::json diff = nlohmann::json::diff(driver, window);
        QFAIL(qPrintable(QString::fromStdString("window differs from driver: " + diff.dump())));
    }
    // The actions did change the sheet; the comparison is not between two fresh ones.
    QVERIFY(window["hc"] == 1);
    QVERIFY(window["rows"][0]["tip"] != "Experience spent on this skill: 0");
    // Only the two clicks on athup touch the athlete buttons.
    QVERIFY(window["ath"] == "Athlete: 9");
}

// The platform is chosen before QApplication is built, since Qt reads it then. The exit code is
// the number of failed tests, 0 when all pass.
int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    AgreementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "agreement_test.moc"
