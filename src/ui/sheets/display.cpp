#include "ui/sheets/display.h"

#include <cstdlib>
#include <string>
#include <string_view>

#if defined(QUORVEL_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace quorvel::ui {
namespace {

// Qt reads "--name" as "-name".
const char* argument(int argc, char** argv, std::string_view option) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view a = argv[i];
        if (a.substr(0, 2) == "--") a.remove_prefix(1);
        if (a == option) return argv[i + 1];
    }
    return nullptr;
}

const char* variable(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The platforms Qt 6.4 tries, in order and separated by ';': its -platform
// argument, else QT_QPA_PLATFORM, else X11, after Wayland in a Wayland session.
std::string platforms(int argc, char** argv) {
    if (const char* p = argument(argc, argv, "-platform")) return p;
    if (const char* p = variable("QT_QPA_PLATFORM")) return p;
    const char* session = variable("XDG_SESSION_TYPE");
    return session && std::string_view(session) == "wayland" ? "wayland;xcb" : "xcb";
}

bool x_server_answers(const char* display) {
#if defined(QUORVEL_HAVE_XCB)
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool answers = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return answers;
#else
    return display || variable("DISPLAY");
#endif
}

}  // namespace

bool display_available(int argc, char** argv) {
#if defined(__linux__)
    const std::string list = platforms(argc, argv);
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        // A platform's options follow its name after a ':'.
        const std::string entry = list.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        start = end + 1;
        if (name == "xcb") {
            if (x_server_answers(argument(argc, argv, "-display"))) return true;
        } else if (name.rfind("wayland", 0) == 0) {
            if (variable("WAYLAND_DISPLAY")) return true;
        } else if (!name.empty()) {
            return true;  // offscreen, vnc, a frame buffer: nothing to open first
        }
    }
    return false;
#else
    (void)argc;
    (void)argv;
    return true;
#endif
}

}  // namespace quorvel::ui
