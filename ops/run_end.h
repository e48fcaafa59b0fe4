// What the end of a run does, decided from what the run reported, its settings and
// its mode: whether the result log is written, the result picture, the restart, the
// "nothing to do" line and the status a run that ends the program ends it with.
// One rule for every way a run can end, so that a script never reads success from a
// run that did not update every controller.
#pragma once

#include <array>
#include <optional>

#include "common/status.h"
#include "hw/controller_record.h"
#include "ops/controller_outcome.h"
#include "ops/job_mode.h"
#include "settings/ini.h"

namespace zeq {

// What a run did, as its end sees it.
struct RunResult {
    Status status = kStatusOk;       // the job's own: 0, -4 no controller, -9 time limit
    bool interrupted = false;        // a signal stopped the run before its end
    bool controller_failed = false;  // a controller found by the scan did not pass
    int workers_started = 0;
    int operations_run = 0;  // controllers on which an operation ran
    int refused = 0;         // controllers refused by /I or /L (their result flag is clear)
    std::array<ControllerOutcome, kMaxControllers> outcomes{};
};

enum class ResultPicture { kNone, kPass, kFail };
enum class RestartAction { kNone, kAsk, kRestart };

struct RunEndDecision {
    bool write_log = false;
    ResultPicture picture = ResultPicture::kNone;
    RestartAction restart = RestartAction::kNone;
    bool restart_silent = false;
    // The message area names the settings file and fw_update_enable.
    bool say_nothing_to_do = false;
    // Set when the run ends the program: the job's own status when it is not 0 (a
    // time-out or no controller says more than the failed controllers that follow from
    // it); otherwise -1 when a controller failed or was refused, nothing was done, or
    // the run was interrupted; otherwise 0.
    std::optional<Status> exit_status;

    bool operator==(const RunEndDecision&) const = default;
};

RunEndDecision DecideRunEnd(const RunResult& report, const CIni& settings, const JobMode& mode);

}  // namespace zeq
