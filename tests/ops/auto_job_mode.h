// The automatic mode (/A) a test's run obeys, with /S and /F as asked.
#pragma once

#include "ops/job_mode.h"

namespace zeq::test {

inline JobMode AutoMode(bool silent = false, bool restart_after_update = false) {
    JobMode mode;
    mode.auto_mode = true;
    mode.silent_mode = silent;
    mode.restart_after_update = restart_after_update;
    return mode;
}

}  // namespace zeq::test
