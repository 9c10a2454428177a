#include <QApplication>
#include <QToolTip>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "files/standard_descriptors.h"
#include "ui/sheets/display.h"
#include "ui/sheets/layout.h"
#include "ui/sheets/menu_window.h"

namespace {

constexpr const char* kHelp =
    "Usage: quorvel [BUILD...]\n"
    "The Quorvel character planner for Warrior, Mage and Seyan'Du builds.\n"
    "\n"
    "Each BUILD is a character file, a build code or a link (quorvel:CODE), and\n"
    "opens in the sheet of its class, as that sheet's Load would open it.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    quorvel::open_standard_descriptors();
    // Asked before any display is: these need none.
    for (int k = 1; k < argc; ++k) {
        const std::string_view word = argv[k];
        if (word == "--") break;
        if (word == "-h" || word == "--help") return std::fputs(kHelp, stdout) < 0 ? 1 : 0;
        if (word == "--version") return std::puts("quorvel " QUORVEL_VERSION) < 0 ? 1 : 0;
    }
    std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails (EFBIG), Save reports it
    if (!quorvel::ui::display_available(argc, argv)) {
        std::fputs("quorvel: no display to open the windows on (start it on a desktop, or under xvfb-run)\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setDesktopFileName(QStringLiteral("org.quorvel.quorvel"));
    // Tool tips in the face of the windows they explain, like the message boxes.
    QToolTip::setFont(quorvel::ui::window_font());
    quorvel::ui::MenuWindow menu;
    menu.show();
    // What Qt has left of the arguments are the builds to open.
    QStringList builds = QApplication::arguments().mid(1);
    builds.removeOne(QStringLiteral("--"));
    for (const QString& build : builds) menu.open_build(build);
    return QApplication::exec();
}
