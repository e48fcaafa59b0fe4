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

}  // namespace

bool ShouldRunHeadless() {
    if (const char* h = std::getenv("ZEQ_HEADLESS"); h != nullptr && std::string(h) == "1") return true;
    if (NonEmpty(std::getenv("QT_QPA_PLATFORM"))) return false;
    if (WaylandSocketExists()) return false;
    return !XDisplayOpens();
}

}  // namespace zeq
