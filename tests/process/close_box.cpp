// close_box PID [SECONDS]: waits (at most SECONDS, default 30) until process PID shows
// a window on the X display named by DISPLAY, then clicks its close box as a window
// manager does: a WM_DELETE_WINDOW message. Exit 0 once sent, 1 when no window came.
// With --wait-only it only waits for the window. For tests on a private Xvfb, where no
// window manager runs.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// The mapped top-level windows of `pid` (by _NET_WM_PID), bottom first.
std::vector<xcb_window_t> FindWindows(xcb_connection_t* c, xcb_window_t root, xcb_atom_t pid_atom,
                                      uint32_t pid) {
    std::vector<xcb_window_t> found;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable) continue;
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], pid_atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (p != nullptr && xcb_get_property_value_length(p) == 4 &&
            *static_cast<const uint32_t*>(xcb_get_property_value(p)) == pid) {
            found.push_back(children[i]);
        }
        std::free(p);
    }
    std::free(tree);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    const bool wait_only = argc > 1 && std::string(argv[1]) == "--wait-only";
    if (wait_only) --argc, ++argv;
    if (argc < 2) {
        std::fprintf(stderr, "usage: close_box [--wait-only] PID [SECONDS]\n");
        return 2;
    }
    const uint32_t pid = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "close_box: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_atom_t pid_atom = Atom(c, "_NET_WM_PID");
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < seconds * 20 && windows.empty(); ++i) {
        windows = FindWindows(c, root, pid_atom, pid);
        if (windows.empty()) ::usleep(50'000);
    }
    if (windows.empty()) {
        std::fprintf(stderr, "close_box: process %u showed no window within %d s\n", pid, seconds);
        xcb_disconnect(c);
        return 1;
    }
    // Windows are stacked in the order they were mapped, as no window manager restacks
    // them: the top one is the program's newest, a question box over the main window
    // when there is one. Its close box answers it the way Escape does.
    const xcb_window_t window = windows.back();
    if (!wait_only && windows.size() > 1) {
        std::fprintf(stderr, "close_box: process %u shows %zu windows; closing the top one\n", pid,
                     windows.size());
    }
    if (!wait_only) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom(c, "WM_PROTOCOLS");
        event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}
