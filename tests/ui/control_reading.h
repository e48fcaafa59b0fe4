// One property of one control, as a test says it ("control 1012 is disabled"): read
// from the control's state, as the views read it. An id the dialog does not have
// reads as false.
#pragma once

#include "ui/model/dialog_model.h"

namespace zeq::ui {

inline bool IsEnabled(const DialogModel& model, ControlId control) {
    const auto state = model.Control(control);
    return state && state->enabled;
}

inline bool IsVisible(const DialogModel& model, ControlId control) {
    const auto state = model.Control(control);
    return state && state->visible;
}

inline bool IsChecked(const DialogModel& model, ControlId control) {
    const auto state = model.Control(control);
    return state && state->checked;
}

inline bool IsReadOnly(const DialogModel& model, ControlId control) {
    const auto state = model.Control(control);
    return state && state->read_only;
}

}  // namespace zeq::ui
