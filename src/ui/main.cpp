#include <QApplication>
#include <QToolTip>
#include <csignal>
#include <cstdio>

#include "files/standard_descriptors.h"
#include "ui/sheets/display.h"
#include "ui/sheets/layout.h"
#include "ui/sheets/menu_window.h"

int main(int argc, char** argv) {
    quorvel::open_standard_descriptors();
    std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails (EFBIG), Save reports it
    if (!quorvel::ui::display_available(argc, argv)) {
        std::fputs("quorvel: no display to open the windows on (start it on a desktop, or under xvfb-run)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.Quorvel"));
    // Tool tips in the face of the windows they explain, like the message boxes.
    QToolTip::setFont(quorvel::ui::window_font());
    quorvel::ui::MenuWindow menu;
    menu.show();
    return QApplication::exec();
}
