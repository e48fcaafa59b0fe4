// One run: its frozen settings and plan, one worker per selected controller (and
// those left behind at the time limit), what the workers counted, the machine lock
// from the first controller to the end of the result log, and the shutdown inhibitor
// from the run's first erase or write to the end of its workers. Workers take JobLock
// for all their work on a controller, so the controllers of a run are worked on one
// after another, in slot order.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/status.h"
#include "hw/utility.h"
#include "ops/controller_outcome.h"
#include "ops/device_operations.h"
#include "ops/flash_write_gate.h"
#include "ops/job_flash_lock.h"
#include "ops/job_lock.h"
#include "ops/job_mode.h"
#include "ops/run_end.h"
#include "ops/run_plan.h"
#include "ops/run_view.h"
#include "settings/ini.h"

namespace zeq {

// Jobs end on their own after this long without every worker finished. A chip whose
// erase has begun is never cut by it: the job waits for its verify, past the limit.
inline constexpr uint64_t kJobLimitSeconds = 200;
// After the time limit a stopped worker leaves at its next poll of the hardware or
// of its input (microseconds to a few milliseconds); one that has not left after
// this long is left behind and the job ends without it.
inline constexpr uint64_t kWorkerLeaveLimitMs = 5000;

// What a run works with that outlives it: the program's objects (the dialog, the
// operations, the records live until the process ends) and JobLock, which a worker
// left behind holds until it returns, so that the next run's workers wait for it.
struct RunDeps {
    RunView& view;
    DeviceOperations& ops;
    CUtility& utility;
    Clock& clock;
    std::shared_ptr<JobLock> job_lock;
    FlashWriteGate* write_gate = nullptr;  // tells the time limit which chip is written
    FlashLock* flash_lock = nullptr;       // the machine lock (may be null)
};

class Run {
  public:
    // `interrupt`: the program's request to end (a signal); the run also ends on its own.
    Run(RunDeps deps, JobMode mode, CIni settings, const std::stop_token& interrupt);
    // Waits for every worker, those left behind included.
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    const CIni& settings() const;
    std::shared_ptr<const CIni> shared_settings() const;
    const RunPlan& plan() const;

    // Takes the machine lock (waiting at most the job limit), then runs the workers.
    // A run that ends the program keeps the lock until the process is gone; another
    // keeps it until ReleaseMachineLock (after its result log) or its end.
    Status Execute();
    // The workers alone: starts one per selected controller, waits for them or for
    // the time limit, and gathers their outcomes.
    Status RunWorkers();
    void ReleaseMachineLock() { machine_lock_.Release(); }

    // No further controller starts; the workers are asked to stop (a chip being
    // written is finished first).
    void Interrupt() { interrupt_.request_stop(); }
    bool interrupted() const { return interrupt_.stop_requested(); }
    std::stop_token interrupt_token() const { return interrupt_.get_token(); }

    // After the workers: names the controllers a stop left unstarted, marks the device
    // boxes of those that failed, and ends the message area with the failed ones.
    void ReportOutcomes(bool stopped);
    RunResult Report(Status status) const;
    ControllerOutcome outcome(int slot) const {
        return outcomes_[static_cast<size_t>(slot)].load();
    }

    // Workers that did not leave after their stop request and still run.
    int WorkersLeftBehind() const;
    void WaitForWorkersLeftBehind();

    struct State;  // what the worker threads share with the run (run.cpp)

  private:
    struct LeftBehind {
        int slot = 0;
        std::jthread thread;
    };
    struct RequestStop {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };

    void AddMessage(const char* format, int number);
    bool AnyControllerFailed() const;
    // Asks the unfinished workers to stop and waits, at most kWorkerLeaveLimitMs, for
    // them to leave; the ones still running are kept aside and not waited for.
    void StopUnfinishedWorkers(int count);
    void GatherOutcomes(int count);

    RunDeps deps_;
    std::shared_ptr<State> state_;
    std::stop_source interrupt_;
    std::optional<std::stop_callback<RequestStop>> interrupt_link_;
    std::array<std::jthread, kMaxControllers> workers_;
    std::vector<LeftBehind> left_behind_;
    int workers_started_ = 0;
    std::array<std::atomic<ControllerOutcome>, kMaxControllers> outcomes_{};
    FlashLockHold machine_lock_;
};

}  // namespace zeq
