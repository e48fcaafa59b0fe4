// Template 102 as data: every control of the production dialog with its kind, text,
// place, starting state and its part in the auto mode layout.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ui/model/control_ids.h"

namespace zeq::ui {

enum class ControlKind {
    kButton,
    kDefaultButton,
    kCheckBox,
    kGroupBox,
    kStatic,
    kPicture,
    kEdit,
    kMultiLineEdit,  // multi-line with a vertical scroll bar
    kComboBox,       // drop-down list with an edit field
    kProgressBar,
};

// A position in pixels of the dialog's client area.
struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// A rectangle in dialog units: a quarter of the window font's average character width
// across, an eighth of its height down. The window scales with its font this way.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

// The window font's dialog-unit base in pixels: its average character width (over the
// 52 letters, rounded) and its line height.
struct DialogBase {
    int x = 0;
    int y = 0;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Each edge is converted on its own, rounded to the nearest pixel, so neighbouring
// controls keep their gaps whatever the base.
PixelRect ToPixels(const DialogRect& rect, DialogBase base);

// What the auto mode layout does with a control.
enum class AutoMode {
    kKeep,         // keeps its visibility and place
    kHide,         // one of the manual controls
    kMove,         // moved to auto_position, size kept
    kShowAndMove,  // the progress bar: shown and moved to auto_position
};

struct ControlRow {
    ControlId id;
    ControlKind kind;
    std::string_view text;  // as the template has it
    // Place and size in the template. A picture shows its bitmap at its own pixel size
    // from the rectangle's corner; the rectangle bounds it at a 9 point font.
    DialogRect rect;
    bool starts_visible;
    bool starts_read_only;
    int text_limit;  // characters an operator can type; 0 = no limit
    AutoMode auto_mode;
    std::optional<PixelPoint> auto_position;
};

std::span<const ControlRow> ControlTable();

// The row's index in ControlTable(), or nothing for an id the dialog does not have.
std::optional<std::size_t> ControlIndex(ControlId id);

// The control's text in the template; empty for an id the dialog does not have.
std::string_view TemplateText(ControlId id);

// The window's client area in the template, in dialog units.
inline constexpr int kTemplateWidth = 387;
inline constexpr int kTemplateHeight = 354;

// The dialog window in auto mode, in pixels.
inline constexpr int kAutoModeWindowWidth = 600;
inline constexpr int kAutoModeWindowHeight = 400;

}  // namespace zeq::ui
