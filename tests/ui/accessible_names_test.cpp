// What a screen reader reads of the main window, the sheets and the explain
// window: every control, and every label that shows a figure, has a name of
// its own in its window.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <memory>

#include "ui/planner/explain_window.h"
#include "ui/sheets/menu_window.h"
#include "ui/sheets/sheet_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::control;
using quorvel::ui::MenuWindow;
using quorvel::ui::SheetWindow;

// Lets QTest keep a ClassId in its data tables and QFETCH read it back. It specializes a Qt
// template, so it stands outside every namespace and before the first use.
Q_DECLARE_METATYPE(ClassId)

namespace {

// Asks Qt's accessibility interface, as a screen reader does, so a name that Qt derives from a
// widget's own text counts as well as one set explicitly.
QString accessible_name(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

// The controls a player reaches or reads, hidden ones too, within the window
// alone (a sheet's explain window is its child, yet a window of its own).
QList<QWidget*> read_controls(QWidget* window) {
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // findChildren descends into child windows too, so the window() test drops what belongs to
        // them. A header view is an item view by inheritance and would pass the test below if it
        // were not dropped here.
        if (w->window() != window || qobject_cast<QHeaderView*>(w)) continue;
        // The focus policy catches controls of other types that the keyboard or mouse can focus.
        // Labels take no focus by default and so are listed by type.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLabel*>(w) || w->focusPolicy() != Qt::NoFocus)
            found.append(w);
    }
    return found;
}

// One line for each control without a name, or with the name of another.
QStringList faults(QWidget* window) {
    // Groups object names by accessible name. Unnamed controls stay out of it, so two of them give
    // two "has no name" lines and not a shared-name line as well.
    QMap<QString, QStringList> by_name;
    QStringList faults;
    for (QWidget* w : read_controls(window)) {
        const QString name = accessible_name(w);
        if (name.trimmed().isEmpty())
            faults << QStringLiteral("%1 has no name").arg(w->objectName());
        else
            by_name[name] << w->objectName();
    }
    // If base_9 and base_10 were both called "Sword base", this would give the one line "'Sword
    // base' names base_9, base_10". Passing both texts to a single arg call keeps a percent sign
    // in a name from being taken as a placeholder.
    for (auto it = by_name.cbegin(); it != by_name.cend(); ++it)
        if (it.value().size() > 1) faults << QStringLiteral("'%1' names %2").arg(it.key(), it.value().join(", "));
    return faults;
}

}  // namespace

// QTest runs each private slot as a test, except those ending in _data, which fill the table for
// the slot of the same name without the suffix. That slot then runs once per table row, so the two
// names must be changed together.
class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void menu_window_controls_have_names_of_their_own();
    void sheet_controls_have_names_of_their_own_data();
    void sheet_controls_have_names_of_their_own();
    void explain_window_controls_have_names_of_their_own_data();
    void explain_window_controls_have_names_of_their_own();
    void names_say_the_row_data();
    void names_say_the_row();
    void a_figure_is_read_after_its_name();
};

void AccessibleNamesTest::menu_window_controls_have_names_of_their_own() {
    MenuWindow menu;
    // The exact count keeps the check below from passing on an empty list; adding or removing a
    // control in the menu means changing it here.
    QCOMPARE(read_controls(&menu).size(), 4);
    const QStringList f = faults(&menu);
    QVERIFY2(f.isEmpty(), qPrintable(f.join(QLatin1String("; "))));
}

void AccessibleNamesTest::sheet_controls_have_names_of_their_own_data() {
    QTest::addColumn<ClassId>("id");
    QTest::newRow("Warrior") << ClassId::warr;
    QTest::newRow("Mage") << ClassId::mage;
    QTest::newRow("Seyan'Du") << ClassId::seyan;
}

void AccessibleNamesTest::sheet_controls_have_names_of_their_own() {
    QFETCH(ClassId, id);
    SheetWindow sheet(id);
    // Every row's six controls, the panel, and the rows the class hides.
    QVERIFY(read_controls(&sheet).size() > 6 * quorvel::kRows);
    const QStringList f = faults(&sheet);
    QVERIFY2(f.isEmpty(), qPrintable(f.join(QLatin1String("; "))));
}

void AccessibleNamesTest::explain_window_controls_have_names_of_their_own_data() {
    // Called as a plain function, this adds the same three class rows to the table of the explain
    // window's test.
    sheet_controls_have_names_of_their_own_data();
}

void AccessibleNamesTest::explain_window_controls_have_names_of_their_own() {
    QFETCH(ClassId, id);
    SheetWindow sheet(id);
    // Opens the explain window from one sheet twice, first without a row and then for row 0, and
    // checks the names after each.
    for (const std::optional<int> row : {std::optional<int>(), std::optional<int>(0)}) {
        QWidget* explain = sheet.open_explain(row);
        // Makes sure the name check really covers these three. A missing widget comes back from
        // findChild as null, which the list never holds, so that fails as well, with the object
        // name as the message.
        for (const char* name : {"terms", "waste", "copy"})
            QVERIFY2(read_controls(explain).contains(explain->findChild<QWidget*>(QLatin1String(name))), name);
        const QStringList f = faults(explain);
        QVERIFY2(f.isEmpty(), qPrintable(f.join(QLatin1String("; "))));
    }
}

// Each entry pairs an object name, such as a control's prefix and its row index, with the exact
// name expected for it.
void AccessibleNamesTest::names_say_the_row_data() {
    QTest::addColumn<ClassId>("id");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("Sword base") << ClassId::warr << "base_9"
                                << "Sword base";
    QTest::newRow("Sword gear") << ClassId::warr << "gear_9"
                                << "Sword gear";
    QTest::newRow("Raise Sword") << ClassId::warr << "up_9"
                                 << "Raise Sword";
    QTest::newRow("Lower Sword") << ClassId::warr << "down_9"
                                 << "Lower Sword";
    QTest::newRow("Sword final value") << ClassId::warr << "mods_9"
                                       << "Sword final value";
    // Controls of a row the class hides still exist and must keep their names.
    QTest::newRow("a row the Mage hides") << ClassId::mage << "base_9"
                                          << "Sword base";
    // Profession's gear departs from the plain "row name, then gear" pattern of the Sword entry.
    QTest::newRow("Profession's gear") << ClassId::seyan << "gear_35"
                                       << "Profession gear to each stat";
    QTest::newRow("Raise Athlete") << ClassId::warr << "athup"
                                   << "Raise Athlete";
    QTest::newRow("the level") << ClassId::mage << "level"
                               << "Level";
    QTest::newRow("the model box") << ClassId::warr << "model"
                                   << "Model name";
    QTest::newRow("Update") << ClassId::warr << "calculate"
                            << "Update";
}

void AccessibleNamesTest::names_say_the_row() {
    QFETCH(ClassId, id);
    QFETCH(QString, control);
    QFETCH(QString, name);
    SheetWindow sheet(id);
    // The fetched QString named control hides the helper of the same name, so the helper has to be
    // called by its full name.
    QCOMPARE(accessible_name(quorvel::test::control(&sheet, control)), name);
}

// A label's accessible name says what the figure is, so the figure itself has to come through the
// description.
void AccessibleNamesTest::a_figure_is_read_after_its_name() {
    SheetWindow sheet(ClassId::warr);
    // Raising Sword first means the descriptions are compared after a change: one filled in only
    // when the window was built would not match a label whose text the click altered.
    QTest::mouseClick(control(&sheet, "up", 9), Qt::LeftButton);
    for (const char* name : {"mods_9", "level", "wv", "ath"}) {
        auto* label = control<QLabel>(&sheet, QLatin1String(name));
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description), label->text());
    }
}

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    AccessibleNamesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "accessible_names_test.moc"
