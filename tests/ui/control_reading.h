// One property of one control, as a test says it ("control 1012 is disabled"): read
// from the control's state, as the views read it. An id the dialog does not have
// reads as false.
#pragma once

#include "ui/model/dialog_model.h"

namespace zeq::ui {

inline bool ControlHas(const DialogModel& model, ControlId control, bool ControlState::*property) {
    const auto state = model.Control(control);
    return state && (*state).*property;
}

inline bool IsEnabled(const DialogModel& model, ControlId control) {
    return ControlHas(model, control, &ControlState::enabled);
}
inline bool IsVisible(const DialogModel& model, ControlId control) {
    return ControlHas(model, control, &ControlState::visible);
}
inline bool IsChecked(const DialogModel& model, ControlId control) {
    return ControlHas(model, control, &ControlState::checked);
}
inline bool IsReadOnly(const DialogModel& model, ControlId control) {
    return ControlHas(model, control, &ControlState::read_only);
}

}  // namespace zeq::ui
