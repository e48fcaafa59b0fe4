// The line that ends a run with a failed controller: which boards failed and how, so
// that the operator finds the failed one without scrolling back through the narration.
// Pure: the job gathers each controller's outcome and place and calls this.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ops/controller_outcome.h"

namespace zeq {

struct ControllerResult {
    int slot = 0;
    int bus = 0;
    int device = 0;
    int function = 0;
    bool passed = false;  // the controller's result flag
    ControllerOutcome outcome = ControllerOutcome::kNotSelected;
    std::string serial;  // stamped into it by this run ("": none)
};

// What failed, as the line says it.
const char* FailureText(ControllerOutcome outcome);

// The serial as one quoted piece of a message line: a backslash, a quote and every
// byte that is not printable ASCII (a line break would split the line) are written
// as escapes (\\, \", \r, \n, \t, \xNN).
std::string QuotedForMessageLine(std::string_view text);

// "FAIL: Controller 0 (PCI bus 01, device 00, function 00): update failed; ..." over
// the controllers that did not pass, in slot order; "" when every one passed.
std::string FailedControllersLine(std::span<const ControllerResult> results);

}  // namespace zeq
