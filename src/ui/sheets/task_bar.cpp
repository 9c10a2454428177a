#include "ui/sheets/task_bar.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QWidget>

#if defined(QUORVEL_HAVE_XCB) && QT_CONFIG(xcb)
#define QUORVEL_X11 1
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace quorvel::ui {

#if QUORVEL_X11
namespace {

constexpr xcb_atom_t kNone = XCB_ATOM_NONE;
constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : kNone;
    std::free(r);
    return a;
}

// An unmapped window carries its own states, which the window manager reads
// when it maps the window; the states of a mapped window belong to the window
// manager and are changed by asking it on the root window.
void add_states(xcb_connection_t* c, xcb_window_t w, const std::vector<xcb_atom_t>& wanted) {
    const xcb_atom_t net_wm_state = atom(c, "_NET_WM_STATE");
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    const xcb_window_t root = tree ? tree->root : kNoWindow;
    std::free(attributes);
    std::free(tree);
    if (!mapped) {
        std::vector<xcb_atom_t> states;
        xcb_get_property_reply_t* p =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, net_wm_state, XCB_ATOM_ATOM, 0, 1024), nullptr);
        if (p && p->format == 32 && p->type == XCB_ATOM_ATOM) {
            const auto* have = static_cast<const xcb_atom_t*>(xcb_get_property_value(p));
            states.assign(have, have + xcb_get_property_value_length(p) / 4);
        }
        std::free(p);
        for (xcb_atom_t a : wanted)
            if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, net_wm_state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    } else if (root != kNoWindow) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = net_wm_state;
        e.data.data32[0] = 1;  // _NET_WM_STATE_ADD
        e.data.data32[1] = wanted.size() > 0 ? wanted[0] : kNone;
        e.data.data32[2] = wanted.size() > 1 ? wanted[1] : kNone;
        e.data.data32[3] = 1;  // from an application
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

}  // namespace
#endif

void keep_off_task_bar(QWidget* window) {
#if QUORVEL_X11
    // Qt marks a Qt::Tool window only as a utility window, which some window
    // managers (IceWM) still give a task-bar button; the desktop standard's
    // skip states are what every one of them honours.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers too, without a connection.
    if (xcb_connection_t* c =
            x11 && QGuiApplication::platformName() == QLatin1String("xcb") ? x11->connection() : nullptr) {
        add_states(c, static_cast<xcb_window_t>(window->winId()),
                   {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")});
        return;
    }
#endif
    // Elsewhere Qt::Tool is the whole request: Windows gives a tool window no
    // task-bar button and macOS lists no panel in the Dock; Wayland has no
    // request of this kind, the compositor decides.
    (void)window;
}

}  // namespace quorvel::ui
