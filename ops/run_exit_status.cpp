#include "ops/run_exit_status.h"

namespace zeq {

Status RunExitStatus(const RunOutcome& o) {
    if (o.job_status != kStatusOk) return o.job_status;
    if (o.controller_failed || o.controller_refused || o.nothing_done || o.interrupted)
        return kStatusFail;
    return kStatusOk;
}

}  // namespace zeq
