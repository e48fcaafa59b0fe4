// Whether the program can show windows. Decided before any toolkit object exists,
// since a toolkit that cannot reach its display ends the process.
#pragma once

struct xcb_connection_t;

namespace zeq {

// The probe's answer. While it lives it keeps its X connection open: an X server
// whose last client leaves resets, and drops the connections that arrive meanwhile;
// the toolkit does not survive its own connection being dropped, so the probe stays
// connected until the toolkit has connected (Release).
class DisplayProbe {
  public:
    // Headless with ZEQ_HEADLESS=1, or when no display can be used: QT_QPA_PLATFORM,
    // when set, must name a platform that can start (xcb: an X display that answers;
    // wayland: a compositor's socket; any other is trusted); without it, a Wayland
    // socket or an X display that answers.
    DisplayProbe();
    ~DisplayProbe() { Release(); }
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    bool headless() const { return headless_; }
    // A display was named (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) but none of
    // them can be used: the user expected windows, so the headless start says why.
    bool display_unusable() const { return display_unusable_; }
    void Release();

  private:
    bool headless_ = true;
    bool display_unusable_ = false;
    xcb_connection_t* held_ = nullptr;
};

// ZEQ_HEADLESS=1: no windows, whatever display there is.
bool HeadlessRequested();

// The probe's answer alone (its connection closed at once).
bool ShouldRunHeadless();

// The line a headless start prints when a named display cannot be used.
inline constexpr const char* kDisplayUnusableText =
    "742xRTORVELIN: the display cannot be opened; running without windows";

}  // namespace zeq
