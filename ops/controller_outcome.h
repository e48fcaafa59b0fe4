// What the last run did with each controller, for the machine-readable report: kept
// by the job beside the controller records (whose pass flag cannot tell a controller
// that was never reached from one that failed).
#pragma once

#include <cstdint>

namespace zeq {

enum class ControllerOutcome : uint8_t {
    kNotReached,      // the run ended (or was interrupted) before this controller
    kStarted,         // its worker started and has not finished (a time limit)
    kPassed,          // every operation asked for succeeded
    kFailed,          // an operation failed (its status is kept beside)
    kNotSelected,     // not selected for the run
    kSubsysRefused,   // its SVID/SSID is not the one /I allows
    kVersionRefused,  // its version does not match the /L pattern
    kNothingEnabled,  // the settings enable no operation
};

}  // namespace zeq
