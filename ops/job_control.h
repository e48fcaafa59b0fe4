// The threads of a job: the start-up thread that lists the controllers (and in
// automatic mode finds the image and starts the job), the job thread, and one worker
// per selected controller. Workers take JobLock for all their work on a controller,
// so the controllers of a job are worked on one after another.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/status.h"
#include "hw/utility.h"
#include "ops/controller_outcome.h"
#include "ops/device_operations.h"
#include "ops/flash_write_gate.h"
#include "ops/job_flash_lock.h"
#include "ops/job_host.h"
#include "ops/job_lock.h"
#include "ops/run_failure_summary.h"
#include "settings/ini.h"

namespace zeq {

// The command-line modes a job obeys.
struct JobMode {
    bool auto_mode = false;
    bool silent_mode = false;
    bool restart_after_update = false;  // /F
    bool restrict_subsys = false;       // /I
    std::string subsys_filter;
    bool restrict_version = false;  // /L
    std::string version_filter;
};

// One per controller slot and job: the argument of a worker.
struct DeviceJob {
    uint8_t index = 0;
    std::atomic<uint8_t> finished{0};
    uint8_t selected = 0;
    std::atomic<uint8_t> left{0};  // the worker's thread body has returned
    std::atomic<ControllerOutcome> outcome{ControllerOutcome::kNotStarted};  // set by the worker
};

// Jobs end on their own after this long without every worker finished. A chip whose
// erase has begun is never cut by it: the job waits for its verify, past the limit.
inline constexpr uint64_t kJobLimitSeconds = 200;
// After the time limit a stopped worker leaves at its next poll of the hardware or
// of its input (microseconds to a few milliseconds); one that has not left after
// this long is left behind and the job ends without it.
inline constexpr uint64_t kWorkerLeaveLimitMs = 5000;

class JobControl {
  public:
    // `flash_lock` (may be null) is held by a run from its first controller to the end
    // of its result log, so that another copy of the program that starts meanwhile
    // waits and never ends this one mid-write or before its log. `write_gate` (may be
    // null) tells the time limit which chip is being written: that one is waited for.
    JobControl(JobHost& host, DeviceOperations& ops, CIni& settings, CUtility& utility,
               Clock& clock, JobMode mode, FlashLock* flash_lock = nullptr,
               FlashWriteGate* write_gate = nullptr);
    // Waits for every thread, also for workers left behind at a time limit (the
    // program itself never destroys its JobControl: it ends through _exit).
    ~JobControl();
    JobControl(const JobControl&) = delete;
    JobControl& operator=(const JobControl&) = delete;

    // Thread bodies; the Start* functions run them on their own threads.
    Status StartupThread();
    // The job: takes the run's settings (a const copy of the record, shared by every
    // worker of the run, one left behind at the time limit included), runs the workers,
    // logs and ends.
    Status JobThread();
    // The workers of one job over a copy of the record as it is now.
    Status ChildThread();

    // Runs StartupThread on a thread of its own; in automatic mode the job runs on it too.
    void StartStartupThread();
    // Waits for the start-up thread (used at exit and by tests).
    void JoinThreads();

    // A signal asks the run to end: no further controller starts, the workers are asked
    // to stop (a chip being written is finished first), and the job writes its log and
    // ends. Once asked, every later job of this object ends the same way.
    void Interrupt();
    // Requested by Interrupt: what waits for an operator before a job gives up on it.
    std::stop_token interrupt_token() const { return interrupt_.get_token(); }
    // Waits until the workers left behind at a time limit have returned.
    void WaitForWorkersLeftBehind();

    // True once the last job has ended (its log written, its controls unlocked).
    bool job_finished() const { return job_finished_.load() != 0; }
    // Workers that did not leave after their stop request and still run.
    int workers_left_behind() const;
    // What the last run did with the controller in `slot` (any thread: read once the run has
    // ended).
    ControllerOutcome outcome(int slot) const {
        return outcomes_[static_cast<size_t>(slot)].load();
    }

  private:
    struct Worker {
        std::unique_ptr<DeviceJob> job;  // on the heap: a worker left behind keeps it
        std::jthread thread;
    };

    bool AnyControllerFailed() const;
    // After the workers: names the controllers a stop left unstarted, marks the device
    // boxes of those that failed, and ends the message area with the failed ones.
    void ReportOutcomes(bool stopped);
    void AddMessage(const char* format, int number);
    // Asks the unfinished workers to stop and waits, at most kWorkerLeaveLimitMs, for
    // them to leave; the ones still running are kept aside and not waited for.
    void StopUnfinishedWorkers(int count);
    void JoinWorkers();
    // Takes each slot's outcome from its worker's record (a worker left behind keeps
    // the one StopUnfinishedWorkers gave it).
    void GatherOutcomes(int count);
    using RunSettings = std::shared_ptr<const CIni>;
    Status RunWorkers(const RunSettings& run);
    Status DeviceThread(DeviceJob& job, const CIni& run, std::stop_token stop);
    // Runs the controller's operations; the caller holds JobLock.
    Status RunOperations(DeviceJob& job, const CIni& run, const std::stop_token& stop,
                         bool& ran_any);

    JobHost& host_;
    DeviceOperations& ops_;
    CIni& settings_;  // the record a run's settings are taken from (the start-up thread fills it)
    CUtility& utility_;
    Clock& clock_;
    const JobMode mode_;

    FlashLock* const flash_lock_;

    JobLock job_lock_;
    std::array<Worker, kMaxControllers> workers_;
    std::vector<Worker> left_behind_;  // touched only by the job thread and the destructor
    // Each slot's outcome in the last run, gathered by the job thread from its workers.
    std::array<std::atomic<ControllerOutcome>, kMaxControllers> outcomes_{};
    std::atomic<int> operations_run_{0};  // operations started by this job's workers
    std::atomic<int> refused_{0};         // controllers refused by /I or /L
    int workers_started_ = 0;             // by this job (the job thread's own)
    FlashWriteGate* const write_gate_;
    std::stop_source interrupt_;
    std::jthread startup_thread_;
    std::atomic<uint8_t> job_finished_{0};
};

}  // namespace zeq
