// The status a run that ends the program ends it with, for every way a run ends.
#include "ops/run_exit_status.h"

#include <gtest/gtest.h>

namespace {

using namespace zeq;

struct ExitCase {
    const char* name;
    RunOutcome outcome;
    Status expected;
};

class RunExit : public testing::TestWithParam<ExitCase> {};

TEST_P(RunExit, FollowsTheOneRule) {
    EXPECT_EQ(RunExitStatus(GetParam().outcome), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunExit,
    testing::Values(
        ExitCase{"AllPassed", {}, kStatusOk},
        ExitCase{"AControllerFailed", {.controller_failed = true}, kStatusFail},
        ExitCase{"AControllerRefused", {.controller_refused = true}, kStatusFail},
        ExitCase{"NothingDone", {.nothing_done = true}, kStatusFail},
        ExitCase{"InterruptedAfterEveryControllerPassed", {.interrupted = true}, kStatusFail},
        // The job's own status says more than the failed controllers that follow from it.
        ExitCase{"TimeOutWithAFailedController",
                 {.job_status = kStatusTimeout, .controller_failed = true},
                 kStatusTimeout},
        ExitCase{"TimeOutInterrupted",
                 {.job_status = kStatusTimeout, .interrupted = true},
                 kStatusTimeout},
        ExitCase{"NoController",
                 {.job_status = kStatusNoController, .nothing_done = true},
                 kStatusNoController},
        ExitCase{"ImageUnusable", {.job_status = kStatusInvalid}, kStatusInvalid}),
    [](const testing::TestParamInfo<ExitCase>& p) { return std::string(p.param.name); });

}  // namespace
