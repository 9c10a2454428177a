// Takes pictures of the four windows as a player sees them, for the README.
// Usage: quorvel-screenshots FOLDER (under xvfb-run, or with QT_QPA_PLATFORM=offscreen)

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "menu_window.h"

namespace {

void type_into(QWidget* window, const QString& name, const QString& text) {
    auto* box = window->findChild<QLineEdit*>(name);
    box->setText(text);
    emit box->textEdited(text);
}

void click(QWidget* window, const QString& name) { window->findChild<QPushButton*>(name)->click(); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: quorvel-screenshots FOLDER\n", stderr);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    quorvel::ui::MenuWindow menu;
    menu.show();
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

    const std::pair<QWidget*, const char*> shots[] = {
        {&menu, "menu.png"},
        {warr, "warrior.png"},
        {menu.sheet_window(quorvel::ClassId::mage), "mage.png"},
        {menu.sheet_window(quorvel::ClassId::seyan), "seyan.png"},
    };
    for (const auto& [window, file] : shots) {
        if (!window->grab().save(out.filePath(QString::fromLatin1(file)))) {
            std::fprintf(stderr, "cannot write %s\n", file);
            return 1;
        }
    }
    return 0;
}
