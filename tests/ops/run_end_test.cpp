// What the end of a run does, for every way a run ends: the log, the picture, the
// restart and the status a run that ends the program ends it with.
#include "ops/run_end.h"

#include <gtest/gtest.h>

#include "tests/ops/auto_job_mode.h"

namespace {

using zeq::test::AutoMode;

using namespace zeq;

// Fills a RunResult field by field. refused defaults to 0, so only the refused-controller case
// passes it.
RunResult Report(Status status, bool interrupted, bool failed, int started, int operations,
                 int refused = 0) {
    RunResult r;
    r.status = status;
    r.interrupted = interrupted;
    r.controller_failed = failed;
    r.workers_started = started;
    r.operations_run = operations;
    r.refused = refused;
    return r;
}

// A run over two controllers that started both and updated both.
RunResult Ran(Status status = kStatusOk) {
    return Report(status, false, false, 2, 2);
}

// The arguments fill RunEndDecision's fields in their declaration order. An empty {} in the last
// place leaves exit_status without a value, which the dialog cases expect.
RunEndDecision End(bool log, ResultPicture picture, RestartAction restart, bool silent,
                   bool nothing_to_do, std::optional<Status> exit_status) {
    return {log, picture, restart, silent, nothing_to_do, exit_status};
}

// Settings that update the firmware.
CIni Updating() {
    CIni s;
    s.fw_update_enable = 1;
    s.update_rom = 1;
    return s;
}

// A default JobMode stands for the open dialog, whose runs expect no exit status.
const JobMode kDialog{};

JobMode Silent() {
    JobMode mode;
    mode.silent_mode = true;
    return mode;
}

// One case: the run's report, its settings and mode, and the whole decision expected from them.
struct EndCase {
    const char* name;
    RunResult report;
    CIni settings;
    JobMode mode;
    RunEndDecision expected;
};

// Takes the settings by value, so each case edits its own copy of Updating() or CIni{}. The
// captureless lambdas convert to this function pointer.
CIni With(CIni s, void (*edit)(CIni&)) {
    edit(s);
    return s;
}

class RunEnds : public testing::TestWithParam<EndCase> {};

// Each field is compared on its own, so a failure names the part of the decision that differs.
TEST_P(RunEnds, DecideTheLogThePictureTheRestartAndTheExitStatus) {
    const EndCase& c = GetParam();
    const RunEndDecision end = DecideRunEnd(c.report, c.settings, c.mode);
    EXPECT_EQ(end.write_log, c.expected.write_log);
    EXPECT_EQ(end.picture, c.expected.picture);
    EXPECT_EQ(end.restart, c.expected.restart);
    EXPECT_EQ(end.restart_silent, c.expected.restart_silent);
    EXPECT_EQ(end.say_nothing_to_do, c.expected.say_nothing_to_do);
    EXPECT_EQ(end.exit_status, c.expected.exit_status);
}

using P = ResultPicture;
using R = RestartAction;

// In these cases only dialog runs leave exit_status empty. A non-Ok job status becomes the exit
// status even when controllers failed. An interrupt, a refused controller or a failed controller
// turns kStatusOk into kStatusFail. A log is written only with savelog_enable and at least one
// started controller.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunEnds,
    testing::Values(
        // The dialog stays open: no exit status.
        EndCase{"DialogPassShowsPassAndLogs", Ran(),
                With(Updating(),
                     [](CIni& s) {
                         // With the log enabled and both controllers passed, the dialog run writes
                         // its log and shows the pass picture. The failed-controller case below
                         // has no savelog_enable and writes no log.
                         s.savelog_enable = 1;
                         s.Show_result_PIC = 1;
                     }),
                kDialog, End(true, P::kPass, R::kNone, false, false, {})},
        EndCase{"DialogFailedControllerShowsFail", Report(kStatusOk, false, true, 1, 1),
                With(Updating(), [](CIni& s) { s.Show_result_PIC = 1; }), kDialog,
                End(false, P::kFail, R::kNone, false, false, {})},
        EndCase{"DialogTimeOutShowsFail", Ran(kStatusTimeout),
                With(Updating(), [](CIni& s) { s.Show_result_PIC = 1; }), kDialog,
                End(false, P::kFail, R::kNone, false, false, {})},
        EndCase{"TheAutomaticLayoutHasNoPicture", Ran(),
                With(Updating(), [](CIni& s) { s.Show_result_PIC = 1; }), AutoMode(),
                End(false, P::kNone, R::kNone, false, false, kStatusOk)},
        EndCase{"AnUpdateAsksToRebootWhenNotSilent", Ran(),
                With(Updating(), [](CIni& s) { s.Show_reset_MSG = 1; }), kDialog,
                End(false, P::kNone, R::kAsk, false, false, {})},
        EndCase{"TheRegisterTableAloneIsAnUpdate", Ran(),
                With(Updating(),
                     [](CIni& s) {
                         // No ROM update is set, yet register_table_only alone still counts as an
                         // update, so the reboot question is asked.
                         s.update_rom = 0;
                         s.register_table_only = 1;
                         s.Show_reset_MSG = 1;
                     }),
                kDialog, End(false, P::kNone, R::kAsk, false, false, {})},
        EndCase{"ASilentRunAsksNothing", Ran(),
                With(Updating(), [](CIni& s) { s.Show_reset_MSG = 1; }), Silent(),
                End(false, P::kNone, R::kNone, false, false, kStatusOk)},
        EndCase{"WithoutAnUpdateNothingIsAsked", Ran(),
                With(CIni{},
                     [](CIni& s) {
                         // A firmware check with no update enabled asks no reboot question, even
                         // with Show_reset_MSG set.
                         s.Show_reset_MSG = 1;
                         s.fw_check_enable = 1;
                     }),
                kDialog, End(false, P::kNone, R::kNone, false, false, {})},
        EndCase{"RestartAfterAllPass", Ran(), Updating(), AutoMode(false, true),
                End(false, P::kNone, R::kRestart, false, false, kStatusOk)},
        EndCase{"SilentRestartAfterAllPass", Ran(), Updating(), AutoMode(true, true),
                End(false, P::kNone, R::kRestart, true, false, kStatusOk)},
        EndCase{"NoRestartWhenOneFails", Report(kStatusOk, false, true, 2, 2), Updating(),
                AutoMode(false, true), End(false, P::kNone, R::kNone, false, false, kStatusFail)},
        EndCase{"OneFailsWithoutRestartOption", Report(kStatusOk, false, true, 2, 2), Updating(),
                AutoMode(), End(false, P::kNone, R::kNone, false, false, kStatusFail)},
        EndCase{"ARefusedControllerFailsTheRun", Report(kStatusOk, false, false, 2, 1, 1),
                Updating(), AutoMode(), End(false, P::kNone, R::kNone, false, false, kStatusFail)},
        // The job's own status says more than the failed controllers that follow from it.
        EndCase{"TimeOutKeepsItsStatus", Report(kStatusTimeout, false, true, 2, 0), Updating(),
                AutoMode(true, true), End(false, P::kNone, R::kNone, false, false, kStatusTimeout)},
        EndCase{"TimeOutInterrupted", Report(kStatusTimeout, true, false, 2, 0), Updating(),
                AutoMode(), End(false, P::kNone, R::kNone, false, false, kStatusTimeout)},
        EndCase{"NoController", Report(kStatusNoController, false, false, 0, 0), Updating(),
                AutoMode(), End(false, P::kNone, R::kNone, false, false, kStatusNoController)},
        EndCase{"ImageUnusable", Report(kStatusInvalid, false, false, 0, 0), Updating(), AutoMode(),
                End(false, P::kNone, R::kNone, false, false, kStatusInvalid)},
        // An interrupted run asks nothing, restarts nothing and fails; it logs only
        // what it started.
        EndCase{"InterruptedAfterEveryControllerPassed", Report(kStatusOk, true, false, 2, 2),
                With(Updating(),
                     [](CIni& s) {
                         // The log and reboot flags are set, yet the interrupt fails the run with
                         // kStatusFail, and the run neither asks nor restarts. The log is still
                         // written because both controllers started.
                         s.savelog_enable = 1;
                         s.Show_reset_MSG = 1;
                     }),
                AutoMode(false, true), End(true, P::kNone, R::kNone, false, false, kStatusFail)},
        EndCase{"InterruptedBeforeTheFirstControllerLogsNothing",
                Report(kStatusOk, true, false, 0, 0),
                With(Updating(), [](CIni& s) { s.savelog_enable = 1; }), Silent(),
                End(false, P::kNone, R::kNone, false, false, kStatusFail)},
        EndCase{"NothingDoneFailsAndSaysWhy", Report(kStatusOk, false, false, 2, 0), CIni{},
                AutoMode(), End(false, P::kNone, R::kNone, false, true, kStatusFail)},
        EndCase{"NothingDoneIsNotSaidWhenAControllerFailed", Report(kStatusOk, false, true, 2, 0),
                CIni{}, AutoMode(), End(false, P::kNone, R::kNone, false, false, kStatusFail)},
        EndCase{"NothingDoneInTheDialogIsNoFailure", Report(kStatusOk, false, false, 2, 0), CIni{},
                kDialog, End(false, P::kNone, R::kNone, false, false, {})}),
    [](const testing::TestParamInfo<EndCase>& p) { return std::string(p.param.name); });

}  // namespace
