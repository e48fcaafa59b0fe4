// Change notices from the model to a view. They arrive outside the model's lock, in the
// order the changes were made, on whichever thread made them (or on a thread that was
// already delivering): a Qt view re-posts them to its own thread.
//
// The contract a view relies on:
// - kState of any control but 1020 and 1027: `text` is empty; re-read the control's
//   state from the model (it may already be newer; a later notice follows every change).
// - kState of the message area (1020) or the device box (1027): `text` is the box's
//   whole text as it was when the notice was queued. Set the box's text from it; do not
//   re-read the text from the model, which may already hold lines whose kAppend notices
//   are still on their way. Their other state (enabled, visible) is re-read as above.
// - kAppend (1020, 1027): append "\r\n" and `text` to the box's text.
// - kScrollToEnd (1020, 1027): select the whole text and scroll to the caret.
// A view that applies every notice, in the order received, to its own copy of the two
// texts ends with exactly the model's texts, however late it applies them: a text box's
// kState replaces the notices of that box still waiting before it, so no line is shown
// twice.
#pragma once

#include <functional>
#include <string>

#include "ui/model/control_ids.h"

namespace zeq::ui {

enum class ChangeKind {
    kState,        // re-read the control's state (kWindowId: caption or size); 1020 and
                   // 1027 carry their whole text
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
