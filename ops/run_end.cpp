#include "ops/run_end.h"

namespace zeq {

RunEndDecision DecideRunEnd(const RunResult& r, const CIni& s, const JobMode& mode) {
    RunEndDecision end;
    const bool passed = r.status == kStatusOk && !r.controller_failed;
    // A run interrupted before its first controller has nothing to log.
    end.write_log = s.savelog_enable == 1 && !(r.interrupted && r.workers_started == 0);
    // The automatic layout has no picture: its progress bar is the verdict.
    if (s.Show_result_PIC == 1 && !mode.auto_mode)
        end.picture = passed ? ResultPicture::kPass : ResultPicture::kFail;
    // An interrupted run asks nothing and restarts nothing: it ends.
    const bool updated =
        s.fw_update_enable == 1 && (s.update_rom == 1 || s.register_table_only == 1);
    if (!r.interrupted && updated) {
        if (mode.restart_after_update) {
            if (passed) {
                end.restart = RestartAction::kRestart;
                end.restart_silent = mode.silent_mode;
            }
        } else if (s.Show_reset_MSG == 1 && !mode.silent_mode) {
            end.restart = RestartAction::kAsk;
        }
    }
    if (!mode.ends_program()) return end;
    // A run that changed nothing on any controller (no settings file, or it does not
    // enable an operation) did not do what it was started for.
    const bool nothing_done = !r.interrupted && r.operations_run == 0;
    end.say_nothing_to_do = nothing_done && passed;
    if (r.status != kStatusOk) {
        end.exit_status = r.status;
    } else if (r.controller_failed || r.refused > 0 || nothing_done || r.interrupted) {
        end.exit_status = kStatusFail;
    } else {
        end.exit_status = kStatusOk;
    }
    return end;
}

}  // namespace zeq
