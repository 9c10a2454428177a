#include <QApplication>
#include <QToolTip>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "layout.h"
#include "menu_window.h"
#include "standard_descriptors.h"

namespace {

// Without a display Qt would abort with a long message; say it in one line.
bool display_available() {
#if defined(__linux__)
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::open_standard_descriptors();
    std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails (EFBIG), Save reports it
    if (!display_available()) {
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
