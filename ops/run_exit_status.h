// The status a run that ends the program ends it with, from what the run found. One
// rule for every way a run can end, so that a script never reads success from a run
// that did not update every controller.
#pragma once

#include "common/status.h"

namespace zeq {

struct RunOutcome {
    Status job_status = kStatusOk;    // the job's own: 0, -4 no controller, -9 time limit
    bool controller_failed = false;   // a controller found by the scan did not pass
    bool controller_refused = false;  // one was refused by /I or /L (its result flag is clear)
    bool nothing_done = false;        // no controller had an operation to run
    bool interrupted = false;         // a signal stopped the run before its end
};

// The job's own status when it is not 0 (a time-out or no controller says more than
// the failed controllers that follow from it); otherwise -1 when a controller failed
// or was refused, nothing was done, or the run was interrupted; otherwise 0.
Status RunExitStatus(const RunOutcome& outcome);

}  // namespace zeq
