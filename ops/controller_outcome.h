// How a controller's part in a run ended: kept by the job beside the controller
// records (whose pass flag cannot tell a controller that was never reached from one
// that failed), for the run's last line and the machine-readable report.
#pragma once

#include <cstdint>

namespace zeq {

enum class ControllerOutcome : uint8_t {
    kNotSelected,  // found, but its device box was not checked
    kNotStarted,   // selected, but the run ended or was stopped before its worker began
    kRunning,      // its worker had not finished when the run ended
    kPassed,
    kNothingEnabled,  // passed, but the settings enable no operation
    kSaveFailed,      // the last operation run decides the controller's result
    kEraseFailed,
    kUpdateFailed,
    kCheckFailed,
    kSubsysRefused,   // /I
    kVersionRefused,  // /L
};

}  // namespace zeq
