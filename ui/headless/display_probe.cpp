#include "ui/headless/display_probe.h"

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace zeq {
namespace {

bool NonEmpty(const char* value) { return value != nullptr && *value != '\0'; }

bool WaylandSocketExists() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!NonEmpty(display)) return false;
    const std::string path = display[0] == '/' ? display : NonEmpty(runtime) ? std::string(runtime) + "/" + display : "";
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool XDisplayOpens() {
    if (!NonEmpty(std::getenv("DISPLAY"))) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// QT_QPA_PLATFORM names the platform, or several to try in turn ("wayland;xcb"),
// each with optional arguments after a colon. The toolkit ends the process when none
// of them starts, so the two that need a display server are checked here; any other
// (offscreen, eglfs, vnc, ...) is taken as the user's informed choice.
bool PlatformListUsable(const std::string& list) {
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(';', begin);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(begin, end - begin);
        const std::string name = entry.substr(0, entry.find(':'));
        if (name == "xcb") {
            if (XDisplayOpens()) return true;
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

bool ShouldRunHeadless() {
    if (const char* h = std::getenv("ZEQ_HEADLESS"); h != nullptr && std::string(h) == "1") return true;
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); NonEmpty(platform)) return !PlatformListUsable(platform);
    if (WaylandSocketExists()) return false;
    return !XDisplayOpens();
}

}  // namespace zeq
