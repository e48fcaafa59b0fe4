#include "ui/headless/display_probe.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace zeq {

bool HeadlessRequested() {
    const char* h = std::getenv("ZEQ_HEADLESS");
    return h != nullptr && std::string(h) == "1";
}
namespace {

bool NonEmpty(const char* value) {
    return value != nullptr && *value != '\0';
}

bool WaylandSocketExists() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!NonEmpty(display)) return false;
    const std::string path = display[0] == '/'   ? display
                             : NonEmpty(runtime) ? std::string(runtime) + "/" + display
                                                 : "";
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A connection counts once the server has answered a request on it. An X server
// whose last client has just left is about to reset: it drops the connections it
// accepted meanwhile, and takes the next ones only after the reset, so a dropped
// connection is tried again (the retry waits in the server's queue until then).
// A server that is not there fails every attempt at once.
constexpr int kConnectAttempts = 3;

xcb_connection_t* ConnectToX() {
    if (!NonEmpty(std::getenv("DISPLAY"))) return nullptr;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c) == 0) {
            if (xcb_get_input_focus_reply_t* reply =
                    xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
                std::free(reply);
                return c;
            }
        }
        xcb_disconnect(c);
    }
    return nullptr;
}

// QT_QPA_PLATFORM names the platform, or several to try in turn ("wayland;xcb"),
// each with optional arguments after a colon. The toolkit ends the process when none
// of them starts, so the two that need a display server are checked here; any other
// (offscreen, eglfs, vnc, ...) is taken as the user's informed choice. Returns
// whether one can start; an X connection that shows it is handed to `held`.
bool PlatformListUsable(const std::string& list, xcb_connection_t*& held) {
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(';', begin);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(begin, end - begin);
        const std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if ((held = ConnectToX()) != nullptr) return true;
        } else if (name.rfind("wayland", 0) == 0) {
            if (WaylandSocketExists()) return true;
        } else if (!name.empty()) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

}  // namespace

DisplayProbe::DisplayProbe() {
    if (HeadlessRequested()) return;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); NonEmpty(platform)) {
        headless_ = !PlatformListUsable(platform, held_);
        display_unusable_ = headless_;
        return;
    }
    if (WaylandSocketExists()) {
        headless_ = false;
        return;
    }
    held_ = ConnectToX();
    headless_ = held_ == nullptr;
    display_unusable_ =
        headless_ && (NonEmpty(std::getenv("DISPLAY")) || NonEmpty(std::getenv("WAYLAND_DISPLAY")));
}

void DisplayProbe::Release() {
    if (held_ != nullptr) xcb_disconnect(held_);
    held_ = nullptr;
}

bool ShouldRunHeadless() {
    return DisplayProbe().headless();
}

}  // namespace zeq
