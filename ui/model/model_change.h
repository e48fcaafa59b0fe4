// Change notices from the model to a view. They arrive outside the model's lock, in the
// order the changes were made, on whichever thread made them (or on a thread that was
// already delivering): a Qt view re-posts them to its own thread.
#pragma once

#include <functional>
#include <string>

#include "ui/model/control_ids.h"

namespace zeq::ui {

enum class ChangeKind {
    kState,        // re-read the control's state (kWindowId: caption or size)
    kAppend,       // a line was appended to 1020 or 1027; `text` holds it without "\r\n"
    kScrollToEnd,  // select the whole text of 1020 or 1027 and scroll to the caret
};

struct ModelChange {
    ControlId control = kWindowId;
    ChangeKind kind = ChangeKind::kState;
    std::string text;
    friend bool operator==(const ModelChange&, const ModelChange&) = default;
};

// May read the model; must not change it (a change made from here is delivered after
// the current notice returns).
using ChangeListener = std::function<void(const ModelChange&)>;

}  // namespace zeq::ui
