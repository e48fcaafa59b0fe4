// What the model keeps for each control, the progress bar and the window: the state a
// view draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/model/control_table.h"
#include "ui/model/login_rule.h"

namespace zeq::ui {

struct ControlState {
    std::string text;  // caption, edit text, or a combo box's edit field
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    bool read_only = false;
    int text_limit = 0;                  // characters an operator can type; 0 = no limit
    std::vector<std::string> items;      // combo box list
    int selection = -1;                  // index into items; -1 = none
    std::optional<PixelPoint> position;  // set once the model moved it; else the template's place
    friend bool operator==(const ControlState&, const ControlState&) = default;
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The progress bar (1031) and timer 1, which steps it while an automatic job runs.
struct ProgressState {
    int minimum = 0;
    int maximum = 100;
    int step = 1;
    int position = 0;
    std::optional<Rgb> colour;  // nothing: the platform's bar colour
    bool timer_running = false;
    friend bool operator==(const ProgressState&, const ProgressState&) = default;
};

inline constexpr int kProgressFull = 100;
inline constexpr Rgb kProgressRunningColour{0, 150, 75};
inline constexpr Rgb kProgressFailedColour{255, 50, 50};

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct WindowState {
    std::string caption;
    std::optional<PixelSize> size;  // nothing: the template's size
};

// The two unlock flags the login dialog leaves behind.
using LoginLevels = UnlockLevels;

}  // namespace zeq::ui
