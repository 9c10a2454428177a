// Every control reads under a light and under a dark desktop palette: where the
// windows fix a colour they fix its counterpart, and the palette gives the rest.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <cmath>

#include "ui/sheets/menu_window.h"
#include "ui_support.h"

using quorvel::ClassId;
using quorvel::test::control;
using quorvel::test::type_into;
using quorvel::ui::MenuWindow;
using quorvel::ui::SheetWindow;

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark desktop theme, as a GTK dark theme hands it to Qt.
QPalette dark_palette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), text(0xee, 0xee, 0xec), base(0x2d, 0x2d, 0x2d);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(g, QPalette::Midlight, QColor(0x45, 0x45, 0x45));
        p.setColor(g, QPalette::Mid, QColor(0x25, 0x25, 0x25));
        p.setColor(g, QPalette::Dark, QColor(0x1b, 0x1b, 0x1b));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, base);
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, QColor(0x91, 0x91, 0x90));
    }
    return p;
}

struct Colours {
    QColor text;
    QColor background;
};

// The colours the style paints a control's text and the ground under it with:
// a box its text on its base, a button on its face, a label or check box on
// the nearest widget that paints its background (the window at the latest).
Colours colours_of(const QWidget* w, QPalette::ColorGroup g) {
    if (qobject_cast<const QLineEdit*>(w))
        return {w->palette().color(g, QPalette::Text), w->palette().color(g, QPalette::Base)};
    if (qobject_cast<const QPushButton*>(w))
        return {w->palette().color(g, QPalette::ButtonText), w->palette().color(g, QPalette::Button)};
    const QWidget* ground = w;
    while (!ground->isWindow() && !ground->autoFillBackground()) ground = ground->parentWidget();
    return {w->palette().color(g, QPalette::WindowText), ground->palette().color(g, QPalette::Window)};
}

}  // namespace

class PaletteTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void every_control_reads_data();
    void every_control_reads();
};

void PaletteTest::every_control_reads_data() {
    QTest::addColumn<QPalette>("opened_with");
    QTest::addColumn<QPalette>("palette");  // the desktop may change its theme while the windows are open
    const QPalette light = QApplication::style()->standardPalette();
    const QPalette dark = dark_palette();
    QTest::newRow("light") << light << light;
    QTest::newRow("dark") << dark << dark;
    QTest::newRow("light, then dark") << light << dark;
    QTest::newRow("dark, then light") << dark << light;
}

void PaletteTest::every_control_reads() {
    QFETCH(QPalette, opened_with);
    QFETCH(QPalette, palette);
    QApplication::setPalette(opened_with);
    MenuWindow menu;
    menu.show();
    std::vector<QWidget*> windows{&menu};
    for (ClassId id : quorvel::kAllClasses) {
        menu.toggle(id);
        SheetWindow* sheet = menu.sheet_window(id);
        // One gear text red (capped Hitpoints), the others black.
        type_into(control<QLineEdit>(sheet, "gear", 0), QStringLiteral("100"));
        QTest::mouseClick(control(sheet, "calculate"), Qt::LeftButton);
        QCOMPARE(control(sheet, "gear", 0)->palette().color(QPalette::Text), QColor(255, 0, 0));
        windows.push_back(sheet);
    }
    QApplication::setPalette(palette);
    // A change reaches open windows through the event loop.
    QTRY_COMPARE(control(windows[1], "names", 0)->palette().color(QPalette::WindowText),
                 palette.color(QPalette::WindowText));

    // Every control that fails, not only the first.
    QStringList unreadable;
    int checked = 0;
    for (QWidget* window : windows) {
        for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(window) || !w->isEnabledTo(window)) continue;  // a greyed control need not read
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w))
                continue;
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                const Colours c = colours_of(w, g);
                const double ratio = contrast(c.text, c.background);
                bool reads = ratio >= 4.5;
                if (qobject_cast<QLineEdit*>(w) && c.text == QColor(255, 0, 0)) {
                    // Pure red reads best on white and even there stays under 4.5:1
                    // (4.0:1); the red is fixed, and no ground lets both it and black pass.
                    reads = c.background == Qt::white;
                } else if (window->objectName() == QLatin1String("seyan") &&
                           w->objectName() == QLatin1String("level")) {
                    // Both colours fixed: the level's dark red on the active border's grey,
                    // above the 3:1 that large text (18 point) needs.
                    reads = c.text == QColor(192, 0, 0) && c.background == QColor(180, 180, 180) && ratio >= 3.0;
                }
                ++checked;
                if (!reads)
                    unreadable << QStringLiteral("%1 %2 (%3): %4 on %5, %6:1")
                                      .arg(
                                          window->objectName(), w->objectName(),
                                          g == QPalette::Active ? QStringLiteral("active") : QStringLiteral("inactive"),
                                          c.text.name(), c.background.name())
                                      .arg(ratio, 0, 'f', 2);
            }
        }
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    QVERIFY(checked > 4 * 2 * 20);
}

int main(int argc, char** argv) {
    quorvel::test::use_offscreen_platform();
    QApplication app(argc, argv);
    PaletteTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "palette_test.moc"
