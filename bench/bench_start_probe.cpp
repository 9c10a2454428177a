// The program's start up to its shown main window, then an exit: timed from
// outside by bench_ui.

#include <QApplication>
#include <QTimer>

#include "ui/sheets/menu_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quorvel::ui::MenuWindow menu;
    menu.show();
    // Once the window is shown and the queued events (its first paint) have run.
    QTimer::singleShot(0, &app, [] { QApplication::quit(); });
    return QApplication::exec();
}
